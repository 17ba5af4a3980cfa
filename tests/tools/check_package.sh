#!/usr/bin/env bash
# Builds the .deb with cpack, unpacks it into a throwaway folder with dpkg-deb -x and
# starts the unpacked game headless: what a clean machine gets from the package.
#     check_package.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "package: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/scrubla_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
echo "package: $(basename "$deb"), $(du -h "$deb" | cut -f1)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: depends on $depends"
for lib in libsdl2 libsqlite3 fonts-wqy-microhei; do
    case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib" ;; esac
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
id=org.scrubla.Scrubla
for f in usr/bin/scrubla usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/scrubla/content/localization/language_table.tsv \
         usr/share/scrubla/content/art/level_icons/icon_0.png; do
    [ -e "$root/$f" ] || fail "missing /$f"
done
for size in 16 24 32 48 64 128 256 512; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -e "$png" ] || fail "missing icon ${size}x${size}"
    # A PNG's width sits at bytes 16..19 of its header.
    w=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    [ "$w" = "$size" ] || fail "icon ${size}x${size} is $w pixels wide"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "the .desktop file does not validate"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
        { cat "$work/appstream.log"; fail "the metainfo does not validate"; }
fi

game="$root/usr/bin/scrubla"
version=$("$game" --version)
[[ "$version" =~ ^scrubla\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed \"$version\""

# A scene that exists only in the unpacked content proves the game reads that folder
# and not the build's.
cat >"$root/usr/share/scrubla/content/scenes/package-probe.json" <<'JSON'
[{"name": "Camera", "transform": {"position": [0, 0, -10]},
  "components": [{"type": "Camera", "backgroundColor": "#20a060ff"}]}]
JSON
export XDG_DATA_HOME="$work/data"
(cd "$work" && "$game" --headless --frames 2 --scene package-probe --screenshot "$work/probe.png") \
    >"$work/probe.log" 2>&1 || { cat "$work/probe.log"; fail "the unpacked game did not run"; }
[ -s "$work/probe.png" ] || fail "the unpacked game wrote no screenshot"
(cd "$work" && "$game" --headless --frames 30 --screenshot "$work/start.png") >"$work/start.log" 2>&1 ||
    { cat "$work/start.log"; fail "the unpacked game did not start"; }
# The game names each level pool it reads ahead, as a warning on purpose.
if grep -E '\[(error|warning)\]' "$work/start.log" | grep -v -E '^\[warning\] pool_[0-9]+ was loaded$'; then
  fail "the unpacked game logged problems"
fi
echo "package: $version unpacked and started"
