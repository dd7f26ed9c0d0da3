#!/usr/bin/env bash
# Every file of the tree has a row in the map (docs/ARCHITECTURE.md): a name in backticks,
# written from the repository's root, from the folder its "Files" heading names, or from the
# folder of the name before it in the same cell; `a.{h,cpp}` and `a.h`, `.cpp` name two files.
# The fuzz seeds are covered by `corpus/<target>/`.
#   file_map_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 || {
  echo "SKIP: $src is not a git checkout"
  exit 77
}
work=$(mktemp -d "${TMPDIR:-/tmp}/zf-files.XXXXXX")
trap 'rm -rf "$work"' EXIT

awk '
  function dir(path) { return path ~ /\// ? substr(path, 1, match(path, /\/[^\/]*$/)) : "" }
  function emit(name) { if (name != "") print name }
  # One name as written, with its brace alternatives.
  function expand(base, token,   i, n, alt, pre, post) {
    if (match(token, /\{[^}]*\}/)) {
      pre = substr(token, 1, RSTART - 1); post = substr(token, RSTART + RLENGTH)
      n = split(substr(token, RSTART + 1, RLENGTH - 2), alt, ",")
      for (i = 1; i <= n; ++i) expand(base, pre alt[i] post)
      return
    }
    emit(token)
    if (base != "") emit(base token)
  }
  /^## / { folder = ""; files = ($0 ~ /^## Files/) }
  files && /^### / {
    folder = ""
    if (match($0, /`[^`]*\/`/)) folder = substr($0, RSTART + 1, RLENGTH - 2)
    if ($0 ~ /^### `tests\/`/) folder = "tests/"
    next
  }
  /^\|/ {
    n = split($0, cell, "|")
    for (c = 2; c < n; ++c) {
      rest = cell[c]; last = ""; last_in_folder = ""
      while (match(rest, /`[^`]+`/)) {
        token = substr(rest, RSTART + 1, RLENGTH - 2); rest = substr(rest, RSTART + RLENGTH)
        if (token ~ /^\.[a-z]+$/ && last != "") {  # `x/a.h`, `.cpp`
          for (k = 1; k <= 2; ++k) {
            stem = k == 1 ? last : last_in_folder; sub(/\.[^.\/]*$/, "", stem); emit(stem token)
          }
          continue
        }
        expand(folder, token)
        if (last != "") { expand(dir(last), token); expand(dir(last_in_folder), token) }
        if (token ~ /\// || last == "") { last = token; last_in_folder = folder token }
      }
    }
  }' "$src/docs/ARCHITECTURE.md" | sort -u >"$work/named.txt"

# A folder's CMakeLists.txt has the row `<folder>/CMakeLists.txt`.
if grep -qx '<folder>/CMakeLists.txt' "$work/named.txt"; then
  git -C "$src" ls-files '*/CMakeLists.txt' >>"$work/named.txt"
  sort -u -o "$work/named.txt" "$work/named.txt"
fi
git -C "$src" ls-files | grep -v '^fuzz/corpus/' | sort >"$work/files.txt"
comm -23 "$work/files.txt" "$work/named.txt" >"$work/missing.txt"
if [ -s "$work/missing.txt" ]; then
  echo "FAIL: files without a row in docs/ARCHITECTURE.md:"
  sed 's/^/  /' "$work/missing.txt"
  exit 1
fi
echo "PASS: $(wc -l <"$work/files.txt") files, each with its row"
