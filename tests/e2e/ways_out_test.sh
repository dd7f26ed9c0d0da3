#!/usr/bin/env bash
# Every way out of a job in the real program stops what the program started, waits for it, then
# removes what it was making, and ends with a status that says which way it was (0 only for the
# user's close; 128+N for signal N; 1 for a display lost): SIGTERM during a conversion (the
# converter gone, nothing left in the output folder), the window destroyed by another program
# during a conversion, the window closed by the user during a conversion, SIGHUP during a disc
# copy (no temporary image, the older image of the name byte-identical), SIGTERM and the window
# destroyed during a compilation's burn (the burner's tool stopped while the staging folder was
# still there, then the staging folder gone), and the X server ending during a conversion; then
# the ways out nobody chose: killed outright mid-conversion, a terminal's Ctrl+C mid-conversion
# and mid-burn, killed outright mid-burn (the staging folder left, removed by the next start);
# and, with a stand-in converter, SIGUSR1 and SIGALRM (which take SIGTERM's way out) and SIGPIPE
# (which ends nothing: the conversion is cancelled as usual, then the window closed).
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
command -v ffmpeg >/dev/null || { echo "SKIP: ffmpeg is missing (package ffmpeg)"; exit 77; }
e2e_start "$1"

out="$E2E_DIR/saida"
wav="$E2E_DIR/longo.wav"
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:duration=600" \
  -ac 1 -ar 22050 "$wav" || e2e_fail "ffmpeg could not make $wav"

# The user's settings: the installation's, with the drive (a file standing in for one) named.
settings() {
  local installed
  installed="$(dirname "$(realpath "$1")")/../etc/Quilar.ini"
  mkdir -p "$E2E_CONFIG/Quilar"
  sed "s|^\[ZENTAFLUX\]|[ZENTAFLUX]\nUNIDADE=$2|" "$installed" >"$E2E_CONFIG/Quilar/Quilar.ini"
}

# The program's converter, once it runs (a child of the program).
converter=""
converting() {
  converter=$(pgrep -P "$E2E_PID" -x ffmpeg | head -n 1)
  [ -n "$converter" ]
}
# C on the long WAV, to MP3 with the proposed name and options (typed ahead: the questions take
# their keys in turn).
convert() {
  e2e_type c
  e2e_type "$wav"
  e2e_key Return Return Return Return Return Return Return Return
  e2e_poll 120 converting || e2e_fail "no converter was started"
}
gone() { ! kill -0 "$1" 2>/dev/null; }
nothing_left_in() {
  [ -z "$(ls -A "$1")" ] || e2e_fail "left in $1: $(ls -A "$1")"
}

# The output folder, answered and created.
e2e_type "$out"
e2e_key Return
e2e_type s
e2e_poll 60 test -d "$out" || e2e_fail "the output folder was not created"

# SIGTERM mid-conversion.
convert
kill -TERM "$E2E_PID"
e2e_wait_end 60 || e2e_fail "the program did not end on SIGTERM"
gone "$converter" || e2e_fail "the converter $converter outlived the program"
nothing_left_in "$out"
e2e_expect_status 143 "SIGTERM mid-conversion"

# The window destroyed by another program mid-conversion (XDestroyWindow, as a session tool or
# a window manager that crashed may do): the way out of a lost display.
e2e_launch "$1"
convert
xdotool windowclose "$E2E_WINDOW"
e2e_wait_end 60 || e2e_fail "the program did not end when its window was destroyed"
gone "$converter" || e2e_fail "the converter $converter outlived the program"
nothing_left_in "$out"
e2e_expect_status 1 "its window destroyed mid-conversion"

# The window closed by the user mid-conversion (the close box's WM_DELETE_WINDOW).
e2e_launch "$1"
convert
e2e_close_window
e2e_wait_end 60 || e2e_fail "the program did not end when its window was closed"
gone "$converter" || e2e_fail "the converter $converter outlived the program"
nothing_left_in "$out"
e2e_expect_status 0 "its window closed mid-conversion"

