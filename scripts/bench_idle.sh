#!/usr/bin/env bash
# The cost of standing still: the real program on a virtual display with no
# network and no media player, twice: windowed on a 1280 x 720 screen, and in
# full screen on a 3840 x 2160 one (the design scaled three times). Reports
# for each the time from process start to first frame, CPU time over the
# given seconds of running against its budget, and peak resident memory.
# Usage: scripts/bench_idle.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth dbus util-linux
build_preset linux >/dev/null

seconds=${1:-60}
exe=$PWD/build/linux/src/lumaroo_traced
ticks=$(getconf CLK_TCK)
# No network: a fresh network namespace has only a loopback that is down.
netns=(unshare --net)
[ "$(id -u)" -eq 0 ] || netns=(unshare --net --map-root-user)

# measure SCREEN FULLSCREEN BUDGET_PERCENT
measure() {
    local screen=$1 fullscreen=$2 budget=$3
    local work display xvfb runner start pid first first_ms c0 c1 u0 s0 u1 s1 hwm rss total
    work=$(mktemp -d)
    display=120
    while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
    # Settings of its own, never the user's: the defaults, in full screen or not.
    mkdir -p "$work/config/Lumaroo"
    printf '[General]\nfullscreen=%s\n' "$fullscreen" > "$work/config/Lumaroo/Lumaroo.conf"

    cat > "$work/inner.sh" <<INNER
#!/usr/bin/env bash
start=\$(date +%s%N)
DISPLAY=:$display XDG_CONFIG_HOME="$work/config" "$exe" 2> "$work/stderr" &
pid=\$!
echo "\$start \$pid" > "$work/started"
wait \$pid
INNER
    chmod +x "$work/inner.sh"

    # dbus-run-session gives a session bus of its own with no player on it.
    "${netns[@]}" dbus-run-session -- "$work/inner.sh" 2>/dev/null &
    runner=$!
    for _ in $(seq 100); do [ -s "$work/started" ] && break; sleep 0.05; done
    read -r start pid < "$work/started"
    for _ in $(seq 100); do grep -q first-frame "$work/stderr" 2>/dev/null && break; sleep 0.05; done
    first=$(awk '/first-frame-epoch-ns/ {print $2}' "$work/stderr")
    first_ms=$(( (first - start) / 1000000 ))

    sleep 2   # start-up done; measure the steady state
    c0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    read -r u0 s0 < <(awk '{print $14, $15}' "/proc/$pid/stat")
    sleep "$seconds"
    c1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    read -r u1 s1 < <(awk '{print $14, $15}' "/proc/$pid/stat")
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    total=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    kill "$pid" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$work"

    local pct verdict
    pct=$(awk -v a="$c0" -v b="$c1" -v t="$ticks" -v s="$seconds" 'BEGIN {printf "%.3f", 100 * (b - a) / t / s}')
    verdict=$(awk -v p="$pct" -v b="$budget" 'BEGIN {print (p <= b) ? "within" : "OVER"}')
    [ "$fullscreen" = true ] && echo "== full screen on ${screen}" || echo "== windowed on ${screen}"
    echo "first frame:        ${first_ms} ms after process start"
    echo "CPU over ${seconds} s:     $(awk -v a="$c0" -v b="$c1" -v t="$ticks" 'BEGIN {printf "%.2f", (b - a) / t}') s (${pct} % of one core, ${verdict} the budget of ${budget} %);" \
         "$(awk -v a="$total" -v t="$ticks" 'BEGIN {printf "%.2f", a / t}') s in all, start-up included"
    echo "                    user $(awk -v a="$u0" -v b="$u1" -v t="$ticks" 'BEGIN {printf "%.2f", (b - a) / t}') s," \
         "system $(awk -v a="$s0" -v b="$s1" -v t="$ticks" 'BEGIN {printf "%.2f", (b - a) / t}') s"
    echo "resident memory:    ${rss} kB now, ${hwm} kB peak"
}

measure 1280x720 false 0.3
measure 3840x2160 true 0.5
