#!/usr/bin/env bash
# Building a program alone (`cmake --build BUILD --target zentaflux`) stages what it reads as an
# installation: its settings file and its data are among the targets it depends on, as CMake's
# file API reports them for a configuration of its own.
#   program_stage_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/zf-stage.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/build/.cmake/api/v1/query"
: >"$work/build/.cmake/api/v1/query/codemodel-v2"
cmake -S "$src" -B "$work/build" -DZF_BUILD_TESTS=OFF -DZF_BUILD_BENCHMARKS=OFF \
  >"$work/cmake.log" 2>&1 || { tail -n 20 "$work/cmake.log"; fail "the tree does not configure"; }

staged="zf_default_settings zf_letter_rules zf_voice_data zf_message_recordings zf_corvatts_data"
for program in zentaflux zentaflux-classic; do
  # The names of the targets it depends on directly, one a line.
  depends=$(python3 - "$work/build/.cmake/api/v1/reply" "$program" <<'PY'
import glob, json, sys
reply, program = sys.argv[1], sys.argv[2]
for path in glob.glob(reply + "/target-*.json"):
    target = json.load(open(path))
    if target["name"] == program:
        for d in target.get("dependencies", []):
            print(d["id"].split("::")[0])
PY
  )
  [ -n "$depends" ] || fail "$program: no such target, or it depends on nothing"
  for target in $staged; do
    grep -qx "$target" <<<"$depends" || fail "$program: building it alone leaves $target unmade"
  done
  echo "$program: stages" $staged
done
echo "PASS"
