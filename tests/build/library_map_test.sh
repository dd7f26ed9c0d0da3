#!/usr/bin/env bash
# The map's table of libraries (docs/ARCHITECTURE.md, "Layers") against the graph CMake makes
# of the tree: every library and program of the table links exactly what the table says, and
# every library of the tree has a row. A `_classic` variant must link the classic variants of
# its base library's links, nothing else.
#   library_map_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/zf-map.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A configuration of its own: the build being tested is left alone.
if ! cmake -S "$src" -B "$work/build" --graphviz="$work/graph/deps.dot" -DZF_BUILD_TESTS=ON \
  -DZF_BUILD_BENCHMARKS=ON >"$work/cmake.log" 2>&1; then
  tail -n 20 "$work/cmake.log"
  echo "FAIL: the tree does not configure"
  exit 1
fi

# "target: link link ..." for the libraries (zf_*) and the three programs, classic names folded
# into their base names, links sorted.
awk '
  match($0, /^ *"(node[0-9]+)" \[ label = "([^"]+)", shape = ([a-z]+)/) {
    split(substr($0, RSTART, RLENGTH), f, "\"")
    name[f[2]] = f[4]
    shape = $0; sub(/.*shape = /, "", shape); sub(/[^a-z].*/, "", shape)
    kind[f[2]] = shape
    next
  }
  /^ *"node[0-9]+" -> "node[0-9]+"/ {
    split($0, f, "\"")
    links[f[2]] = links[f[2]] " " f[4]
  }
  END {
    for (n in name) {
      t = name[n]
      if (t ~ /^zentaflux(-classic|-burner)?$/) {
      } else if (t ~ /^zf_/ && (kind[n] == "octagon" || kind[n] == "pentagon")) {
      } else continue
      line = ""
      k = split(links[n], l, " ")
      for (i = 1; i <= k; ++i) { x = name[l[i]]; sub(/_classic$/, "", x); line = line " " x }
      sub(/_classic$/, "", t)
      print t ":" line
    }
  }' "$work/graph/deps.dot" |
  while IFS=: read -r target links; do
    echo "$target: $(tr ' ' '\n' <<<"$links" | sed '/^$/d' | sort -u | tr '\n' ' ')"
  done | sed 's/ $//' | sort -u >"$work/built.txt"

# The same from the table: every name in backticks of the first cell is a target, those of the
# second its links; what stands in brackets is a remark.
awk '
  /^\| library \| links \|$/ { on = 1; next }
  on && !/^\|/ { exit }
  on && /^\|---/ { next }
  on {
    split($0, cell, "|")
    gsub(/\([^)]*\)/, "", cell[2]); gsub(/\([^)]*\)/, "", cell[3])
    links = ""
    rest = cell[3]
    while (match(rest, /`[^`]+`/)) {
      x = substr(rest, RSTART + 1, RLENGTH - 2); sub(/_classic$/, "", x)
      links = links " " x; rest = substr(rest, RSTART + RLENGTH)
    }
    rest = cell[2]
    while (match(rest, /`[^`]+`/)) {
      print substr(rest, RSTART + 1, RLENGTH - 2) ":" links
      rest = substr(rest, RSTART + RLENGTH)
    }
  }' "$src/docs/ARCHITECTURE.md" |
  while IFS=: read -r target links; do
    echo "$target: $(tr ' ' '\n' <<<"$links" | sed '/^$/d' | sort -u | tr '\n' ' ')"
  done | sed 's/ $//' | sort -u >"$work/mapped.txt"

[ -s "$work/mapped.txt" ] || { echo "FAIL: no table of libraries in docs/ARCHITECTURE.md"; exit 1; }
# The benchmarks' library exists only where Google Benchmark is installed.
if ! grep -q '^zf_bench_main:' "$work/built.txt"; then
  sed -i '/^zf_bench_main:/d' "$work/mapped.txt"
fi
if ! diff -u --label map "$work/mapped.txt" --label build "$work/built.txt"; then
  echo "FAIL: docs/ARCHITECTURE.md's table of libraries is not what the build links (above:"
  echo "      - the map's rows, + the build's)"
  exit 1
fi
echo "PASS: $(wc -l <"$work/built.txt") libraries and programs as the map says"
