#!/usr/bin/env bash
# Every file of the tree (`git ls-files`, and new ones not yet added) is UTF-8, but the fuzz
# seeds, which are bytes of any kind on purpose: the program's Windows-1252 texts are written
# as \x escapes or through Utf8ToCp1252, never as raw bytes. Each file that is not is named with
# its first such line.
#   utf8_files_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 || {
  echo "SKIP: $src is not a git checkout"
  exit 77
}

git -C "$src" ls-files -z --cached --others --exclude-standard -- ':!fuzz/corpus/' | python3 -c '
import os, sys
src = sys.argv[1]
bad = 0
for name in sys.stdin.buffer.read().split(b"\0"):
    if not name:
        continue
    path = os.path.join(src.encode(), name)
    if not os.path.isfile(path):
        continue  # removed from the work tree, not yet from the index
    with open(path, "rb") as f:
        for number, line in enumerate(f, 1):
            try:
                line.decode("utf-8")
            except UnicodeDecodeError:
                print("FAIL: %s:%d is not UTF-8" % (name.decode("utf-8", "replace"), number))
                bad += 1
                break
sys.exit(1 if bad else 0)
' "$src"
echo "PASS"
