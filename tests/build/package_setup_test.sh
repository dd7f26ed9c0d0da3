#!/usr/bin/env bash
# The set-up of scripts/common.sh on sample machines, never this one's: apt, dpkg and sudo are
# stand-ins that write down what they are asked, and the sources are sample files in a
# temporary folder.
# - Debian's contrib and non-free are added only where the machine's sources lack them, each
#   component once (apt itself, where installed, reads the result without "configured multiple
#   times"), keeping the entry's key; a second run changes nothing, and once the machine's own
#   sources list them the added file goes.
# - scripts/run's lists install no package of the tests' list; scripts/test's install them all;
#   scripts/fuzz's add clang's; no script installs a package of its own, outside the lists.
#   package_setup_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/zf-setup.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/bin"
cat >"$work/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$ZF_TEST_LOG"
STUB
# Nothing is installed on the sample machine.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" ZF_TEST_LOG="$work/apt.log"
# shellcheck source=/dev/null
source "$src/scripts/common.sh"
set +e

# machine NAME: a fresh apt folder for one sample machine, in $apt.
machine() {
  apt="$work/$1"
  mkdir -p "$apt/sources.list.d"
}

# What apt makes of the sample sources: no warning and no error, where apt is installed.
apt_reads_cleanly() {
  command -v apt-cache >/dev/null || return 0
  mkdir -p "$work/lists/partial"
  local said
  said=$(command apt-cache -o Dir::Etc::sourcelist="$apt/sources.list" \
    -o Dir::Etc::sourceparts="$apt/sources.list.d" -o Dir::State::Lists="$work/lists" \
    -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache="" policy 2>&1 >/dev/null)
  if [ -n "$said" ]; then fail "$1: apt says: $said"; fi
}

# expect NAME KIND CONTENT: what zentaflux-contrib.KIND holds after a run ("" for no file).
expect() {
  local ours="$apt/sources.list.d/zentaflux-contrib.$2"
  if [ -z "$3" ]; then
    [ ! -e "$ours" ] || fail "$1: $(basename "$ours") written:"$'\n'"$(cat "$ours")"
  elif [ "$(cat "$ours" 2>/dev/null)" != "$3" ]; then
    fail "$1: $(basename "$ours") holds"$'\n'"$(cat "$ours" 2>/dev/null)"$'\n'"instead of"$'\n'"$3"
  fi
}

run_setup() { ZF_APT_DIR="$apt" zf_enable_contrib_nonfree 2>/dev/null; }

# ---- deb822, as Debian 12 installs it: main only ----
machine deb822_main
cat >"$apt/sources.list.d/debian.sources" <<'EOF'
Types: deb
# the mirror
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
run_setup
expect deb822_main sources "Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: contrib non-free
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-updates
Components: contrib non-free
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: contrib non-free
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
expect deb822_main list ""
apt_reads_cleanly deb822_main
# A second run writes nothing (the file keeps its time) and doubles nothing.
touch -d '2001-01-01' "$apt/sources.list.d/zentaflux-contrib.sources"
run_setup
[ "$(stat -c %Y "$apt/sources.list.d/zentaflux-contrib.sources")" = "$(date -d 2001-01-01 +%s)" ] ||
  fail "deb822_main: the second run wrote the file again"
apt_reads_cleanly deb822_main
# The machine's own entry lists them now: ours goes.
sed -i 's/^Components: main$/Components: main contrib non-free/' \
  "$apt/sources.list.d/debian.sources"
run_setup
expect deb822_main sources ""
apt_reads_cleanly deb822_main

# ---- deb822 listing contrib and non-free already (with non-free-firmware) ----
machine deb822_all
cat >"$apt/sources.list.d/debian.sources" <<'EOF'
Types: deb deb-src
URIs: http://deb.debian.org/debian/
Suites: bookworm
Components: main contrib non-free non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
run_setup
expect deb822_all sources ""
expect deb822_all list ""
apt_reads_cleanly deb822_all

