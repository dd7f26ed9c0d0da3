#!/usr/bin/env bash
# The real program started with DISPLAY naming a display nobody serves: it cannot show its
# window, so no key could ever reach it. It says why on standard error and aloud, and ends with
# a status that says it failed, instead of talking for ever.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_setup

# A display number that no server holds: no socket, no lock file.
number=4000
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
  number=$((number + 1))
done
export DISPLAY=":$number"
started=$SECONDS
e2e_spawn "$1"
# Generous, for the sanitizer build on a busy machine; the program ends in seconds.
e2e_wait_end 180 || e2e_fail "the program still runs without a display"
e2e_expect_status 1 "finding no display"
grep -q "no display answers at DISPLAY=:$number" "$E2E_DIR/program.log" ||
  e2e_fail "the reason was not written"
[ "$(e2e_sound_level)" -gt 3000 ] || e2e_fail "nothing was said (level $(e2e_sound_level))"
echo "PASS (ended in $((SECONDS - started)) s with status $E2E_STATUS)"
