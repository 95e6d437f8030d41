#!/bin/sh
# Builds what ships twice, from two clean copies of this tree in two different
# temporary folders, and compares every file the two builds put in dist/ (and
# the release archives made from them when both architectures are built).
# Exit status 0 only when all are byte for byte the same.
#
#   scripts/check-reproducible.sh ARCH...      ARCH: i686, x86_64
set -eu
[ $# -gt 0 ] || { echo "usage: $0 ARCH..." >&2; exit 2; }
repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# Two trees at different depths and under different names: a path that leaks
# into an output shows as a difference.
trees="$work/one/tree $work/second-build/elsewhere/copy"
for tree in $trees; do
    mkdir -p "$tree"
    (cd "$repo" && tar cf - --exclude=./build --exclude=./dist --exclude=./.git .) | (cd "$tree" && tar xf -)
done

for tree in $trees; do
    for arch in "$@"; do
        echo "building $arch in $tree"
        cmake -S "$tree" -B "$tree/build/$arch" -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/mingw-$arch.cmake" \
              -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
        cmake --build "$tree/build/$arch" --target shipped -j "$jobs" >"$work/build.log" 2>&1 \
            || { tail -n 40 "$work/build.log"; exit 1; }
    done
    if [ -d "$tree/dist/i686" ] && [ -d "$tree/dist/x86_64" ]; then
        python3 "$tree/scripts/make_release.py" --dist "$tree/dist" >/dev/null
    fi
done

set -- $trees
one=$1 two=$2
(cd "$one/dist" && find . -type f | sort) >"$work/one.list"
(cd "$two/dist" && find . -type f | sort) >"$work/two.list"
if ! cmp -s "$work/one.list" "$work/two.list"; then
    echo "the two builds made different sets of files:"
    diff "$work/one.list" "$work/two.list" || true
    exit 1
fi
differ=0
while read -r file; do
    if cmp -s "$one/dist/$file" "$two/dist/$file"; then
        echo "same  $(sha256sum <"$one/dist/$file" | cut -c1-16)  $file"
    else
        echo "DIFFERENT  $file; first differing bytes (offset, octal values):"
        cmp -l "$one/dist/$file" "$two/dist/$file" | head -n 5 || true
        differ=1
    fi
done <"$work/one.list"
[ -s "$work/one.list" ] || { echo "the builds made no files"; exit 1; }
if [ $differ -ne 0 ]; then
    echo "not reproducible"
    exit 1
fi
echo "reproducible: $(wc -l <"$work/one.list") files identical"
