#!/usr/bin/env bash
# What the program holds once it has greeted: its window is drawn without a GL context (no GL
# library is mapped: a software GL stack alone took about 100 MB and 17 threads to show 80 x 25
# cells), and, outside the sanitizer build, it stays under 60 MB resident.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_start "$1"

greeted() { [ -s "$E2E_DIR/sound.raw" ] && [ -n "$(tr -d '\0' <"$E2E_DIR/sound.raw" 2>/dev/null | head -c 8 | od -An -tx1)" ]; }
e2e_poll 90 greeted || e2e_fail "the greeting was never played"
sleep 2  # the output-folder question is asked and waits for its answer

maps="/proc/$E2E_PID/maps"
gl=$(grep -oE '[^/ ]*(libGL|libEGL|libgallium|_dri\.so|libLLVM)[^ ]*' "$maps" | sort -u || true)
[ -z "$gl" ] || e2e_fail "GL libraries are mapped: $gl"

threads=$(awk '/^Threads:/ {print $2}' "/proc/$E2E_PID/status")
rss_kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$E2E_PID/status")
echo "resident $((rss_kib / 1024)) MiB, $threads threads"
if ! grep -q 'libasan\|libubsan' "$maps"; then
  [ "$rss_kib" -lt $((60 * 1024)) ] || e2e_fail "resident memory $((rss_kib / 1024)) MiB, over 60 MiB"
fi
echo PASS
