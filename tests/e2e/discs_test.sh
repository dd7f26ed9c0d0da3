#!/usr/bin/env bash
# The disc menu in the real program against a file standing in for the drive (the setting
# UNIDADE): G, C copies the "disc" into an image in the output folder, whole; G, I burns an ISO
# image onto the drive through zentaflux-burner and xorriso. The user's Quilar.ini holds only
# that setting, its folder written in UTF-8 as an editor saves it: the program starts and speaks
# with the installation's settings, and finds the drive.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
command -v xorriso >/dev/null || { echo "SKIP: xorriso is missing (package xorriso)"; exit 77; }
e2e_setup

out="$E2E_DIR/saida"
drive="$E2E_DIR/Mídia/drive.img"
mkdir -p "$E2E_DIR/Mídia"
image="$E2E_DIR/-imagem.iso"
mkdir -p "$E2E_DIR/arvore/sub"
echo um >"$E2E_DIR/arvore/um.txt"
echo dois >"$E2E_DIR/arvore/sub/dois.txt"
xorriso -outdev "stdio:$drive" -volid TESTE -map "$E2E_DIR/arvore" / -commit >/dev/null 2>&1 ||
  e2e_fail "xorriso could not make the disc"
xorriso -outdev "stdio:$image" -volid IMAGEM -map "$E2E_DIR/arvore/sub" / -commit >/dev/null 2>&1 ||
  e2e_fail "xorriso could not make the image"

# The user's settings: the drive, nothing else.
mkdir -p "$E2E_CONFIG/Quilar"
printf '[ZENTAFLUX]\nUNIDADE=%s\n' "$drive" >"$E2E_CONFIG/Quilar/Quilar.ini"
e2e_launch "$1"
speaks() { [ "$(e2e_sound_level)" -gt 1000 ]; }
e2e_poll 120 speaks || e2e_fail "the program is silent"

e2e_type "$out"
e2e_key Return
e2e_type s
e2e_poll 60 test -d "$out" || e2e_fail "the output folder was not created"

# G, C: the proposed name is the disc's label; the image appears only when it is whole.
e2e_type g
e2e_type c
e2e_key Return
e2e_poll 120 test -f "$out/TESTE.iso" || e2e_fail "no image of the disc"
size=$(stat -c %s "$out/TESTE.iso")
[ "$size" -gt 32768 ] || e2e_fail "the image is too short: $size bytes"
cmp -s -n "$size" "$drive" "$out/TESTE.iso" || e2e_fail "the image differs from the disc"

# I: the image (whose name begins with "-") burned onto the drive.
e2e_type i
e2e_type "$image"
e2e_key Return
e2e_key Return
burned() { cmp -s -n "$(stat -c %s "$image")" "$image" "$drive"; }
e2e_poll 120 burned || e2e_fail "the drive does not hold the image"

# ESC leaves the disc menu; ESC and S end the program.
e2e_key Escape
e2e_key Escape
e2e_type s
e2e_wait_end 60 || e2e_fail "the program did not end after ESC and S"
echo "PASS"
