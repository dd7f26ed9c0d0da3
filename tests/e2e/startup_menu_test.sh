#!/usr/bin/env bash
# The real program from a fresh settings folder: the output-folder question is answered and the
# folder created, the main menu is reached, I describes an MP3 that ffmpeg tagged, ESC and S end
# the program (status 0) with its configuration saved, a second start goes straight to the menu,
# and Alt+F4 there ends it with status 0 as well.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
command -v ffmpeg >/dev/null || { echo "SKIP: ffmpeg is missing (package ffmpeg)"; exit 77; }
e2e_start "$1"

config="$E2E_DIR/config/Quilar/zentaflux.cfg"
out="$E2E_DIR/saida"
mp3="$E2E_DIR/faixa.mp3"
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i sine=frequency=440:duration=1 \
  -metadata title="Teste do Zentaflux" -metadata artist="Equipe" -write_id3v1 1 "$mp3" ||
  e2e_fail "ffmpeg could not make the MP3"

# The folder question, then "create it?" answered S.
e2e_type "$out"
e2e_key Return
e2e_type s
e2e_poll 60 test -d "$out" || e2e_fail "the output folder was not created"
e2e_poll 60 test -s "$config" || e2e_fail "no configuration was saved"

# The menu shows in the screen review, entered from the menu's pop-up (the arrow opens it).
menu_shown() {
  grep -q '^Qual sua op' <<<"$1" &&
    grep -q 'C - Converter um arquivo' <<<"$1"
}
see_menu() {
  e2e_key Down
  e2e_wait_screen menu_shown 90 || e2e_fail "no main menu; clipboard: $(e2e_clipboard | head -n 5)"
  e2e_leave_review
  e2e_key Escape  # the pop-up
}
see_menu

# I: the MP3's tag is read and said (the screen is cleared for the menu as soon as it has been
# said; tests/app checks the lines themselves on a file ffmpeg tagged), and the menu comes back.
e2e_type i
e2e_type "$mp3"
e2e_key Return
see_menu

# ESC, then S: the program ends, as the user chose (status 0), its configuration in place (the
# folder after its length).
e2e_key Escape
e2e_type s
e2e_wait_end 60 || e2e_fail "the program did not end after ESC and S"
e2e_expect_status 0 "ESC and S"
[ "$(stat -c %s "$config")" = 262 ] || e2e_fail "the configuration is not 262 bytes"
[ "$(dd if="$config" bs=1 skip=7 count=${#out} 2>/dev/null)" = "$out" ] ||
  e2e_fail "the configuration does not hold $out"

# A second start goes straight to the menu; Alt+F4 closes the window there.
e2e_launch "$1"
see_menu
# Pressed only: the window is gone before a release could reach it.
e2e_xdo keydown alt+F4
e2e_wait_end 60 || e2e_fail "the program did not end on Alt+F4"
e2e_expect_status 0 "Alt+F4"
echo "PASS"
