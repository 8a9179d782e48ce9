#!/usr/bin/env bash
# Checks here, on Linux, the Windows-only code that can be checked without
# Windows: cross-compiles with MinGW-w64 every Windows-only source that does
# not need the C++/WinRT headers (which no Debian package ships), runs the
# resulting test under Wine when Wine happens to be installed, and compiles
# the executable's resource script with the drawn icon.
#
# Not checked here: the C++/WinRT code in src/platform/windows/
# (media_session_winrt.cpp, media_pause_winrt.cpp, completed_result.h,
# apartment_scope.h: C++/WinRT comes with the Windows SDK only), the MSVC
# build, windeployqt and the ZIP.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_CHECK_PACKAGES[@]}"

cxx=x86_64-w64-mingw32-g++
windres=x86_64-w64-mingw32-windres
out=build/check-windows
mkdir -p "$out"
# The same definitions the MSVC build sets for every source.
flags=(-std=c++20 -Wall -Wextra -Wpedantic -Werror
       -DUNICODE -D_UNICODE -DNOMINMAX -DWIN32_LEAN_AND_MEAN -Isrc)

echo "== $cxx: media keys (SendInput) and the thumbnail size rule"
"$cxx" "${flags[@]}" -c src/platform/windows/media_keys_windows.cpp -o "$out/media_keys_windows.o"

echo "== $cxx: screen power (SetThreadExecutionState, SendInput), compiled only"
"$cxx" "${flags[@]}" -c src/platform/windows/screen_power_windows.cpp -o "$out/screen_power_windows.o"

echo "== $cxx: starting at login (the per-user Run key), compiled only"
"$cxx" "${flags[@]}" -c src/platform/windows/autostart_windows.cpp -o "$out/autostart_windows.o"
# Read whole before matching, as below.
symbols=$(x86_64-w64-mingw32-nm "$out/autostart_windows.o")
for f in RegCreateKeyExW RegSetValueExW RegOpenKeyExW RegDeleteValueW RegCloseKey GetModuleFileNameW; do
    grep -q "__imp_$f\$" <<<"$symbols" || { echo "$f is not called" >&2; exit 1; }
done
"$cxx" "${flags[@]}" -c tests/windows/test_media_keys_windows.cpp -o "$out/test_media_keys_windows.o"

echo "== $windres: the executable's icon resource"
# The icon is drawn by the build; the Linux build draws the same one.
cmake --preset linux >/dev/null
cmake --build --preset linux --target app_icon >/dev/null
(cd build/linux/src && "$windres" --input lumaroo.rc --output-format=coff \
     --output "$OLDPWD/$out/lumaroo_rc.o")

echo "== link"
"$cxx" -static "$out/test_media_keys_windows.o" "$out/media_keys_windows.o" "$out/lumaroo_rc.o" \
    -luser32 -o "$out/test_media_keys_windows.exe"
# Read whole before matching: grep -q would stop early and, under pipefail,
# fail the pipeline through objdump's broken pipe.
imports=$(x86_64-w64-mingw32-objdump -p "$out/test_media_keys_windows.exe")
sections=$(x86_64-w64-mingw32-objdump -h "$out/test_media_keys_windows.exe")
grep -q 'SendInput' <<<"$imports" || { echo "SendInput is not imported" >&2; exit 1; }
grep -q '\.rsrc' <<<"$sections" || { echo "no resource section: the icon did not go in" >&2; exit 1; }
echo "built $out/test_media_keys_windows.exe (imports user32!SendInput, carries the icon)"

wine=$(command -v wine64 || command -v wine || true)
if [ -n "$wine" ]; then
    echo "== run under $wine"
    WINEDEBUG=-all "$wine" "$out/test_media_keys_windows.exe"
else
    echo "== not run: Wine is not installed (apt-get install wine64 to run the test here)"
fi
echo "check-windows: OK"
