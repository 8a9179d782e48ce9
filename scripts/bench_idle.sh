#!/usr/bin/env bash
# The cost of standing still: the real program on a virtual display with no
# network and no media player. Reports time from process start to first frame,
# CPU time over 60 seconds of running, and peak resident memory.
# Usage: scripts/bench_idle.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth dbus util-linux
build_preset linux >/dev/null

seconds=${1:-60}
exe=$PWD/build/linux/src/lumaroo_traced
work=$(mktemp -d)
display=120
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# No network: a fresh network namespace has only a loopback that is down.
netns=(unshare --net)
[ "$(id -u)" -eq 0 ] || netns=(unshare --net --map-root-user)

cat > "$work/inner.sh" <<INNER
#!/usr/bin/env bash
start=\$(date +%s%N)
# Settings of its own (none: the defaults), never the user's.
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

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
user_sys() { awk '{print $14, $15}' "/proc/$pid/stat"; }
sleep 2   # start-up done; measure the steady state
c0=$(cpu_ticks)
read -r u0 s0 <<<"$(user_sys)"
sleep "$seconds"
c1=$(cpu_ticks)
read -r u1 s1 <<<"$(user_sys)"
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
total=$(cpu_ticks)
kill "$pid" 2>/dev/null || true
wait "$runner" 2>/dev/null || true

cpu_s=$(awk -v a="$c0" -v b="$c1" -v t="$ticks" 'BEGIN {printf "%.2f", (b - a) / t}')
pct=$(awk -v a="$c0" -v b="$c1" -v t="$ticks" -v s="$seconds" 'BEGIN {printf "%.3f", 100 * (b - a) / t / s}')
total_s=$(awk -v a="$total" -v t="$ticks" 'BEGIN {printf "%.2f", a / t}')
echo "first frame:        ${first_ms} ms after process start"
echo "CPU over ${seconds} s:     ${cpu_s} s (${pct} % of one core); ${total_s} s in all, start-up included"
echo "                    user $(awk -v a="$u0" -v b="$u1" -v t="$ticks" 'BEGIN {printf "%.2f", (b - a) / t}') s, system $(awk -v a="$s0" -v b="$s1" -v t="$ticks" 'BEGIN {printf "%.2f", (b - a) / t}') s"
echo "resident memory:    ${rss} kB now, ${hwm} kB peak"
