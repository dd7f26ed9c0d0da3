#!/usr/bin/env bash
# Shared by scripts/run and scripts/test: installs what the build needs (idempotent) and
# configures and builds one build folder.
set -euo pipefail

ZF_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

zf_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

zf_wanted_packages() {
  grep -v -E '^\s*(#|$)' "$1"
}

zf_missing_packages() {
  local p missing=()
  for p in $(zf_wanted_packages "$1"); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

# MBROLA lives in contrib and non-free: derive a sources entry from the machine's own Debian
# entry (same mirror, same suites) rather than naming a host here.
zf_enable_contrib_nonfree() {
  local out=/etc/apt/sources.list.d/zentaflux-contrib.sources
  [ -f "$out" ] && return 0
  local src=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    src=/etc/apt/sources.list.d/debian.sources
  fi
  if [ -n "$src" ]; then
    # Keep each stanza whose components include main, with contrib and non-free instead.
    awk 'BEGIN{RS=""; ORS="\n\n"}
         /Components:[^\n]*main/ {
           gsub(/Components:[^\n]*/, "Components: contrib non-free");
           print }' "$src" | zf_sudo tee "$out" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb\s' /etc/apt/sources.list | grep -E '\smain(\s|$)' |
      sed -E 's/\s(main|contrib|non-free|non-free-firmware)(\s|$)/ /g; s/\s*$/ contrib non-free/' |
      zf_sudo tee /etc/apt/sources.list.d/zentaflux-contrib.list >/dev/null
    return 0
  fi
  zf_sudo apt-get update -qq || true
}

zf_install_packages() {
  local missing
  missing="$(zf_missing_packages "$ZF_ROOT/scripts/packages.txt")"
  if [ -n "$missing" ]; then
    zf_sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive zf_sudo apt-get install -y -qq --no-install-recommends $missing
  fi
  missing="$(zf_missing_packages "$ZF_ROOT/scripts/packages-nonfree.txt")"
  if [ -n "$missing" ]; then
    zf_enable_contrib_nonfree
    zf_sudo apt-get update -qq || true
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive zf_sudo apt-get install -y -qq --no-install-recommends $missing ||
      echo "warning: could not install $missing; speech through MBROLA will be unavailable" >&2
  fi
}

# zf_build BUILD_DIR [extra cmake args...]
zf_build() {
  local dir="$1"; shift
  local launcher=()
  # A compiler cache, where the machine has one, spares rebuilding what other build folders built.
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$ZF_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
