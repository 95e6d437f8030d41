#!/bin/sh
# Installs what building, testing and the demo need on a Debian machine,
# skipping the apt run entirely when everything is already there.
set -e
need=""
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for pkg in cmake make g++ python3 mingw-w64 wine wine64 xvfb x11-apps imagemagick \
           clang-format libgtest-dev libgmock-dev libbenchmark-dev \
           clang libclang-rt-14-dev; do
    have_pkg "$pkg" || need="$need $pkg"
done
if [ -n "$need" ]; then
    echo "install-deps: installing$need"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq $need >/dev/null
fi
