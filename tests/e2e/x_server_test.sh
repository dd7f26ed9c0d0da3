#!/usr/bin/env bash
# The harness's X server outlives its clients. Each xdotool call connects and leaves; a server
# that resets when its last client leaves drops everything set on it, and a program connecting
# during a reset finds no display. A name set on the root window by one call must still be
# there for the next.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_setup

root=$(xdotool search --maxdepth 0 --name '' | head -n 1)
[ -n "$root" ] || e2e_fail "no root window on $DISPLAY"
xdotool set_window --name zf-kept "$root"
name=$(xdotool getwindowname "$root" 2>/dev/null || true)
[ "$name" = zf-kept ] || e2e_fail "the X server reset when its last client left (root name: '$name')"
echo PASS
