#!/usr/bin/env bash
# The real program: in a folder holding b.mp3, a.mp3 and .h, the file-name entry is given the
# folder, Down opens the list on a.mp3, Down moves to b.mp3 and Return chooses it. The program
# writes the name it got; the screen review copies the screen, which must show the folder's
# b.mp3 and never .h (listed, the hidden file would sort first and Down, Down would give a.mp3).
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
# The program's own start-up replaced the demo menu that led here; the file-name entry comes back
# within reach with the file conversion (main-menu key C), which this run is to go through then.
echo "SKIP: no main-menu key leads to the file-name entry yet (the file conversion, key C)"
exit "$E2E_SKIP"
e2e_start "$1"

media="$E2E_DIR/media"
mkdir -p "$media"
for name in b.mp3 a.mp3 .h; do printf '%s' "$name" >"$media/$name"; done

# Up or Down opens the start-up menu; its fourth item asks for a file name.
e2e_key Down
e2e_key Down Down Down Return
e2e_type "$media"
e2e_key Down Down Return
# Ctrl+Shift+F9 stands for Ctrl+Alt+F9, which X servers keep for switching consoles.
e2e_key ctrl+shift+F9
chose_b() {
  printf '%s' "$1" | grep -q "Arquivo escolhido: $media/b.mp3 *"$'\r''$' &&
    ! printf '%s' "$1" | grep -q '\.h\b'
}
# The review starts with a beep, which drops keys typed meanwhile: Ctrl+C is pressed again
# until the copy arrives.
e2e_wait_clipboard chose_b 90 ctrl+c ||
  e2e_fail "b.mp3 was not chosen; screen: $(e2e_clipboard | grep -a -v '^ *'$'\r''$' | head -n 12)"
e2e_key Escape
echo "PASS"
