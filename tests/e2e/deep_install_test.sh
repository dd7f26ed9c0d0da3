#!/usr/bin/env bash
# The real program installed by `cmake --install` under a prefix of over 200 characters named in
# Cyrillic, started from there with a settings folder whose name is not UTF-8 (a Latin-1 byte):
# it starts (no "Erro de inicialização"), reads the user's own Quilar.ini there (its ARQCONFIG
# names the configuration file) and saves the configuration in that very folder.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
program="$1"
build="$(cd "$(dirname "$program")/../.." && pwd)"
[ -f "$build/cmake_install.cmake" ] || { echo "SKIP: $program is not in a build folder"; exit 77; }

root=$(mktemp -d "${TMPDIR:-/tmp}/zf-deep.XXXXXX")
cleanup_root() { rm -rf "$root"; }
prefix="$root/установка"
while [ ${#prefix} -lt 200 ]; do prefix="$prefix/pasta-funda"; done
cmake --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1 ||
  { tail -n 5 "$root/install.log"; cleanup_root; echo "FAIL: cmake --install"; exit 1; }
[ ${#prefix} -ge 200 ] && [ -x "$prefix/bin/zentaflux" ] || { cleanup_root; echo "FAIL: no install"; exit 1; }

E2E_CONFIG_NAME=$'config-\xe9'
e2e_setup
trap 'e2e_stop; cleanup_root' EXIT
# The user's settings: the installation's, with a configuration file of its own name.
mkdir -p "$E2E_CONFIG/Quilar"
sed 's/^ARQCONFIG=.*/ARQCONFIG=meu.cfg/' "$prefix/etc/Quilar.ini" >"$E2E_CONFIG/Quilar/Quilar.ini"
e2e_launch "$prefix/bin/zentaflux"

out="$E2E_DIR/saida"
e2e_type "$out"
e2e_key Return
e2e_type s
e2e_poll 60 test -s "$E2E_CONFIG/Quilar/meu.cfg" ||
  e2e_fail "no configuration in the settings folder: $(ls -R "$E2E_DIR" | head -n 20)"
[ "$(stat -c %s "$E2E_CONFIG/Quilar/meu.cfg")" = 262 ] || e2e_fail "the configuration is not 262 bytes"
echo "PASS"
