#!/usr/bin/env bash
# installed-application.sh CMAKE BUILD_DIR VERSION: installs the build into a temporary prefix (through
# DESTDIR, as a package build does) and runs what it installed from another folder, with no
# WP_RESOURCES_DIR: the development backend under its installed name, the application headless
# against it, and the application in a window under Xvfb. Checks the desktop entry and its icons.
set -euo pipefail
cmake=$1 build=$2 version=$3

scratch=$(mktemp -d)
backend_pid=
cleanup() {
    if [ -n "$backend_pid" ]; then
        kill "$backend_pid" 2>/dev/null || true
        wait "$backend_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

prefix=/opt/wallpapers-test
DESTDIR="$scratch/stage" "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    fail "cmake --install: $(cat "$scratch/install.log")"
root="$scratch/stage$prefix"

for file in bin/wallpapers bin/wallpapers-dev-backend share/wallpapers/Info.json share/wallpapers/Main.json \
    share/wallpapers/images/appIcon.png share/applications/wallpapers.desktop \
    share/icons/hicolor/scalable/apps/wallpapers.svg share/icons/hicolor/256x256/apps/wallpapers.png; do
    [ -f "$root/$file" ] || fail "$file was not installed"
done
[ -x "$root/bin/wallpapers" ] && [ -x "$root/bin/wallpapers-dev-backend" ] || fail "the programs are not executable"
if find "$root/share/wallpapers" -name 'CMake*' -o -name '*.cmake' | grep -q .; then
    fail "CMake files among the installed resources"
fi
grep -q "\"CFBundleShortVersionString\": \"$version\"" "$root/share/wallpapers/Info.json" ||
    fail "Info.json does not carry version $version: $(cat "$root/share/wallpapers/Info.json")"
# The PNG header's width and height (bytes 16 to 23, big-endian).
size=$(od -An -tu1 -j16 -N8 "$root/share/icons/hicolor/256x256/apps/wallpapers.png" | tr -s ' ')
[ "$size" = " 0 0 1 0 0 0 1 0" ] || fail "the hicolor PNG icon is not 256 x 256 (header:$size)"
grep -qx "Exec=wallpapers" "$root/share/applications/wallpapers.desktop" || fail "the desktop entry runs something else"
grep -q '^Icon=wallpapers$' "$root/share/applications/wallpapers.desktop" || fail "the desktop entry names another icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/share/applications/wallpapers.desktop" || fail "desktop-file-validate"
else
    echo "desktop-file-validate is missing (scripts/install-deps installs it): the desktop entry was not validated"
fi

# Everything runs from a folder that has nothing of the build in it, and writes only to the scratch.
unset WP_RESOURCES_DIR
export WALLPAPERS_CONFIG_DIR="$scratch/config" WALLPAPERS_DATA_DIR="$scratch/data"
export WALLPAPERS_PHOTO_DIR="$scratch/photos" WALLPAPERS_OUTBOX_DIR="$scratch/outbox"
export XDG_CONFIG_HOME="$scratch/xdg-config" XDG_DATA_HOME="$scratch/xdg-data"
mkdir -p "$scratch/elsewhere"
cd "$scratch/elsewhere"

# Made before the backend starts: the loop below may read it before the backgrounded shell opens it.
: >"$scratch/backend.out"
"$root/bin/wallpapers-dev-backend" --seed --port 0 --data "$scratch/backend" >"$scratch/backend.out" 2>"$scratch/backend.log" &
backend_pid=$!
url=
for _ in $(seq 1 600); do
    url=$(sed -n 's|^dev-backend: listening on \(http://127\.0\.0\.1:[0-9][0-9]*/1/\)$|\1|p' "$scratch/backend.out")
    [ -n "$url" ] && break
    kill -0 "$backend_pid" 2>/dev/null || fail "the installed development backend stopped: $(cat "$scratch/backend.log")"
    sleep 0.2
done
[ -n "$url" ] || fail "the installed development backend did not start"
export WALLPAPERS_BACKEND_URL=$url

# The gallery's first wallpaper saved: the interface came from the installed resources, the picture
# from the installed backend.
printf 'wait 3\ntap save\nwait 1\nexpect banner Saved\nexpect photos 1\n' >"$scratch/save.script"
"$root/bin/wallpapers" --headless --script "$scratch/save.script" >"$scratch/headless.log" 2>&1 ||
    fail "the installed application, headless: $(cat "$scratch/headless.log")"

if command -v xvfb-run >/dev/null; then
    # SDL's X11 libraries keep allocations until exit that a leak checker would report.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$root/bin/wallpapers" --screenshot "$scratch/window.png" \
        --quit-after-first-frame >"$scratch/window.log" 2>&1 ||
        fail "the installed application, in a window: $(cat "$scratch/window.log")"
    [ -s "$scratch/window.png" ] || fail "the window's screenshot is missing"
    if grep -q "no icon" "$scratch/window.log"; then
        fail "the window has no icon: $(cat "$scratch/window.log")"
    fi
else
    fail "xvfb-run is missing: run scripts/install-deps"
fi
echo "installed under $prefix, ran from another folder headless and in a window"
