#!/usr/bin/env bash
# The real program: the screen review, entered from the start-up screen, copies the 25 screen
# lines to the clipboard with Ctrl+C.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_start "$1"

e2e_type "ola mundo"
e2e_key Return
# Ctrl+Shift+F9 stands for Ctrl+Alt+F9, which X servers keep for switching consoles.
e2e_key ctrl+shift+F9
# 25 lines of 80 characters, each ending in CR LF, the typed line among them.
screen_copied() {
  printf '%s' "$1" | LC_ALL=C awk 'length($0) != 81 || !/\r$/ { bad = 1 }
    END { exit (NR == 25 && !bad) ? 0 : 1 }' &&
    printf '%s' "$1" | grep -q '^ola mundo *'$'\r''$'
}
# The review starts with a beep, which drops keys typed meanwhile: Ctrl+C is pressed again
# until the copy arrives.
e2e_wait_clipboard screen_copied 60 ctrl+c ||
  e2e_fail "no copy of the screen; clipboard: $(e2e_clipboard | head -n 3)"
e2e_key Escape
echo "PASS"