# SIGHUP mid-copy (held at "Deseja cancelar a cópia?" by the ESC typed with the name): the
# temporary image goes, the older image of the name stays as it was.
drive="$E2E_DIR/drive.img"
truncate -s 256M "$drive"
settings "$1" "$drive"
printf 'an older image' >"$out/copia.iso"
e2e_launch "$1"
e2e_type g
e2e_type c
e2e_key ctrl+y
e2e_type copia
e2e_key Return Escape
copying() { compgen -G "$out/copia.iso.*" >/dev/null; }
e2e_poll 120 copying || e2e_fail "no image was being written: $(ls -A "$out")"
kill -HUP "$E2E_PID"
e2e_wait_end 60 || e2e_fail "the program did not end on SIGHUP"
[ "$(ls -A "$out")" = copia.iso ] || e2e_fail "left in $out: $(ls -A "$out")"
[ "$(cat "$out/copia.iso")" = "an older image" ] || e2e_fail "the older image was changed"
rm "$out/copia.iso"
e2e_expect_status 129 "SIGHUP mid-copy"

# SIGTERM mid-burn of a compilation, through the real burner, whose xorriso here burns until it
# is stopped and notes then whether the staging folder it reads is still there.
mkdir -p "$E2E_DIR/bin" "$E2E_DIR/tmp"
cat >"$E2E_DIR/bin/xorriso" <<SCRIPT
#!/bin/sh
prev=
for a; do [ "\$prev" = -map ] && map=\$a; prev=\$a; done
trap 'if [ -d "\$map" ]; then echo present; else echo gone; fi >"$E2E_DIR/at-term"; exit 143' TERM
echo "\$\$ \$PPID" >"$E2E_DIR/burning"
i=0
while [ \$i -lt 1200 ]; do sleep 0.05; i=\$((i + 1)); done
SCRIPT
chmod +x "$E2E_DIR/bin/xorriso"
cd_drive="$E2E_DIR/cd.img"
truncate -s 1M "$cd_drive"
settings "$1" "$cd_drive"
echo dados >"$E2E_DIR/dados.txt"
# A compilation of one file, its burn begun (the tool and the burner noted).
tool=""
burner=""
burn() {
  rm -f "$E2E_DIR/burning" "$E2E_DIR/at-term"
  PATH="$E2E_DIR/bin:$PATH" TMPDIR="$E2E_DIR/tmp" e2e_launch "$1"
  e2e_type g
  e2e_type d
  e2e_type TESTE
  e2e_key Return
  e2e_type a
  e2e_type "$E2E_DIR/dados.txt"
  e2e_key Return Escape
  e2e_type sd
  e2e_key Return Return
  e2e_poll 120 test -s "$E2E_DIR/burning" || e2e_fail "the burn did not begin"
  read -r tool burner <"$E2E_DIR/burning"
  [ -n "$(ls -A "$E2E_DIR/tmp")" ] || e2e_fail "no staging folder while burning"
}
burn_stopped_in_order() {
  [ "$(cat "$E2E_DIR/at-term" 2>/dev/null)" = present ] ||
    e2e_fail "the burner's tool was not stopped before the staging folder went"
  gone "$tool" || e2e_fail "the burner's tool $tool outlived the program"
  gone "$burner" || e2e_fail "the burner $burner outlived the program"
  nothing_left_in "$E2E_DIR/tmp"
}
burn "$1"
kill -TERM "$E2E_PID"
e2e_wait_end 60 || e2e_fail "the program did not end on SIGTERM during the burn"
burn_stopped_in_order
e2e_expect_status 143 "SIGTERM mid-burn"

# The window destroyed by another program mid-burn.
burn "$1"
xdotool windowclose "$E2E_WINDOW"
e2e_wait_end 60 || e2e_fail "the program did not end when its window was destroyed during the burn"
burn_stopped_in_order
e2e_expect_status 1 "its window destroyed mid-burn"

# The X server ends mid-conversion.
e2e_launch "$1"
convert
kill "$E2E_XPID"
e2e_wait_end 60 || e2e_fail "the program did not end with its X server"
gone "$converter" || e2e_fail "the converter $converter outlived the program"
nothing_left_in "$out"
e2e_expect_status 1 "its X server ended mid-conversion"
# A fresh X server for whatever follows.
e2e_start_x

