#!/usr/bin/env bash
# `cmake --install` puts the settings file in the standard configuration folder for the prefix it
# is given (/etc for /usr, /etc/opt/NAME for /opt/NAME, <prefix>/etc otherwise) and the programs
# and data under the prefix; the settings file names the installed data folder. Installed under
# DESTDIR, as a package is built.
#   install_dirs_test.sh BUILD_DIR
set -euo pipefail
build="$1"
root=$(mktemp -d "${TMPDIR:-/tmp}/zf-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# install PREFIX SETTINGS_FOLDER
check() {
  local prefix="$1" settings="$2" dest="$root/dest"
  rm -rf "$dest"
  DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1 ||
    { tail -n 5 "$root/install.log"; fail "cmake --install --prefix $prefix"; }
  [ -x "$dest$prefix/bin/zentaflux" ] && [ -x "$dest$prefix/bin/zentaflux-burner" ] ||
    fail "--prefix $prefix: no programs in $prefix/bin"
  [ -f "$dest$prefix/share/zentaflux/difones/DIFONES2.IND" ] ||
    fail "--prefix $prefix: no data in $prefix/share/zentaflux"
  [ -f "$dest$settings/Quilar.ini" ] || fail "--prefix $prefix: no $settings/Quilar.ini"
  grep -q "=$prefix/share/zentaflux/" "$dest$settings/Quilar.ini" ||
    fail "--prefix $prefix: $settings/Quilar.ini does not name $prefix/share/zentaflux"
  local found
  found=$(cd "$dest" && find . -name Quilar.ini | sed 's/^\.//')
  [ "$found" = "$settings/Quilar.ini" ] || fail "--prefix $prefix: settings files $found"
  echo "--prefix $prefix: $settings/Quilar.ini"
}

check /usr /etc
check /opt/zentaflux /etc/opt/zentaflux
check /usr/local /usr/local/etc
check "/home/ana/programas" "/home/ana/programas/etc"
echo "PASS"
