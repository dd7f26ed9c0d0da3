# The end-to-end harness: runs the real program under a private X server and talks to it as a
# user would. Sourced by each tests/e2e/*_test.sh; see tests/e2e/README.md.
#
#   e2e_start PROGRAM [SETTINGS]
#                           a fresh X server, home and settings folder (SETTINGS, a file, as
#                           the user's Quilar.ini when given); the program started there and its
#                           window found (E2E_DIR, E2E_PID, E2E_WINDOW)
#                           (E2E_CONFIG, the settings home: "config", or E2E_CONFIG_NAME)
#   e2e_setup               e2e_start without the program (files may go in first)
#   e2e_launch PROGRAM      the program started (again) in the same server and folders
#   e2e_spawn PROGRAM       the program started there in the background (E2E_PID), its window
#                           not looked for; leading a process group of its own when
#                           E2E_OWN_GROUP is set (for e2e_launch and e2e_start too)
#   e2e_wait_end SECONDS    waits until the program has ended (its exit status then in
#                           E2E_STATUS); false after SECONDS
#   e2e_expect_status STATUS WHAT
#                           the ended program's exit status is STATUS, else fails saying which
#                           it was after WHAT
#   e2e_close_window        asks the program's window to close as a window manager's close box
#                           does (WM_DELETE_WINDOW)
#   e2e_type TEXT           types the text into the program's window
#   e2e_key KEY...          presses keys (xdotool names: Return, Home, shift+Right, ctrl+c)
#   e2e_clipboard           prints the clipboard's text in Windows-1252, one byte a character
#                           as the program holds it (empty when nobody holds a text)
#   e2e_wait_clipboard CMP TIMEOUT [STEP...]
#                           waits until `CMP` (a function given the clipboard as $1) succeeds,
#                           repeating the keys STEP every few seconds meanwhile; fails after
#                           TIMEOUT seconds
#   e2e_wait_screen CMP TIMEOUT
#                           enters the screen review (Ctrl+Shift+F9) from the dialog the program
#                           is in and copies the screen (Ctrl+C) until `CMP` holds for the copy;
#                           the review is left open; fails after TIMEOUT seconds. While the copy
#                           still shows the screen the last e2e_step left, that step is repeated
#   e2e_leave_review        ESC, and waits until the review's closing beeps have played (keys
#                           typed before would be dropped); the clipboard emptied
#   e2e_step KEY...         presses keys that move the program on from the screen that
#                           e2e_wait_screen saw last (the next e2e_wait_screen checks it did;
#                           not after e2e_type, whose screen nobody saw)
#   e2e_sound_level         prints the loudest sample (0..32768) of the sound played so far
#   e2e_sound_played        prints how many bytes of sound have been played so far (a place in it)
#   e2e_recordings PROGRAM  prints the folder of the program's message recordings
#   e2e_heard_at FROM RECORDING...
#                           for each recording (a .wav), the second after byte FROM of the sound
#                           at which it was heard whole, or "-"
#   e2e_fail MESSAGE        reports, shows the program's log and ends the test with failure
# Everything started is ended by its process id when the test ends, however it ends.
set -euo pipefail

E2E_SKIP=77  # the code CTest reads as "skipped"

e2e_need() {
  local tool package missing=""
  for tool in Xvfb:xvfb xdotool:xdotool xclip:xclip; do
    command -v "${tool%%:*}" >/dev/null || missing="$missing ${tool#*:}"
  done
  if [ -n "$missing" ]; then
    echo "SKIP: missing packages:$missing (scripts/test installs them: scripts/packages-test.txt)"
    exit "$E2E_SKIP"
  fi
}

e2e_stop_processes() {
  local pid
  for pid in ${E2E_PID:-} ${E2E_XPID:-}; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in ${E2E_PID:-} ${E2E_XPID:-}; do
    # Ended by its id; a program that ignores the request is killed after 10 s.
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
}

