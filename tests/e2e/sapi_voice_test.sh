#!/usr/bin/env bash
# The real program set to a SAPI 5 voice (espeak-ng behind it): it greets (sound is heard), and a
# text read aloud from the line editor is spoken by the voice, not by the family's own.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
program=$1
# The installation's settings with the SAPI 5 voice chosen.
settings=$(sed 's/^SAPI=.*/SAPI=S/' "$(dirname "$program")/../etc/Quilar.ini")
settings+=$'\n[SERVFALA]\nTIPOSAPI=5\nVOZ=1\n'
e2e_start "$program" <(printf '%s' "$settings")

loud() { [ "$(e2e_sound_level)" -gt 3000 ]; }
e2e_poll 60 loud || e2e_fail "nothing loud was played (level $(e2e_sound_level))"

# How much of the energy of the loud sound played after byte $1 lies in the highs, in
# thousandths (the energy of the second difference over the signal's). The family's voice and
# recordings are made at 11025 Hz and hold nothing above 5.5 kHz; the espeak-ng voices speak at
# 22050 Hz (measured: about 2 for the family's voice, 9 for espeak-ng's).
highs_after() {
  tail -c +$(($1 + 1)) "$E2E_DIR/sound.raw" | od -An -v -td2 -w2 | awk '
    function window(   i, loud, e, d) {
      for (i = 0; i < n; i++) if (w[i] > 1000 || w[i] < -1000) loud = 1
      if (loud) for (i = 2; i < n; i++) { e += w[i] * w[i]; d += (w[i] - 2 * w[i-1] + w[i-2]) ^ 2 }
      energy += e; highs += d; n = 0
    }
    { w[n++] = $1; if (n == 2048) window() }
    END { print (energy > 0 ? int(1000 * highs / energy) : 0) }'
}
loud_after() {
  tail -c +$(($1 + 1)) "$E2E_DIR/sound.raw" | od -An -v -td2 -w2 |
    awk '$1 > 3000 || $1 < -3000 { found = 1 } END { exit !found }'
}

# The last second played was silence: the greeting and the question have been said.
quiet() {
  [ "$(tail -c 96000 "$E2E_DIR/sound.raw" | od -An -v -td2 -w2 |
    awk '{ v = $1 < 0 ? -$1 : $1; if (v > max) max = v } END { print max + 0 }')" -lt 500 ]
}

# Typed into the output-folder question's line, then read aloud with Ctrl+F1: by the engine.
e2e_poll 60 quiet || e2e_fail "the greeting did not end"
e2e_type "casa sapato"
e2e_poll 60 quiet || e2e_fail "the typing echo did not end"
start=$(stat -c %s "$E2E_DIR/sound.raw")
start=$((start - start % 2))
e2e_key ctrl+F1
e2e_poll 60 loud_after "$start" || e2e_fail "the field was not read aloud"
sleep 3
highs=$(highs_after "$start")
[ "$highs" -ge 5 ] || e2e_fail "the field was not read by the espeak-ng voice (highs $highs)"
echo "PASS (highs $highs)"