# ---- Ways out through signals nobody chose: the program killed outright mid-conversion, and a
# terminal's Ctrl+C (SIGINT to the program's whole process group) mid-conversion and mid-burn.
# The converter is a stand-in that works until it is stopped, then notes by which signal and
# whether the output it writes was still there (the burn's xorriso above does the same for the
# staging folder): the program's children hear only the program (and the burner), never the
# terminal.
mkdir -p "$E2E_DIR/stand-ins"
cat >"$E2E_DIR/stand-ins/ffmpeg" <<SCRIPT
#!/bin/sh
for a; do work=\$a; done
stop() {
  if [ -e "\$work" ]; then echo "\$1 present"; else echo "\$1 gone"; fi >"$E2E_DIR/ffmpeg.stopped"
  exit 143
}
trap 'stop TERM' TERM
trap 'stop INT' INT
trap 'stop HUP' HUP
i=0
while [ \$i -lt 2400 ]; do sleep 0.05; i=\$((i + 1)); done
SCRIPT
chmod +x "$E2E_DIR/stand-ins/ffmpeg"
# The stand-in converter, and the stand-in drive of the burn above.
settings "$1" "$cd_drive"
sed -i "s|^FFMPEG=.*|FFMPEG=$E2E_DIR/stand-ins/ffmpeg|" "$E2E_CONFIG/Quilar/Quilar.ini"
noted() { cat "$E2E_DIR/ffmpeg.stopped" 2>/dev/null || echo "not stopped"; }
# A process that has ended, even if nobody has collected it yet.
ended() { gone "$1" || [ "$(ps -o stat= -p "$1" | cut -c 1)" = Z ]; }
# The last second played was quiet: whatever the program was saying has been said.
quiet() {
  [ "$(tail -c 96000 "$E2E_DIR/sound.raw" | od -An -v -td2 -w2 |
    awk '{ v = $1 < 0 ? -$1 : $1; if (v > max) max = v } END { print max + 0 }')" -lt 500 ]
}
# Nothing was said (or played) after byte $1 of the sound.
silent_since() {
  tail -c +$(($1 + 1)) "$E2E_DIR/sound.raw" | od -An -v -td2 -w2 |
    awk '$1 > 3000 || $1 < -3000 { loud = 1 } END { exit loud }'
}

# Killed outright: the converter is stopped by the death of its parent, not left to finish.
e2e_launch "$1"
convert
killed_at=$(date +%s%N)
kill -KILL "$E2E_PID"
status=0
wait "$E2E_PID" 2>/dev/null || status=$?
[ "$status" = 137 ] || e2e_fail "the killed program ended with status $status"
e2e_poll 60 ended "$converter" || e2e_fail "the converter $converter outlived the killed program"
echo "the converter ended $((($(date +%s%N) - killed_at) / 1000000)) ms after the program was killed"
[ "$(noted)" = "TERM present" ] || e2e_fail "the converter noted: $(noted)"
# A killed program cleans nothing: the hidden temporary it was writing is removed when the same
# output is made again.
rm -f "$out"/.longo.zf-*.mp3
nothing_left_in "$out"
rm "$E2E_DIR/ffmpeg.stopped"

# A terminal's Ctrl+C mid-conversion: the program alone hears it and ends as on its own SIGINT,
# stopping the converter while its output is still there, then removing it; nothing is said
# (no "Erro na conversão" from a converter stopped behind its back).
E2E_OWN_GROUP=1 e2e_launch "$1"
convert
e2e_poll 60 quiet || e2e_fail "the program did not fall quiet while converting"
from=$(e2e_sound_played)
kill -INT -- -"$E2E_PID"
e2e_wait_end 60 || e2e_fail "the program did not end on the terminal's SIGINT"
silent_since "$from" || e2e_fail "something was said after the terminal's SIGINT"
gone "$converter" || e2e_fail "the converter $converter outlived the program"
[ "$(noted)" = "TERM present" ] || e2e_fail "the converter noted: $(noted)"
nothing_left_in "$out"
e2e_expect_status 130 "the terminal's SIGINT mid-conversion"

# A terminal's Ctrl+C mid-burn: the burner stops its tool in order (the staging folder still
# there), then the staging folder goes.
E2E_OWN_GROUP=1 burn "$1"
kill -INT -- -"$E2E_PID"
e2e_wait_end 60 || e2e_fail "the program did not end on the terminal's SIGINT during the burn"
burn_stopped_in_order
e2e_expect_status 130 "the terminal's SIGINT mid-burn"