e2e_stop() {
  e2e_stop_processes
  if [ -n "${E2E_DIR:-}" ] && [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_DIR"; fi
}

# What the test sees of a program that still runs: its windows, its display, where it stands.
e2e_describe_program() {
  echo "the program still runs; its shown windows: $(e2e_shown_windows | tr '\n' ' ')"
  echo "all its windows: $(xdotool search --pid "$E2E_PID" 2>/dev/null | tr '\n' ' ')"
  echo "the test's display $DISPLAY, the program's:" \
    "$(tr '\0' '\n' <"/proc/$E2E_PID/environ" 2>/dev/null | grep '^DISPLAY=')," \
    "the server answers: $(xdotool getdisplaygeometry 2>&1 | head -n 1)"
  # Where it stands, so that a program stuck in its start can be told from a slow one.
  if command -v gdb >/dev/null; then
    timeout 60 gdb -p "$E2E_PID" -batch -ex 'thread apply all bt 12' 2>/dev/null |
      grep -E '^(Thread|#)' | head -n 80
  fi
}

e2e_fail() {
  echo "FAIL: $*"
  if [ -n "${E2E_PID:-}" ]; then
    if kill -0 "$E2E_PID" 2>/dev/null; then
      e2e_describe_program
    else
      e2e_collect_status
      echo "the program has ended, exit status $E2E_STATUS"
    fi
  fi
  if [ -n "${E2E_DIR:-}" ] && [ -f "$E2E_DIR/program.log" ]; then
    echo "--- program log"
    tail -n 20 "$E2E_DIR/program.log"
  fi
  exit 1
}

# Polls `command...` every 0.2 s until it succeeds; false after `seconds`.
e2e_poll() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

e2e_start() {
  local program=$1 settings=${2:-}
  [ -x "$program" ] || e2e_fail "no program at $program"
  e2e_setup
  if [ -n "$settings" ]; then
    mkdir -p "$E2E_CONFIG/Quilar"
    cp "$settings" "$E2E_CONFIG/Quilar/Quilar.ini"
  fi
  e2e_launch "$program"
}

# The folders and the X server of e2e_start, without the program: a test may put files in the
# settings home (E2E_CONFIG) before it starts the program with e2e_launch.
e2e_setup() {
  e2e_need
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zf-e2e.XXXXXX")
  trap e2e_stop EXIT
  # The settings home; a test may name it (E2E_CONFIG_NAME) to try a folder of any name.
  E2E_CONFIG="$E2E_DIR/${E2E_CONFIG_NAME:-config}"
  mkdir -p "$E2E_DIR/home" "$E2E_CONFIG" "$E2E_DIR/run"
  e2e_start_x
}

# A private X server: it picks a free display itself and writes its number when it is ready.
# It must not reset when its last client leaves (as it does by default): every xdotool call
# is a client that comes and goes, and a program connecting during a reset finds no display.
e2e_start_x() {
  : >"$E2E_DIR/display"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$E2E_DIR/display" \
    >>"$E2E_DIR/xvfb.log" 2>&1 &
  E2E_XPID=$!
  e2e_poll 120 grep -q '^[0-9]' "$E2E_DIR/display" || e2e_fail "Xvfb gave no display"
  export DISPLAY=":$(head -n 1 "$E2E_DIR/display")"
}

# With E2E_OWN_GROUP set, the program leads a process group of its own (in a session of its
# own, through setsid, which keeps its id), as a shell on a terminal starts a command: a test
# can then signal the whole group (kill -INT -- -$E2E_PID) as the terminal's Ctrl+C does.
e2e_spawn() {
  local program=$1 leader=()
  [ -z "${E2E_OWN_GROUP:-}" ] || leader=(setsid)
  (
    cd "$E2E_DIR/home"
    # A session's runtime folder of its own: libespeak-ng's audio output looks for a sound
    # server, and without one it would leave its folder in TMPDIR.
    HOME="$E2E_DIR/home" XDG_CONFIG_HOME="$E2E_CONFIG" XDG_RUNTIME_DIR="$E2E_DIR/run" \
      SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_DIR/sound.raw" ASAN_OPTIONS=detect_leaks=0 \
      exec "${leader[@]}" "$program"
  ) >>"$E2E_DIR/program.log" 2>&1 &
  E2E_PID=$!
}

# A program that finds no display ends at once and says why (its log shows it), so the long
# wait here is only for a slow start: the sanitizer build on a busy machine has taken a minute.
e2e_launch() {
  e2e_find_window() {
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended at start"
    # Only a shown window counts: the program may make and drop a hidden one before it.
    E2E_WINDOW=$(e2e_shown_windows | head -n 1)
    [ -n "$E2E_WINDOW" ]
  }
  e2e_spawn "$1"
  E2E_WINDOW=""
  e2e_poll 120 e2e_find_window || e2e_fail "no window of the program in 120 s"
  # No window manager runs: give the window the keyboard focus directly.
  xdotool windowfocus --sync "$E2E_WINDOW" >/dev/null 2>&1 || true
}

# Waits until the program has ended by itself; false after `seconds`.
e2e_wait_end() {
  local seconds=$1
  e2e_poll "$seconds" e2e_ended || return 1
  e2e_collect_status
}
e2e_ended() { ! kill -0 "$E2E_PID" 2>/dev/null; }

# The shell keeps an ended child's status for one `wait` only: it is taken once, and kept with
# the process id it belongs to.
e2e_collect_status() {
  [ "${E2E_STATUS_OF:-}" = "$E2E_PID" ] && return 0
  E2E_STATUS=0
  wait "$E2E_PID" 2>/dev/null || E2E_STATUS=$?
  E2E_STATUS_OF=$E2E_PID
}

e2e_expect_status() {
  e2e_collect_status
  [ "$E2E_STATUS" = "$1" ] || e2e_fail "the program ended with status $E2E_STATUS after $2, not $1"
}

# WM_DELETE_WINDOW sent to the window as a window manager sends it (no window manager runs, and
# xdotool has no such command): through libX11, which the program's SDL uses as well.
e2e_close_window() {
  python3 - "$E2E_WINDOW" <<'PY' || e2e_fail "WM_DELETE_WINDOW could not be sent"
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]
class Event(ctypes.Union):  # XEvent: 24 longs
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.POINTER(Event)]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.l[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
sent = x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XSync(display, 0)
x.XCloseDisplay(display)
sys.exit(0 if sent else 1)
PY
}

