#!/bin/sh
# Installs the Debian packages that building, testing and the demo need,
# skipping the apt run entirely when everything is already there.
#
#   install-deps.sh          the packages
#   install-deps.sh --i686   the packages, then the Wine that runs the 32-bit programs
#                            (scripts/i686/setup.sh: its own root-owned cache folder,
#                            reused while its recipe holds)
#
# Nothing else on the machine changes: no i386 package, no binfmt handler, no mount.
set -e
cd "$(dirname "$0")/.."
need=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# g++-multilib: the emulated Wine's preload library (and a 32-bit probe program of its test);
# debootstrap, bubblewrap and the archive keyring: the 32-bit programs' Wine and entering it;
# clang and its runtime: make fuzz; nsis: the sample installer (samples/installer/) and its test;
# wixl and msitools (msibuild): the sample MSI package (samples/installer-msi/) and its test;
# osslsigncode and openssl: signing the release and its test.
for pkg in cmake make g++ g++-multilib python3 mingw-w64 wine wine64 xvfb x11-apps imagemagick \
           clang-format clang-tidy libgtest-dev libgmock-dev googletest \
           clang libclang-rt-14-dev debootstrap bubblewrap debian-archive-keyring nsis wixl msitools \
           osslsigncode openssl; do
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
if [ "${1:-}" = --i686 ]; then
    scripts/i686/setup.sh --check || $SUDO scripts/i686/setup.sh
fi
