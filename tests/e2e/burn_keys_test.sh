#!/usr/bin/env bash
# Keys typed while a disc burns are dropped: G, I, an image, ENTER, ENTER, then a key during
# the burn; the result's recording ("Processo de gravação foi concluido.") reaches the sound
# device whole, and the key never reaches the disc menu (no "Opção inválida." before its
# prompt). The burner here is a stand-in that burns until the test lets it end.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
command -v python3 >/dev/null || { echo "SKIP: python3 is missing (package python3)"; exit 77; }
e2e_start "$1"

sounds="$(e2e_recordings "$1")"
drive="$E2E_DIR/drive.img"
image="$E2E_DIR/imagem.iso"
truncate -s 1M "$drive"
printf 'imagem' >"$image"
cat >"$E2E_DIR/burner.sh" <<SCRIPT
#!/bin/sh
[ "\$1" = --eject ] && exit 0
: >"$E2E_DIR/burning"
while [ ! -e "$E2E_DIR/release" ]; do sleep 0.05; done
SCRIPT
chmod +x "$E2E_DIR/burner.sh"
installed="$(dirname "$(realpath "$1")")/../etc/Quilar.ini"
mkdir -p "$E2E_CONFIG/Quilar"
sed "s|^\[ZENTAFLUX\]|[ZENTAFLUX]\nUNIDADE=$drive\nGRAVADOR=$E2E_DIR/burner.sh|" "$installed" \
  >"$E2E_CONFIG/Quilar/Quilar.ini"

e2e_type "$E2E_DIR/saida"
e2e_key Return
e2e_type s
e2e_poll 60 test -d "$E2E_DIR/saida" || e2e_fail "the output folder was not created"
e2e_type g
e2e_type i
e2e_type "$image"
e2e_key Return Return
e2e_poll 120 test -e "$E2E_DIR/burning" || e2e_fail "the burn did not begin"
from=$(e2e_sound_played)
e2e_type x
e2e_key space
# xdotool ends only after the X server has taken its events (its connection closes with a round
# trip), so they are on their way to the program before the burn is let end.
touch "$E2E_DIR/release"

# The disc menu's prompt once more, then where the result and "Opção inválida." were heard.
prompted() { [ "$(e2e_heard_at "$from" "$sounds/ZFQUOP.wav")" != - ]; }
e2e_poll 120 prompted || e2e_fail "the disc menu's prompt was not heard after the burn"
heard=($(e2e_heard_at "$from" "$sounds/ZFID9.wav" "$sounds/ZFOPINV.wav" "$sounds/ZFQUOP.wav"))
result=${heard[0]} invalid=${heard[1]} prompt=${heard[2]}
[ "$result" != - ] || e2e_fail "the result was not heard whole"
[ "$invalid" = - ] || e2e_fail "a key typed during the burn reached the disc menu (at ${invalid}s)"
echo "PASS (the result heard whole at ${result}s after the key, the prompt at ${prompt}s)"
