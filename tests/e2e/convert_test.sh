#!/usr/bin/env bash
# The real program on the real ffmpeg, from a fresh settings folder: the output folder answered,
# then C converts a 5-second stereo WAV to MP3 with the proposed name and options (ffprobe finds
# 44100 Hz, 2 channels, about 128 kbit/s) and the offer to play is answered N; then D converts a
# tree of WAVs into the same folders under the output folder.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
for tool in ffmpeg ffprobe; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (package ffmpeg)"; exit 77; }
done
e2e_start "$1"

out="$E2E_DIR/saida"
wav="$E2E_DIR/tom.wav"
tree="$E2E_DIR/musicas"
make_wav() {
  mkdir -p "$(dirname "$2")"
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:duration=$1" \
    -ac 2 -ar 48000 "$2" || e2e_fail "ffmpeg could not make $2"
}
make_wav 5 "$wav"
make_wav 1 "$tree/a.wav"
make_wav 1 "$tree/rock/b.wav"
make_wav 1 "$tree/rock/velhas/c.wav"

# Waits until the screen holds every text given (extended regular expressions), read through
# the screen review entered from the dialog the program is in, then leaves the review. The
# keys that answer a question are a step (e2e_step): pressed again while the next look finds
# the question still there.
screen_has() {
  local pattern
  for pattern in "${wanted[@]}"; do grep -aqE -- "$pattern" <<<"$1" || return 1; done
}
see() {
  local wanted=("$@")
  e2e_wait_screen screen_has 90 ||
    e2e_fail "not on the screen: $*; screen: $(e2e_clipboard | grep -a -v '^ *'$'\r''$' | head -n 12)"
  e2e_leave_review
}
# The main menu, seen from its pop-up (the arrow opens it), which is left open: the step that
# closes it (ESC) also types the command, so that a dropped ESC shows as the menu still there.
see_menu() {
  e2e_key Down
  see '^Qual sua op' 'C - Converter um arquivo'
}

# The folder question, then "create it?" answered S.
e2e_type "$out"
e2e_key Return
e2e_type s
e2e_poll 60 test -d "$out" || e2e_fail "the output folder was not created"
see_menu

# C: the file, the proposed name, Áudio, MP3, the four proposed options.
e2e_step Escape c
see 'Informe o nome do arquivo a converter'
e2e_type "$wav"
e2e_step Return
see 'Edite o nome do arquivo de sa' '^tom'
e2e_step Return
see 'udio' 'deo'
e2e_step Return
see 'Selecione um formato' '^MP3'
e2e_step Return
see 'Informe a taxa de bits'
# A step whose key is lost, as when a beep drops it (here it is never pressed): the next look
# finds the question still there and presses the key again.
E2E_STEP_KEYS=(Return)
E2E_STEP_FROM=$E2E_SCREEN
see 'Informe a quantidade de canais'
e2e_step Return
see 'Informe a taxa de amostragem'
e2e_step Return
see 'Informe o volume desejado'
e2e_step Return

mp3="$out/tom.mp3"
probe() {
  ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,bit_rate:format=duration \
    -of default=noprint_wrappers=1 "$1" 2>/dev/null
}
whole_mp3() { grep -q '^duration=[45]\.[0-9]' <<<"$(probe "$mp3")"; }
e2e_poll 120 whole_mp3 || e2e_fail "no whole MP3 at $mp3"
info=$(probe "$mp3")
# Here-strings, not printf into grep -q: grep may end at the first line that matches while
# printf still writes (a line at a time), and the broken pipe would fail the pipeline.
grep -qx 'codec_name=mp3' <<<"$info" || e2e_fail "not an MP3: $info"
grep -qx 'sample_rate=44100' <<<"$info" || e2e_fail "not 44100 Hz: $info"
grep -qx 'channels=2' <<<"$info" || e2e_fail "not 2 channels: $info"
rate=$(sed -n 's/^bit_rate=//p' <<<"$info")
[ "$rate" -ge 120000 ] && [ "$rate" -le 136000 ] || e2e_fail "not about 128 kbit/s: $rate"

# "Deseja reproduzir o arquivo?": N, until the menu is back (a key typed while the converter
# was still finishing is only answered with a please-wait).
back_at_menu() {
  e2e_type n
  sleep 2
  e2e_key Down ctrl+shift+F9
  sleep 1
  e2e_key ctrl+c
  sleep 1
  local screen
  screen=$(e2e_clipboard)
  if grep -aq 'C - Converter um arquivo' <<<"$screen"; then
    E2E_SCREEN=$screen
    return 0
  fi
  e2e_key Escape Escape
  return 1
}
e2e_poll 120 back_at_menu || e2e_fail "the menu did not come back after N"
e2e_leave_review

# D: the folder, Áudio and WAV as the source, Áudio and MP3 as the target, the proposed options
# and the folder's name.
e2e_step Escape d
see 'Informe o nome do diret'
e2e_type "$tree"
e2e_step Return
see 'udio' 'deo'
e2e_step Return
see 'Selecione um formato'
e2e_step Down Return
see 'udio' 'deo'
e2e_step Return
see 'Selecione um formato'
e2e_step Return
for question in 'taxa de bits' 'quantidade de canais' 'taxa de amostragem' 'volume desejado'; do
  see "$question"
  e2e_step Return
done
see 'Edite o nome do diret' '^musicas'
e2e_step Return
mirror="$out$tree"
all_converted() {
  for f in a rock/b rock/velhas/c; do
    grep -qx 'codec_name=mp3' <<<"$(probe "$mirror/$f.mp3")" || return 1
  done
}
e2e_poll 120 all_converted || e2e_fail "the tree was not mirrored under $out: $(find "$out" -type f)"
see_menu
echo "PASS"
