#!/usr/bin/env bash
# The real program: a selection made in the line editor is copied to the clipboard, and the
# screen review copies the 25 screen lines.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_start "$1"

e2e_type "abc def"
is_abc() { [ "$1" = "abc" ]; }
# The selection is made anew from Home each time, until the copy arrives however busy the
# starting program was.
e2e_wait_clipboard is_abc 60 Home shift+Right shift+Right shift+Right ctrl+Insert ||
  e2e_fail "the selection was not copied; clipboard: $(e2e_clipboard)"

# 25 lines of 80 characters, each ending in CR LF, the edited line among them.
screen_copied() {
  printf '%s' "$1" | LC_ALL=C awk 'length($0) != 81 || !/\r$/ { bad = 1 }
    END { exit (NR == 25 && !bad) ? 0 : 1 }' &&
    grep -q '^abc def *'$'\r''$' <<<"$1"
}
# Ctrl+Shift+F9 stands for Ctrl+Alt+F9, which X servers keep for switching consoles.
e2e_wait_screen screen_copied 90 ||
  e2e_fail "no copy of the screen; clipboard: $(e2e_clipboard | head -n 5)"
e2e_key Escape
echo "PASS"