# Killed outright mid-burn: the program cleans nothing, but the burner, told to end by its death,
# stops its tool while the staging folder is still there; the next start removes that folder,
# and never the user's own folder of a like name.
burn "$1"
mkdir "$E2E_DIR/tmp/zfAbc123"
kill -KILL "$E2E_PID"
status=0
wait "$E2E_PID" 2>/dev/null || status=$?
[ "$status" = 137 ] || e2e_fail "the killed program ended with status $status"
e2e_poll 60 ended "$burner" || e2e_fail "the burner $burner outlived the killed program"
[ "$(cat "$E2E_DIR/at-term" 2>/dev/null)" = present ] ||
  e2e_fail "the burner's tool was not stopped before the staging folder went"
gone "$tool" || e2e_fail "the burner's tool $tool outlived the burner"
staging_left() { [ -n "$(ls -A "$E2E_DIR/tmp" | grep -vx zfAbc123)" ]; }
no_staging_left() { ! staging_left; }
staging_left || e2e_fail "the killed program's staging folder was not there to be removed"
TMPDIR="$E2E_DIR/tmp" e2e_launch "$1"
e2e_poll 120 no_staging_left ||
  e2e_fail "the next start left the staging folder: $(ls -A "$E2E_DIR/tmp")"
kill -TERM "$E2E_PID"
e2e_wait_end 60 || e2e_fail "the program did not end on SIGTERM after its start"
[ "$(ls -A "$E2E_DIR/tmp")" = zfAbc123 ] || e2e_fail "left in $E2E_DIR/tmp: $(ls -A "$E2E_DIR/tmp")"
rmdir "$E2E_DIR/tmp/zfAbc123"

# ---- Signals whose default would have ended the program at once, mid-conversion, with an older
# file of the output's name in the output folder, which stays as it was.
printf 'an older mp3' >"$out/longo.mp3"
older_md5=$(md5sum <"$out/longo.mp3")
only_the_older_file() {
  [ "$(ls -A "$out")" = longo.mp3 ] || e2e_fail "left in $out: $(ls -A "$out")"
  [ "$(md5sum <"$out/longo.mp3")" = "$older_md5" ] || e2e_fail "the older longo.mp3 was changed"
}

# SIGUSR1 and SIGALRM take SIGTERM's way out: the converter stopped while its output is still
# there, then the temporary removed, and the status 128+N.
for row in "USR1 138" "ALRM 142"; do
  read -r sig status <<<"$row"
  rm -f "$E2E_DIR/ffmpeg.stopped"
  e2e_launch "$1"
  convert
  kill -"$sig" "$E2E_PID"
  e2e_wait_end 60 || e2e_fail "the program did not end on SIG$sig"
  gone "$converter" || e2e_fail "the converter $converter outlived the program"
  [ "$(noted)" = "TERM present" ] || e2e_fail "the converter noted after SIG$sig: $(noted)"
  only_the_older_file
  e2e_expect_status "$status" "SIG$sig mid-conversion"
done

# SIGPIPE (what a write to a standard error nobody reads any more would bring) ends nothing: the
# conversion goes on until the user cancels it as usual (ESC, then S), which stops the converter
# and removes its temporary; then the user closes the window.
rm -f "$E2E_DIR/ffmpeg.stopped"
e2e_launch "$1"
convert
kill -PIPE "$E2E_PID"
e2e_key Escape
e2e_type s
e2e_poll 60 test -s "$E2E_DIR/ffmpeg.stopped" || e2e_fail "the conversion was not cancelled"
[ "$(noted)" = "TERM present" ] || e2e_fail "the converter noted after the cancel: $(noted)"
e2e_poll 60 ended "$converter" || e2e_fail "the cancelled converter $converter did not end"
no_temporary() { [ "$(ls -A "$out")" = longo.mp3 ]; }
e2e_poll 60 no_temporary || e2e_fail "the cancelled conversion's temporary stayed: $(ls -A "$out")"
only_the_older_file
e2e_ended && e2e_fail "the program ended after SIGPIPE"
e2e_close_window
e2e_wait_end 60 || e2e_fail "the program did not end when its window was closed after SIGPIPE"
only_the_older_file
e2e_expect_status 0 "SIGPIPE mid-conversion, the conversion cancelled and the window closed"

echo "PASS"