e2e_shown_windows() { xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null || true; }

# Runs `xdotool ACTION --window <the program's window> ARGS...`. When xdotool fails, says why
# instead of leaving a bare X error: the program ended (its log shows how), or the window typed
# at is gone while the program runs (a window dropped and made anew loses whoever held it, a
# screen reader as much as this test), or xdotool itself failed.
e2e_xdo() {
  local action=$1 error
  shift
  if error=$(xdotool "$action" --window "$E2E_WINDOW" "$@" 2>&1 >/dev/null); then return 0; fi
  error=$(grep -m 1 'X Error' <<<"$error" || head -n 1 <<<"$error")
  kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended (xdotool $action: $error)"
  if ! e2e_shown_windows | grep -qx "$E2E_WINDOW"; then
    e2e_fail "the program's window $E2E_WINDOW is gone while it runs (xdotool $action: $error)"
  fi
  e2e_fail "xdotool $action $* failed: $error"
}

# Typing changes the screen unseen: a step right after it has no screen to be checked against.
e2e_type() {
  E2E_SCREEN=""
  e2e_xdo type --delay 60 -- "$1"
}

e2e_key() { e2e_xdo key --delay 100 "$@"; }

# SDL's disk driver writes 16-bit signed samples.
e2e_sound_level() {
  [ -s "$E2E_DIR/sound.raw" ] || { echo 0; return; }
  od -An -v -td2 -w2 "$E2E_DIR/sound.raw" |
    awk '{ v = $1 < 0 ? -$1 : $1; if (v > max) max = v } END { print max + 0 }'
}

e2e_sound_played() { stat -c %s "$E2E_DIR/sound.raw" 2>/dev/null || echo 0; }

e2e_recordings() { echo "$(dirname "$(realpath "$1")")/../share/zentaflux/som"; }