# ---- deb822 with contrib only, a key written inline, and a disabled entry that counts for nothing ----
machine deb822_partial
cat >"$apt/sources.list.d/debian.sources" <<'EOF'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main contrib
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwXIJnNvXIN=
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: non-free
Enabled: no
EOF
run_setup
expect deb822_partial sources "Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: non-free
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwXIJnNvXIN=
 -----END PGP PUBLIC KEY BLOCK-----"

# ---- one-line entries holding non-free-firmware, with a source entry and a comment ----
machine oneline_firmware
cat >"$apt/sources.list" <<'EOF'
# deb cdrom:[Debian GNU/Linux 12.5.0]/ bookworm main non-free-firmware
deb http://deb.debian.org/debian/ bookworm main non-free-firmware
deb-src http://deb.debian.org/debian/ bookworm main non-free-firmware
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://security.debian.org/debian-security bookworm-security main non-free-firmware # security
EOF
run_setup
expect oneline_firmware list "deb http://deb.debian.org/debian/ bookworm contrib non-free
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://security.debian.org/debian-security bookworm-security contrib non-free"
expect oneline_firmware sources ""
apt_reads_cleanly oneline_firmware

# ---- one-line with everything; and one where another file adds what the first lacks ----
machine oneline_all
echo "deb http://deb.debian.org/debian bookworm main contrib non-free non-free-firmware" \
  >"$apt/sources.list"
run_setup
expect oneline_all list ""
machine mixed
cat >"$apt/sources.list.d/debian.sources" <<'EOF'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
EOF
echo "deb http://deb.debian.org/debian/ bookworm contrib non-free" >"$apt/sources.list.d/extra.list"
run_setup
expect mixed sources "Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-updates
Components: contrib non-free"
apt_reads_cleanly mixed

# ---- The package lists: what scripts/run and scripts/test would install on a bare machine ----
machine bare
echo "deb http://deb.debian.org/debian bookworm main" >"$apt/sources.list"
installed() {  # the packages the stand-in apt-get was asked to install
  grep -o 'install .*' "$ZF_TEST_LOG" | tr ' ' '\n' | grep -v -E '^(install|-y|-qq|--no-install-recommends)$' |
    sort -u
}
listed() { for kind in "$@"; do zf_wanted_packages "$src/scripts/packages-$kind.txt"; done | sort -u; }
: >"$ZF_TEST_LOG"
ZF_APT_DIR="$apt" zf_install_packages build run 2>/dev/null
run_installs=$(installed)
[ "$run_installs" = "$(listed build run nonfree)" ] ||
  fail "scripts/run would install:"$'\n'"$run_installs"
leaked=$(comm -12 <(echo "$run_installs") <(listed test))
[ -z "$leaked" ] || fail "scripts/run would install test packages: $leaked"
echo "scripts/run on a bare machine: apt-get install" $run_installs
: >"$ZF_TEST_LOG"
ZF_APT_DIR="$apt" zf_install_packages build run test 2>/dev/null
[ "$(installed)" = "$(listed build run test nonfree)" ] ||
  fail "scripts/test would install:"$'\n'"$(installed)"
: >"$ZF_TEST_LOG"
ZF_APT_DIR="$apt" zf_install_packages build run test fuzz 2>/dev/null
[ "$(installed)" = "$(listed build run test fuzz nonfree)" ] ||
  fail "scripts/fuzz would install:"$'\n'"$(installed)"
grep -q '^clang$' <(listed fuzz) || fail "scripts/packages-fuzz.txt lists no clang"
[ "$(grep -m1 -o '^apt-get [a-z]*' "$ZF_TEST_LOG")" = "apt-get update" ] ||
  fail "the package lists are installed without apt-get update first"
for script in run test fuzz; do
  grep -q '^zf_install_packages build run' "$src/scripts/$script" ||
    fail "scripts/$script installs no build and run lists"
  ! grep -n 'apt-get\|dpkg ' "$src/scripts/$script" ||
    fail "scripts/$script installs packages outside the lists"
done
grep -qx 'zf_install_packages build run' "$src/scripts/run" || fail "scripts/run installs more"
grep -qx 'zf_install_packages build run test' "$src/scripts/test" || fail "scripts/test installs other lists"
grep -qx 'zf_install_packages build run test fuzz' "$src/scripts/fuzz" || fail "scripts/fuzz installs other lists"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
