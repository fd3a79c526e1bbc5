#!/usr/bin/env bash
# ./scripts/run as a new user runs it, in a fresh copy of the source tree: it builds what the
# README's install command installs, and hands its arguments to the program.
# Usage: check_run.sh SOURCE_DIR VERSION. Exits 77 (skipped) outside a git checkout.
set -uo pipefail

src=$1
version=$2
if ! command -v git >/dev/null 2>&1 || ! git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
    echo "SKIP: the source tree is not a git checkout"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The tree as a clone has it, with the files not committed yet, without any build.
mkdir "$work/src"
git -C "$src" ls-files -z --cached --others --exclude-standard |
    tar -C "$src" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$work/src" -xf -

# A few build jobs: the tests run beside this one.
export CMAKE_BUILD_PARALLEL_LEVEL=4
if ! "$work/src/scripts/run" --version >"$work/run.out" 2>"$work/run.err"; then
    tail -n 20 "$work/run.out" "$work/run.err"
    fail "./scripts/run --version"
fi
last=$(tail -n 1 "$work/run.out")
[ "$last" = "kestrova $version" ] || fail "./scripts/run --version did not hand --version to kestrova: '$last'"

prefix=$work/prefix
if ! cmake --install "$work/src/build/release" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install after ./scripts/run"
fi
for program in kestrova kestrova-render; do
    [ "$("$prefix/bin/$program" --version 2>&1)" = "$program $version" ] ||
        fail "the installed $program does not run or does not say version $version"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) of ./scripts/run failed"
    exit 1
fi
echo "./scripts/run built what the install installs, and ran kestrova with its arguments."
