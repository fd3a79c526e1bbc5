#!/usr/bin/env bash
# Installs a build tree into a fresh prefix and checks what a desktop and a person get from it:
# the programs, the desktop entry, the icons and the manual pages.
# Usage: check_install.sh CMAKE BUILD_DIR VERSION. Exits 77 (skipped) when a checking tool is
# missing.
set -uo pipefail

cmake=$1
build=$2
version=$3
for tool in desktop-file-validate man groff; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: '$tool' is not installed (Debian packages desktop-file-utils and man-db)"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install into a fresh prefix"
    exit 1
fi

for program in kestrova kestrova-render; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not an installed executable"
done
render=$prefix/bin/kestrova-render
[ "$("$render" --version 2>&1)" = "kestrova-render $version" ] ||
    fail "the installed kestrova-render does not run or does not say version $version"

# The desktop entry: valid, and naming a program and an icon that were installed.
entry=$prefix/share/applications/kestrova.desktop
if [ -f "$entry" ]; then
    if ! desktop-file-validate "$entry" >"$work/validate.log" 2>&1 ||
        grep -q 'error:' "$work/validate.log"; then
        cat "$work/validate.log"
        fail "desktop-file-validate refuses kestrova.desktop"
    fi
    grep -qx 'Categories=Graphics;Science;' "$entry" || fail "kestrova.desktop: Categories is not Graphics;Science;"
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$prefix/bin/$exec_program" ] || fail "kestrova.desktop runs '$exec_program', which is not in bin/"
    grep -qx 'Icon=kestrova' "$entry" || fail "kestrova.desktop does not name the icon 'kestrova'"
    # "Open With Kestrova" on a PNG: the entry takes PNG images and hands the file to kestrova.
    grep -qx 'Exec=kestrova %f' "$entry" || fail "kestrova.desktop does not pass the file it opens (Exec=kestrova %f)"
    grep -Eqx 'MimeType=([^;]+;)*image/png;([^;]+;)*' "$entry" || fail "kestrova.desktop does not take image/png"
else
    fail "share/applications/kestrova.desktop is missing"
fi

# The icons: PNGs of the size their directory names, which kestrova-render itself renders again
# byte for byte from their own parameters (so libpng reads them whole and finds them sound).
for size in 48 128; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/kestrova.png
    if [ ! -f "$icon" ]; then
        fail "the ${size}x${size} icon is missing"
        continue
    fi
    signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
    [ "$signature" = 89504e470d0a1a0a ] || fail "the ${size}x${size} icon is not a PNG"
    dimensions=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
    [ "$dimensions" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dimensions pixels"
    if "$render" --from "$icon" "$work/icon.png" 2>"$work/render.log"; then
        cmp -s "$icon" "$work/icon.png" || fail "the ${size}x${size} icon does not render again the same"
    else
        cat "$work/render.log"
        fail "kestrova-render cannot read the ${size}x${size} icon"
    fi
done

# The manual pages: no warning from groff or man, the usual sections, the version, and every
# option of kestrova-render's --help described.
export LC_ALL=C.UTF-8 MANWIDTH=80
for page in kestrova kestrova-render; do
    file=$prefix/share/man/man1/$page.1
    if [ ! -f "$file" ]; then
        fail "share/man/man1/$page.1 is missing"
        continue
    fi
    warnings=$(groff -man -ww -z -Tutf8 "$file" 2>&1)
    [ -z "$warnings" ] || fail "groff warns about $page.1: $warnings"
    if ! man -l -Tutf8 "$file" >"$work/$page.txt" 2>"$work/$page.err" || [ -s "$work/$page.err" ]; then
        cat "$work/$page.err"
        fail "man -l does not render $page.1 cleanly"
    fi
    # Plain text: drop the backspace overstrikes of bold and underline.
    sed -i 's/.\x08//g' "$work/$page.txt"
    for section in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS' 'SEE ALSO'; do
        grep -qx "$section" "$work/$page.txt" || fail "$page.1 has no $section section"
    done
    grep -q "Kestrova $version" "$work/$page.txt" || fail "$page.1 does not name version $version"
done
for option in $("$render" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" "$work/kestrova-render.txt" || fail "kestrova-render.1 does not describe $option"
done
grep -q '^EXAMPLES' "$work/kestrova-render.txt" || fail "kestrova-render.1 has no EXAMPLES section"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) of the installed tree failed"
    exit 1
fi
echo "The installed tree under a fresh prefix is complete and valid."
