#!/usr/bin/env bash
# The real program set to a SAPI 5 voice (espeak-ng behind it): it greets through the voice,
# sound is heard, and no warning says the engine failed to open.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
program=$1
# The installation's settings with the SAPI 5 voice chosen.
settings=$(sed 's/^SAPI=.*/SAPI=S/' "$(dirname "$program")/../etc/Quilar.ini")
settings+=$'\n[SERVFALA]\nTIPOSAPI=5\nVOZ=1\n'
e2e_start "$program" <(printf '%s' "$settings")

# The greeting is spoken (the voice's samples reach the sound device).
loud() { [ "$(e2e_sound_level)" -gt 3000 ]; }
e2e_poll 60 loud || e2e_fail "nothing loud was played (level $(e2e_sound_level))"

# Once the program reads a line, the greeting and any warning are on the screen.
e2e_type "ok"
e2e_key ctrl+shift+F9
greeted() {
  printf '%s' "$1" | grep -q '^Bem-vindo ao Zentaflux' && printf '%s' "$1" | grep -q '^ok *'$'\r''$'
}
e2e_wait_clipboard greeted 60 ctrl+c ||
  e2e_fail "no greeting and typed line on the screen; clipboard: $(e2e_clipboard | head -n 5)"
if e2e_clipboard | grep -q 'Aviso'; then
  e2e_fail "a warning is shown: $(e2e_clipboard | grep -a 'Aviso' | tr -d '\r')"
fi
e2e_key Escape
echo "PASS"
