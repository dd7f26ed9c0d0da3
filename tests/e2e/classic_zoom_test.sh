#!/usr/bin/env bash
# The classic program's right-button zoom: while the right button is held over the window the
# window shows something else (its picture enlarged), and after the release it shows again
# exactly what it showed before. The window's pixels are read with ffmpeg's X11 grabber.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
command -v ffmpeg >/dev/null || { echo "SKIP: no ffmpeg"; exit "$E2E_SKIP"; }
e2e_start "$1"

eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"  # X, Y, WIDTH, HEIGHT
# The part of the window on the screen: the grabber reads nothing past the screen's edge.
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
[ "$X" -ge 0 ] || { WIDTH=$((WIDTH + X)); X=0; }
[ "$Y" -ge 0 ] || { HEIGHT=$((HEIGHT + Y)); Y=0; }
WIDTH=$((X + WIDTH > screen_w ? screen_w - X : WIDTH))
HEIGHT=$((Y + HEIGHT > screen_h ? screen_h - Y : HEIGHT))
[ "$WIDTH" -gt 0 ] && [ "$HEIGHT" -gt 0 ] || e2e_fail "the window is off the screen"
frame_bytes=$((WIDTH * HEIGHT * 3))
# A fingerprint of the window's pixels as the X server holds them now (empty when unread).
window_sum() {
  local frame="$E2E_DIR/frame.rgb"
  timeout 30 ffmpeg -v error -y -f x11grab -draw_mouse 0 -video_size "${WIDTH}x${HEIGHT}" \
    -i "$DISPLAY+$X,$Y" -frames:v 1 -f rawvideo -pix_fmt rgb24 "$frame" 2>/dev/null || return 0
  [ "$(stat -c %s "$frame")" -eq "$frame_bytes" ] || return 0
  md5sum <"$frame" | cut -d' ' -f1
}
# The program greets and speaks its prompts, each line drawn after the last was spoken; then it
# waits for a line. The screen counts as settled when it has stayed the same (and not all one
# colour) for 6 seconds, longer than any of those messages takes.
blank=$(timeout 30 ffmpeg -v error -f lavfi -i "color=black:s=${WIDTH}x${HEIGHT}" -frames:v 1 \
  -f rawvideo -pix_fmt rgb24 - 2>/dev/null | md5sum | cut -d' ' -f1)
before=""
same_since=$SECONDS
settled() {
  local s
  s=$(window_sum)
  if [ -z "$s" ] || [ "$s" = "$blank" ] || [ "$s" != "$before" ]; then
    before=$s
    same_since=$SECONDS
    return 1
  fi
  [ $((SECONDS - same_since)) -ge 6 ]
}
e2e_poll 180 settled || e2e_fail "the window never settled"

# Near the top, where the text is: the enlarged views show parts of it.
xdotool mousemove --window "$E2E_WINDOW" $((WIDTH / 4)) 20
xdotool mousedown 3
zoomed_view=""
zoomed() {
  local s
  s=$(window_sum)
  [ -n "$s" ] && [ "$s" != "$before" ] && [ "$s" != "$zoomed_view" ] && zoomed_view=$s
}
e2e_poll 60 zoomed || { xdotool mouseup 3; e2e_fail "no zoom while the right button is held"; }
# Moving pans: another part of the picture, still not the normal view.
xdotool mousemove --window "$E2E_WINDOW" $((WIDTH * 3 / 4)) 40
e2e_poll 60 zoomed || { xdotool mouseup 3; e2e_fail "moving the pointer did not pan"; }
xdotool mouseup 3
restored() { [ "$(window_sum)" = "$before" ]; }
e2e_poll 60 restored || e2e_fail "the window is not what it was after the release"
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended"
echo PASS
