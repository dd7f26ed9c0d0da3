// Small console services: the clipboard, the date and time split into parts, and the picture
// overlay drawn over the text.
#include <algorithm>
#include <cstring>

#include "console/kxcrt.h"
#include "console/kxcrt_internal.h"
#include "platform/clock.h"

namespace {

struct PictureOverlayState {
  uint32_t bitmap = 0;  // no part of the program sets a picture
  int32_t x = 0, y = 0, width = 0, height = 0;
  double scale = 0;
};
PictureOverlayState PictureOverlay;

}  // namespace

void CopyTextToClipboard(const std::string& text) {
  // Text ends at its first zero, as a zero-terminated text does.
  platform::Windows().SetClipboardText(text.substr(0, text.find('\0')));
}

void PasteTextFromClipboard(char* buffer, int32_t size) {
  if (size <= 0) return;
  const std::string text = platform::Windows().GetClipboardText();
  const size_t n = std::min(static_cast<size_t>(size), text.size() + 1);
  std::memcpy(buffer, text.c_str(), n);
  buffer[n - 1] = '\0';
}

void GetDateParts(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& day_of_week) {
  const platform::LocalDateTime now = platform::CurrentClock().Now();
  year = static_cast<uint16_t>(now.year);
  month = static_cast<uint16_t>(now.month);
  day = static_cast<uint16_t>(now.day);
  day_of_week = static_cast<uint16_t>(now.day_of_week);
}

void GetTimeParts(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  const platform::LocalDateTime now = platform::CurrentClock().Now();
  hour = static_cast<uint16_t>(now.hour);
  minute = static_cast<uint16_t>(now.minute);
  second = static_cast<uint16_t>(now.second);
  hundredths = static_cast<uint16_t>(now.millisecond / 10);
}

void DrawPictureOverlay(int32_t x, int32_t y) {
  PictureOverlay.x = x;
  PictureOverlay.y = y;
  // Without a bitmap there is nothing to draw; the program never sets one.
}

namespace kxcrt {
void DrawPictureOverlayOnPaint() {
  if (PictureOverlay.bitmap != 0) DrawPictureOverlay(PictureOverlay.x, PictureOverlay.y);
}
}  // namespace kxcrt
