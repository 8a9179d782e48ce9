#!/usr/bin/env bash
# Installs what is missing, builds, and starts the display. Without a screen it
# runs on a virtual X display and writes a screenshot every 10 seconds.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
else
    ensure_packages "${BUILD_PACKAGES[@]}"
fi
build_preset linux
exe=$PWD/build/linux/src/lumaroo

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe"
fi

shot=${LUMAROO_SCREENSHOT:-$PWD/build/lumaroo-screen.png}
display=99
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

"$exe" &
app=$!
echo "No screen found: Lumaroo runs on virtual display $DISPLAY."
echo "Screenshot, renewed every 10 seconds: $shot"
echo "Stop with Ctrl+C."
sleep 3
while kill -0 "$app" 2>/dev/null; do
    import -display "$DISPLAY" -window root "$shot.part.png" 2>/dev/null && mv -f "$shot.part.png" "$shot"
    sleep 10
done
