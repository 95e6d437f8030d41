#!/bin/sh
# Installs what building, testing and the demo need on a Debian machine,
# skipping the apt run entirely when everything is already there, then sets up
# the 32-bit Wine that runs the 32-bit programs (scripts/setup-wine32.sh; kept
# outside the clone and reused).
set -e
cd "$(dirname "$0")/.."
need=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# g++-multilib: the cores' unit tests as 32-bit code and the chroot's preload library;
# debootstrap: the i386 chroot of the 32-bit Wine; clang and its runtime: make fuzz.
for pkg in cmake make g++ g++-multilib python3 mingw-w64 wine wine64 xvfb x11-apps imagemagick \
           clang-format libgtest-dev libgmock-dev libbenchmark-dev \
           clang libclang-rt-14-dev debootstrap; do
    have_pkg "$pkg" || need="$need $pkg"
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if [ -n "$need" ]; then
    echo "install-deps: installing$need"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq $need >/dev/null
fi
scripts/setup-wine32.sh --check || $SUDO scripts/setup-wine32.sh
