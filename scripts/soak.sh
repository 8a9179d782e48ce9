#!/usr/bin/env bash
# Soak run: the real window, with shortened polling periods (a build option that
# the shipped program never has), against a local HTTPS server whose reports and
# feeds keep changing and a test MPRIS player that keeps changing track and
# cover. Records resident memory once a minute; fails if it grows by more than
# 5 MB after the first minute or if any chain stops.
# Usage: scripts/soak.sh [minutes]   (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

minutes=${1:-10}
if [ -z "${LUMAROO_SOAK_INNER:-}" ]; then
    ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
    cmake -S . -B build/soak -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMAROO_BUILD_SOAK=ON \
        -DLUMAROO_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build build/soak --parallel "$(nproc)" --target lumaroo_soak_app lumaroo_soak_server test_mpris_player
    # A session bus of its own, so the player is the only one the display sees.
    exec env LUMAROO_SOAK_INNER=1 dbus-run-session -- "$0" "$minutes"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

display=140
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# Covers of several sizes and colours, one of them large.
convert -size 600x600 gradient:'#d04020-#203060' "$work/a.jpg"
convert -size 300x300 xc:'#2a9d8f' "$work/b.png"
convert -size 2000x2000 gradient:'#f4a261-#264653' -quality 85 "$work/c.jpg"

build/soak/soak/lumaroo_soak_server "$work/ca.pem" "$work/base" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/base" ] && break; sleep 0.1; done
build/soak/tests/test_mpris_player --title "Soak" --cover "$work/a.jpg" --cover "$work/b.png" \
    --cover "$work/c.jpg" --cycle 3 >"$work/player.log" 2>&1 &
pids+=($!)

DISPLAY=":$display" LUMAROO_SOAK_BASE=$(cat "$work/base") LUMAROO_SOAK_CA="$work/ca.pem" \
    build/soak/soak/lumaroo_soak_app >"$work/app.log" 2>&1 &
app=$!
pids+=($app)

rss() { awk '/VmRSS/ {print $2}' "/proc/$app/status"; }
last() { grep "$1" "$2" | tail -n 1; }
status=0
first_rss=
prev_server= prev_beat=
echo "minute  rss_kB  chains"
for minute in $(seq 1 "$minutes"); do
    sleep 60
    if ! kill -0 "$app" 2>/dev/null; then
        echo "the display ended early"; tail -n 20 "$work/app.log"; exit 1
    fi
    now_rss=$(rss)
    server=$(last requests "$work/server.log")
    beat=$(last beat "$work/app.log")
    chains=ok
    # Each chain leaves a trace that must have moved within the minute: request
    # counts for the news and earthquake workers, the clock text, the rotated
    # headline and the player's title in the heartbeat.
    if [ -n "$prev_server" ]; then
        [ "$server" != "$prev_server" ] || chains="network chains stopped"
        read -r _ t0 n0 s0 _ <<<"$prev_beat"
        read -r _ t1 n1 s1 _ <<<"$beat"
        [ "$t0" != "$t1" ] || chains="clock stopped"
        [ "$n0" != "$n1" ] || chains="$chains; headline rotation stopped"
        [ "$s0" != "$s1" ] || chains="$chains; media poll stopped"
    fi
    printf '%6d  %6d  %s (%s; %s)\n' "$minute" "$now_rss" "$chains" "$server" "${beat#beat }"
    [ "$chains" = ok ] || status=1
    [ -n "$first_rss" ] || first_rss=$now_rss
    prev_server=$server
    prev_beat=$beat
done
growth=$((now_rss - first_rss))
echo "resident memory after minute 1: ${first_rss} kB, at the end: ${now_rss} kB, growth ${growth} kB"
if [ "$growth" -gt 5120 ]; then
    echo "FAILED: memory grew by more than 5 MB"
    status=1
fi
[ "$status" -eq 0 ] && echo "soak passed" || echo "soak FAILED"
exit $status
