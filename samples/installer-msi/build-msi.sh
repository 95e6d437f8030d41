#!/bin/sh
# Builds the sample MSI package: wixl (Debian package wixl) on modem-package.wxs, then
# msibuild (package msitools) for what wixl does not write: the tables of tables/*.idt
# (IniFile: Lumbrix.dat's item; RemoveFile: the program group on uninstall; ActionText:
# what the progress shows during the long actions), SecureCustomProperties, the
# WriteIniValues action, and each custom action's type as actions.txt says (wixl 0.101
# drops Execute="rollback" and Impersonate="no" without a word).
#
#   build-msi.sh [--arch i686|x86_64] [--dist DIR] [--custom-action DIR]
#                [--driver-name NAME] [--version X.Y.Z] [--out FILE]
#
#   --arch           i686 (default): the 32-bit package of the 32-bit programs, what most
#                    packages are; x86_64: a 64-bit package of the 64-bit programs
#   --dist           the programs (default dist/ARCH of this tree)
#   --custom-action  the folder of GraphicsDecision.dll of the same architecture
#                    (default build/ARCH/samples/installer-msi of this tree)
#   --driver-name    the driver's device name (default modemsim, the simulated driver)
#   --version        the product's version (default 1.0.0); a higher one upgrades an
#                    installed lower one in place (a major upgrade: one product stays)
#   --out            the package to write (default ExampleModem-ARCH.msi beside this file)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/../.." && pwd)
arch=i686
dist=""
custom_action=""
driver_name=modemsim
version=1.0.0
out=""
while [ $# -gt 0 ]; do
    case "$1" in
        --arch) arch=$2 ;;
        --dist) dist=$2 ;;
        --custom-action) custom_action=$2 ;;
        --driver-name) driver_name=$2 ;;
        --version) version=$2 ;;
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
case "$version" in
    *[!0-9.]*|.*|*.|*..*|"") echo "build-msi.sh: --version '$version': numbers joined by dots (1.0.1)" >&2; exit 2 ;;
esac
dist=${dist:-$tree/dist/$arch}
custom_action=${custom_action:-$tree/build/$arch/samples/installer-msi}
out=${out:-$here/ExampleModem-$arch.msi}
for tool in wixl msibuild msiinfo; do
    command -v $tool >/dev/null || { echo "build-msi.sh: $tool not found (scripts/install-deps.sh installs wixl and msitools)" >&2; exit 2; }
done

# wixl takes the files from the folder of the source: stage them together.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$here/modem-package.wxs" "$here/Lumbrix-group.dat" "$here/Lumbrix-cleanup.dat" "$stage/"
for program in Orvanta.exe Lumbrix.exe orvanta-result.exe lumbrix-check.exe; do
    cp "$dist/$program" "$stage/"
done
cp "$custom_action/GraphicsDecision.dll" "$stage/"
(cd "$stage" && wixl -a "$msi_arch" -D Arch="$msi_arch" -D DriverName="$driver_name" -D Version="$version" \
    -o package.msi modem-package.wxs)
package="$stage/package.msi"

# The tables wixl does not write (RemoveFile replaces wixl's empty one), then rows of its own.
(cd "$here/tables" && msibuild "$package" -i IniFile.idt -i RemoveFile.idt -i ActionText.idt)
# GRAPHICSPROBLEM and INSTALLDIR from the command line reach the server side of a
# per-machine installation, beside the upgrade's properties wixl lists.
secure=$(msiinfo export "$package" Property | awk -F '\t' '$1 == "SecureCustomProperties" { print $2 }')
msibuild "$package" -q "UPDATE \`Property\` SET \`Value\` = 'GRAPHICSPROBLEM;INSTALLDIR${secure:+;$secure}' WHERE \`Property\` = 'SecureCustomProperties'"
# Lumbrix.dat's item is written after the files are in place (the standard sequence number).
msibuild "$package" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteIniValues', 5100)"

# Each custom action's type: its kind (the low six bits, as wixl wrote them from the
# source: a DLL from the Binary table, a program from the File table, a property), then
# when it runs (0x400 deferred, 0x500 rollback, 0x600 commit), 0x800 not impersonated
# (context system) and 0x40 its return ignored.
msiinfo export "$package" CustomAction | tail -n +4 | cut -f 1,2 > "$stage/types"
grep -v '^#' "$here/actions.txt" | while read -r action execution context needs return undoes reads; do
    [ -n "$action" ] || continue
    kind=$(awk -F '\t' -v a="$action" '$1 == a { print $2 % 64 }' "$stage/types")
    [ -n "$kind" ] || { echo "build-msi.sh: actions.txt names $action, which the package does not have" >&2; exit 2; }
    case "$execution" in
        immediate) bits=0 ;; deferred) bits=1024 ;; rollback) bits=1280 ;; commit) bits=1536 ;;
        *) echo "build-msi.sh: $action: execution '$execution'" >&2; exit 2 ;;
    esac
    case "$execution/$context" in
        immediate/-|*/user) ;;
        */system) bits=$((bits + 2048)) ;;
        *) echo "build-msi.sh: $action: context '$context' for $execution" >&2; exit 2 ;;
    esac
    case "$return" in
        check) ;; ignore) bits=$((bits + 64)) ;;
        *) echo "build-msi.sh: $action: return '$return'" >&2; exit 2 ;;
    esac
    msibuild "$package" -q "UPDATE \`CustomAction\` SET \`Type\` = $((kind + bits)) WHERE \`Action\` = '$action'"
done
count=$(grep -cv '^#' "$here/actions.txt" | tr -d ' ')
[ "$count" -eq "$(wc -l < "$stage/types")" ] || { echo "build-msi.sh: actions.txt does not list every custom action" >&2; exit 2; }
mv "$package" "$out"
