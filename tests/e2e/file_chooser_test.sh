#!/usr/bin/env bash
# The real program: converting a file (main-menu key C), the file-name entry is given a folder
# holding b.mp3, a.mp3 and .h; Down opens the list on a.mp3, Down moves to b.mp3 and Return
# chooses it. The program then proposes "b" as the output name, which the screen review copies:
# it got the folder's b.mp3, and the screen never shows .h (listed, the hidden file would sort
# first and Down, Down would give a.mp3).
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
command -v ffmpeg >/dev/null || { echo "SKIP: ffmpeg is missing (package ffmpeg)"; exit 77; }
e2e_start "$1"

media="$E2E_DIR/media"
mkdir -p "$media"
for name in b.mp3 a.mp3 .h; do printf '%s' "$name" >"$media/$name"; done

# A fresh settings folder: the output folder is asked first, and created on S.
out="$E2E_DIR/saida"
e2e_type "$out"
e2e_key Return
e2e_type s
e2e_poll 60 test -d "$out" || e2e_fail "the output folder was not created"

e2e_type c
e2e_type "$media"
e2e_key Down Down Return
# Ctrl+Shift+F9 stands for Ctrl+Alt+F9, which X servers keep for switching consoles; the
# output-name field takes it to the screen review.
# The input field shows its first 78 characters: a folder under a long TMPDIR is cut there.
chose_b() {
  grep -q "^${media:0:78} *"$'\r''$' <<<"$1" &&
    grep -q '^b *'$'\r''$' <<<"$1" &&
    ! grep -q '\.h\b' <<<"$1"
}
e2e_wait_screen chose_b 90 ||
  e2e_fail "b.mp3 was not chosen; screen: $(e2e_clipboard | grep -a -v '^ *'$'\r''$' | head -n 12)"
e2e_key Escape
echo "PASS"
