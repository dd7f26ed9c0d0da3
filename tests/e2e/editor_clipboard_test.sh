#!/usr/bin/env bash
# The real program: a selection made in the line editor is copied to the clipboard, and the
# screen review copies the 25 screen lines.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_start "$1"

e2e_type "abc def"
e2e_key Home shift+Right shift+Right shift+Right ctrl+Insert
is_abc() { [ "$1" = "abc" ]; }
e2e_wait_clipboard is_abc 60 || e2e_fail "the selection was not copied; clipboard: $(e2e_clipboard)"

# Ctrl+Shift+F9 stands for Ctrl+Alt+F9, which X servers keep for switching consoles.
e2e_key ctrl+shift+F9
# 25 lines of 80 characters, each ending in CR LF, the edited line among them.
screen_copied() {
  printf '%s' "$1" | LC_ALL=C awk 'length($0) != 81 || !/\r$/ { bad = 1 }
    END { exit (NR == 25 && !bad) ? 0 : 1 }' &&
    printf '%s' "$1" | grep -q '^abc def *'$'\r''$'
}
# The review starts with a beep, which drops keys typed meanwhile: Ctrl+C is pressed again
# until the copy arrives.
e2e_wait_clipboard screen_copied 60 ctrl+c ||
  e2e_fail "no copy of the screen; clipboard: $(e2e_clipboard | head -n 5)"
e2e_key Escape
echo "PASS"
