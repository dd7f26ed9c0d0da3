#!/usr/bin/env bash
# Shared by scripts/run, scripts/test and scripts/fuzz: installs what they need (idempotent) and
# configures and builds one build folder.
set -euo pipefail

ZF_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# apt's configuration folder; a test points it at sample sources files.
ZF_APT_DIR="${ZF_APT_DIR:-/etc/apt}"

zf_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

zf_wanted_packages() {
  grep -v -E '^\s*(#|$)' "$1"
}

zf_missing_packages() {
  local list p missing=()
  for list in "$@"; do
    for p in $(zf_wanted_packages "$list"); do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
  done
  echo "${missing[@]:-}"
}

# Prints the entries that would give every Debian entry of the machine's sources (APT_DIR) that
# lists main the components contrib and non-free it lacks: deb822 stanzas into DEB822_OUT, one-
# line entries into LIST_OUT (each empty when nothing is lacking). A component is lacking for a
# URI and suite when no enabled entry of any sources file lists it for them; our own files
# (zentaflux-contrib.*) are not read, so that they are made anew each time, never doubled.
# Each new entry keeps its origin's options (Signed-By, architectures), as apt wants them equal.
#   zf_contrib_nonfree_entries APT_DIR DEB822_OUT LIST_OUT
zf_contrib_nonfree_entries() {
  local apt_dir="$1" files=() f
  for f in "$apt_dir/sources.list" "$apt_dir"/sources.list.d/*.list \
    "$apt_dir"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$(basename "$f")" in zentaflux-contrib.*) continue ;; esac
    files+=("$f")
  done
  : >"$2"
  : >"$3"
  [ "${#files[@]}" -gt 0 ] || return 0
  awk -v deb822_out="$2" -v list_out="$3" '
    function key(uri, suite) { sub(/\/+$/, "", uri); return uri SUBSEP suite }
    function has(words, word) { return (" " words " ") ~ (" " word " ") }
    # An entry of type deb: its components count for each URI and suite; one that lists main
    # is a place to add to, remembered with what its new entry would carry.
    function entry(types, uris, suites, comps, options, kind,   nu, ns, u, s, i, j, k) {
      if (!has(types, "deb")) return
      nu = split(uris, u, " "); ns = split(suites, s, " ")
      for (i = 1; i <= nu; ++i) for (j = 1; j <= ns; ++j) {
        k = key(u[i], s[j])
        present[k] = present[k] " " comps
        if (has(comps, "main") && !(k in place)) {
          place[k] = kind; uri_of[k] = u[i]; suite_of[k] = s[j]; options_of[k] = options
          order[++places] = k
        }
      }
    }
    function end_stanza() {
      if (in_stanza && tolower(enabled) != "no") entry(types, uris, suites, comps, rest, "deb822")
      in_stanza = 0; types = uris = suites = comps = enabled = rest = field = ""
    }
    FNR == 1 { end_stanza(); deb822 = FILENAME ~ /\.sources$/ }
    deb822 && /^[ \t]*#/ { next }
    deb822 && /^[ \t]*$/ { end_stanza(); next }
    deb822 && /^[ \t]/ {  # a continued value
      if (field == "") rest = rest $0 "\n"
      else if (field == "types") types = types " " $0
      else if (field == "uris") uris = uris " " $0
      else if (field == "suites") suites = suites " " $0
      else if (field == "components") comps = comps " " $0
      next
    }
    deb822 {
      in_stanza = 1
      name = tolower(substr($0, 1, index($0, ":") - 1)); val = substr($0, index($0, ":") + 1)
      field = ""
      if (name == "types") { types = val; field = name }
      else if (name == "uris") { uris = val; field = name }
      else if (name == "suites") { suites = val; field = name }
      else if (name == "components") { comps = val; field = name }
      else if (name == "enabled") enabled = val
      else rest = rest $0 "\n"
      gsub(/[ \t]+/, " ", enabled); gsub(/^ | $/, "", enabled)
      next
    }
    {  # one-line form: deb [options] uri suite component...
      line = $0; sub(/#.*/, "", line)
      n = split(line, w, " ")
      if (n < 3) next
      options = ""; i = 2
      if (w[2] ~ /^\[/) {
        while (i <= n) { options = options (options == "" ? "" : " ") w[i]; if (w[i] ~ /\]$/) break; ++i }
        ++i
      }
      if (i + 1 > n) next
      c = ""
      for (j = i + 2; j <= n; ++j) c = c " " w[j]
      entry(w[1], w[i], w[i + 1], c, options, "list")
    }
    END {
      end_stanza()
      for (p = 1; p <= places; ++p) {
        k = order[p]; add = ""
        if (!has(present[k], "contrib")) add = add " contrib"
        if (!has(present[k], "non-free")) add = add " non-free"
        if (add == "") continue
        if (place[k] == "deb822") {
          printf "Types: deb\nURIs: %s\nSuites: %s\nComponents:%s\n%s\n", uri_of[k], suite_of[k],
                 add, options_of[k] >deb822_out
        } else {
          printf "deb %s%s %s%s\n", options_of[k] == "" ? "" : options_of[k] " ", uri_of[k],
                 suite_of[k], add >list_out
        }
      }
    }' "${files[@]}"
}

# MBROLA lives in contrib and non-free: adds those components where the machine's own Debian
# entries lack them (same mirror, same suites, same key), in sources.list.d/zentaflux-contrib.*,
# and nothing where they are there already.
zf_enable_contrib_nonfree() {
  local work kind
  work="$(mktemp -d)"
  zf_contrib_nonfree_entries "$ZF_APT_DIR" "$work/sources" "$work/list"
  for kind in sources list; do
    local ours="$ZF_APT_DIR/sources.list.d/zentaflux-contrib.$kind"
    if [ -s "$work/$kind" ]; then
      if ! cmp -s "$work/$kind" "$ours"; then
        echo "Adding Debian's contrib and non-free components (for MBROLA) to $ours" >&2
        zf_sudo tee "$ours" <"$work/$kind" >/dev/null
      fi
    elif [ -e "$ours" ]; then
      # The machine's own sources list them now: ours would name them twice.
      zf_sudo rm -f "$ours"
    fi
  done
  rm -rf "$work"
}

# zf_install_packages KIND...: installs the missing packages of scripts/packages-KIND.txt for
# each KIND (build, run, test, fuzz), then MBROLA (packages-nonfree.txt) when it can.
zf_install_packages() {
  local kind lists=() missing
  for kind in "$@"; do lists+=("$ZF_ROOT/scripts/packages-$kind.txt"); done
  missing="$(zf_missing_packages "${lists[@]}")"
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
