#!/bin/sh
# Builds the sample MSI package: wixl (Debian package wixl) on modem-package.wxs, then
# msibuild (package msitools) for what wixl does not write: the tables of tables/*.idt
# (IniFile: Lumbrix.dat's item; RemoveFile: the program group on uninstall;
# RemoveRegistry: an earlier run's results on install), the Registry row that removes
# the package's key on uninstall, SecureCustomProperties and the WriteIniValues action.
#
#   build-msi.sh [--arch i686|x86_64] [--dist DIR] [--custom-action DIR]
#                [--driver-name NAME] [--out FILE]
#
#   --arch           i686 (default): the 32-bit package of the 32-bit programs, what most
#                    packages are; x86_64: a 64-bit package of the 64-bit programs
#   --dist           the programs (default dist/ARCH of this tree)
#   --custom-action  the folder of GraphicsDecision.dll of the same architecture
#                    (default build/ARCH/samples/installer-msi of this tree)
#   --driver-name    the driver's device name (default modemsim, the simulated driver)
#   --out            the package to write (default ExampleModem-ARCH.msi beside this file)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/../.." && pwd)
arch=i686
dist=""
custom_action=""
driver_name=modemsim
out=""
while [ $# -gt 0 ]; do
    case "$1" in
        --arch) arch=$2 ;;
        --dist) dist=$2 ;;
        --custom-action) custom_action=$2 ;;
        --driver-name) driver_name=$2 ;;
        --out) out=$2 ;;
        *) echo "build-msi.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
    [ $# -ge 2 ] || { echo "build-msi.sh: $1 needs a value" >&2; exit 2; }
    shift 2
done
case "$arch" in
    i686) msi_arch=x86 ;;
    x86_64) msi_arch=x64 ;;
    *) echo "build-msi.sh: --arch $arch: expected i686 or x86_64" >&2; exit 2 ;;
esac
case "$driver_name" in
    *[!A-Za-z0-9_-]*|"") echo "build-msi.sh: --driver-name '$driver_name': letters, digits, _ and - only" >&2; exit 2 ;;
esac
dist=${dist:-$tree/dist/$arch}
custom_action=${custom_action:-$tree/build/$arch/samples/installer-msi}
out=${out:-$here/ExampleModem-$arch.msi}
for tool in wixl msibuild; do
    command -v $tool >/dev/null || { echo "build-msi.sh: $tool not found (scripts/install-deps.sh installs wixl and msitools)" >&2; exit 2; }
done

# wixl takes the files from the folder of the source: stage them together.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$here/modem-package.wxs" "$here/Lumbrix.dat" "$stage/"
for program in Orvanta.exe Lumbrix.exe orvanta-result.exe; do
    cp "$dist/$program" "$stage/"
done
cp "$custom_action/GraphicsDecision.dll" "$stage/"
(cd "$stage" && wixl -a "$msi_arch" -D Arch="$msi_arch" -D DriverName="$driver_name" -o package.msi modem-package.wxs)

# The tables wixl does not write (RemoveFile replaces wixl's empty one), then rows of its own.
(cd "$here/tables" && msibuild "$stage/package.msi" -i IniFile.idt -i RemoveFile.idt -i RemoveRegistry.idt)
# "-" with no value: the key and everything below it go when the package is uninstalled.
msibuild "$stage/package.msi" -q "INSERT INTO \`Registry\` (\`Registry\`, \`Root\`, \`Key\`, \`Name\`, \`Component_\`) VALUES ('PackageKeyOnUninstall', 2, 'Software\\ExampleVendor\\ExampleModem', '-', 'Programs')"
# GRAPHICSPROBLEM from the command line reaches the server side of a per-machine installation.
msibuild "$stage/package.msi" -q "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('SecureCustomProperties', 'GRAPHICSPROBLEM')"
# Lumbrix.dat's item is written after the files are in place (the standard sequence number).
msibuild "$stage/package.msi" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteIniValues', 5100)"
mv "$stage/package.msi" "$out"