# The 5 ms energy envelope of each recording against that of the sound (SDL's disk driver: 16-bit
# mono at 48000 Hz): heard whole where the two agree closely over the whole recording, whatever
# the volume and the rate conversion.
e2e_heard_at() {
  python3 - "$E2E_DIR/sound.raw" "$@" <<'PY'
import math, struct, sys, wave
HOP = 0.005
def envelope(samples, rate):
    per = rate * HOP
    return [math.sqrt(sum(x * x for x in samples[int(i * per):int((i + 1) * per)]) / max(1, int(per)))
            for i in range(int(len(samples) / per))]
with open(sys.argv[1], "rb") as f:
    f.seek(int(sys.argv[2]) // 2 * 2)
    raw = f.read()
sound = envelope(struct.unpack("<%dh" % (len(raw) // 2), raw[:len(raw) // 2 * 2]), 48000)
for path in sys.argv[3:]:
    w = wave.open(path)
    data = w.readframes(w.getnframes())
    rec = envelope([b - 128 for b in data] if w.getsampwidth() == 1 else
                   struct.unpack("<%dh" % (len(data) // 2), data), w.getframerate())
    norm = math.sqrt(sum(x * x for x in rec))
    found = "-"
    for k in range(len(sound) - len(rec) + 1):
        part = sound[k:k + len(rec)]
        p = math.sqrt(sum(x * x for x in part))
        if p > 0 and sum(a * b for a, b in zip(rec, part)) / (norm * p) > 0.97:
            found = "%.2f" % (k * HOP)
            break
    print(found)
PY
}

e2e_clipboard() {
  timeout 10 xclip -o -selection clipboard 2>/dev/null | iconv -f UTF-8 -t CP1252 2>/dev/null ||
    true
}

e2e_wait_clipboard() {
  local check=$1 seconds=$2
  shift 2
  local deadline=$((SECONDS + seconds)) next_step=0
  while :; do
    if [ $# -gt 0 ] && [ "$SECONDS" -ge "$next_step" ]; then
      e2e_key "$@"
      next_step=$((SECONDS + 3))
    fi
    "$check" "$(e2e_clipboard)" && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended"
    sleep 0.3
  done
}

# A beep drops the keys typed ahead of it, and the review starts with one, so Ctrl+C is pressed
# again until the copy arrives. The review key itself is pressed again every third try: the
# program may still have been busy with the key before it and beeped it away; inside the review
# it only beeps. Keys are taken in order, so a copy (one made after the clipboard was emptied)
# that still shows the screen the last step left, seen twice, means the step was dropped: the
# review is left and the step pressed again.
e2e_wait_screen() {
  local check=$1 seconds=$2
  local deadline=$((SECONDS + seconds)) tries=0 next_try copy stayed=0
  while :; do
    if [ $((tries % 3)) -eq 0 ]; then
      e2e_key ctrl+shift+F9
      sleep 0.5
    fi
    e2e_key ctrl+c
    tries=$((tries + 1))
    next_try=$((SECONDS + 2))
    while [ "$SECONDS" -lt "$next_try" ]; do
      copy=$(e2e_clipboard)
      if "$check" "$copy"; then
        E2E_SCREEN=$copy
        E2E_STEP_FROM=""
        return 0
      fi
      [ "$SECONDS" -lt "$deadline" ] || return 1
      kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended"
      if [ -n "${E2E_STEP_FROM:-}" ] && [ "$copy" = "$E2E_STEP_FROM" ]; then
        e2e_clear_clipboard
        stayed=$((stayed + 1))
        if [ "$stayed" -ge 2 ]; then
          echo "the screen did not move on after ${E2E_STEP_KEYS[*]}: pressed again"
          e2e_leave_review
          e2e_key "${E2E_STEP_KEYS[@]}"
          stayed=0
          tries=0
        fi
        break
      fi
      sleep 0.3
    done
  done
}

e2e_clear_clipboard() { xclip -selection clipboard -i /dev/null 2>/dev/null || true; }

# Leaving the review beeps twice, and each beep first drops the keys typed ahead: the next key
# waits until the beeps have played (something loud, then a third of a second of quiet, in the
# sound played since the ESC). Without them in 30 s it goes on all the same; a step dropped
# then is pressed again by the next look at the screen.
e2e_leave_review() {
  local from=0
  [ -f "$E2E_DIR/sound.raw" ] && from=$(stat -c %s "$E2E_DIR/sound.raw")
  e2e_key Escape
  e2e_poll 30 e2e_beeped_since "$from" || true
  e2e_clear_clipboard
}
e2e_beeped_since() {
  tail -c +$(($1 + 1)) "$E2E_DIR/sound.raw" 2>/dev/null | od -An -v -td2 -w2 | awk '
    { v = $1 < 0 ? -$1 : $1; if (v > peak) peak = v }
    NR % 256 == 0 { if (peak > 3000) { loud = 1; quiet = 0 } else if (loud) quiet++; peak = 0 }
    END { exit !(loud && quiet >= 56) }'
}

e2e_step() {
  E2E_STEP_KEYS=("$@")
  E2E_STEP_FROM=${E2E_SCREEN:-}
  e2e_key "$@"
}
