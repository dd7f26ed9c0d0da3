// The key queue: 64 bytes, first in first out; characters are one byte, extended keys two
// (0 and a code). Every wait of the system is built on IsKeyWaiting and WaitForKey.
#include <cstring>
#include <iostream>

#include "console/kxcrt.h"
#include "console/kxcrt_internal.h"

using platform::Windows;

namespace {

uint8_t ConsoleKeyBuffer[kConsoleKeyBufferSize];
// Beside each byte, the Shift, Ctrl and Alt state of the message that queued it: a reader
// that takes the key later, after more keys were typed, still knows how it was pressed.
uint8_t ConsoleKeyModifiers[kConsoleKeyBufferSize];
int32_t g_key_count = 0;
uint8_t g_last_key_modifiers = 0;

struct ExtendedKey {
  uint8_t virtual_key;
  uint8_t plain;
  uint8_t with_ctrl;
};

constexpr ExtendedKey ExtendedKeyTable[] = {
    {0x70, 59, 94},
    {0x71, 60, 95},
    {0x72, 61, 96},
    {0x73, 62, 97},
    {0x74, 63, 98},
    {0x75, 64, 99},
    {0x76, 65, 100},
    {0x77, 66, 101},
    {0x78, 67, 102},
    {0x79, 68, 103},
    {0x7A, 69, 104},
    {0x7B, 70, 105},
    {platform::VK_INSERT, 82, 255},
    {platform::VK_DELETE, 83, 83},
    {platform::VK_HOME, 71, 119},
    {platform::VK_END, 79, 117},
    {platform::VK_PRIOR, 73, 132},
    {platform::VK_NEXT, 81, 118},
    {platform::VK_UP, 72, 113},
    {platform::VK_DOWN, 80, 114},
    {platform::VK_LEFT, 75, 115},
    {platform::VK_RIGHT, 77, 116},
};

// PC scan codes of the letters A..Z, and the Alt codes of the digits 0..9.
constexpr uint8_t AltLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr uint8_t AltDigitCodes[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

uint8_t ModifiersNow() {
  auto& ws = Windows();
  uint8_t m = 0;
  if (ws.IsKeyDown(platform::VK_SHIFT)) m |= platform::kModShift;
  if (ws.IsKeyDown(platform::VK_CONTROL)) m |= platform::kModCtrl;
  if (ws.IsKeyDown(platform::VK_MENU)) m |= platform::kModAlt;
  return m;
}

void AppendKey(uint8_t byte) {
  if (g_key_count >= kConsoleKeyBufferSize) return;
  ConsoleKeyModifiers[g_key_count] = ModifiersNow();
  ConsoleKeyBuffer[g_key_count++] = byte;
}

}  // namespace

namespace kxcrt {
void ClearKeyQueue() {
  g_key_count = 0;
  g_last_key_modifiers = 0;
}
}  // namespace kxcrt

void PushKey(uint8_t byte) {
  AppendKey(byte);
  if (ConsoleWindow != 0) Windows().PostMessage(ConsoleWindow, kKeyWakeUpMessage, 0, 0);
}

int32_t KeyQueueCount() { return g_key_count; }

void HandleWmChar(uint8_t character) {
  if (BrailleMode != 0 && (character == ' ' || (character >= 'A' && character <= 'Z') ||
                           (character >= 'a' && character <= 'z'))) {
    return;
  }
  if (g_key_count >= kConsoleKeyBufferSize) return;
  const bool ctrl = Windows().IsKeyDown(platform::VK_CONTROL);
  if (character == 8 && ctrl) {
    character = 127;
  } else if (character == 13 && ctrl) {
    character = 10;
  }
  AppendKey(character);
}

bool HandleWmKeyDown(uint8_t virtual_key) {
  auto& ws = Windows();
  if (BreakKeysEnabled && virtual_key == platform::VK_CANCEL) {
    // Ends the program as the quit message does, from the next look for messages: one that
    // comes while a sound plays waits until the sound's call has returned, as a close does.
    ws.PostQuitMessage(0);
    return true;
  }
  const bool alt = ws.IsKeyDown(platform::VK_MENU);
  const bool ctrl = ws.IsKeyDown(platform::VK_CONTROL);
  if (alt) {
    if (ctrl && virtual_key == platform::VK_F12) {
      SetBrailleMode(0);
      return true;
    }
    if (ctrl && virtual_key == platform::VK_F11) {
      SetBrailleMode(static_cast<uint8_t>(BrailleMode + 1));
      return true;
    }
    const bool digit = virtual_key >= '0' && virtual_key <= '9';
    const bool letter = virtual_key >= 'A' && virtual_key <= 'Z';
    if (digit || letter) {
      if (g_key_count <= kConsoleKeyBufferSize - 2) {
        AppendKey(0);
        AppendKey(digit ? AltDigitCodes[virtual_key - '0'] : AltLetterCodes[virtual_key - 'A']);
      }
      return true;
    }
  }
  if (!ctrl && BrailleMode != 0) {
    switch (virtual_key) {
      case 'F':
      case 'D':
      case 'S':
      case 'J':
      case 'K':
      case 'L':
      case platform::VK_SPACE:
        BrailleChordKeyDown(virtual_key);
        return true;
      default:
        break;
    }
  }
  if (g_key_count > kConsoleKeyBufferSize - 2) return true;
  for (const ExtendedKey& k : ExtendedKeyTable) {
    if (k.virtual_key != virtual_key) continue;
    AppendKey(0);
    if (ctrl) {
      AppendKey(k.with_ctrl);
    } else if (virtual_key == platform::VK_INSERT && ws.IsKeyDown(platform::VK_SHIFT)) {
      AppendKey(254);
    } else {
      AppendKey(k.plain);
    }
    break;
  }
  return true;
}

bool IsKeyWaiting() {
  OpenConsoleWindow();
  PumpAllMessages();
  return g_key_count > 0;
}

uint8_t WaitForKey() {
  if (!IsKeyWaiting()) {
    ConsoleReading = true;
    const bool focused = ConsoleWindow != 0 && Windows().HasFocus(ConsoleWindow);
    if (focused) ShowConsoleCaret();
    while (!IsKeyWaiting()) {
      // Without a window on a display no key can ever come, so the wait would never end.
      if (const std::string fault = ConsoleDisplayFault(); !fault.empty()) {
        std::cerr << "zentaflux: " << fault << "\n";
        CloseConsoleAndHalt(1);
      }
      Windows().WaitMessage();
    }
    if (ConsoleWindow != 0 && Windows().HasFocus(ConsoleWindow)) HideConsoleCaret();
    ConsoleReading = false;
  }
  const uint8_t byte = ConsoleKeyBuffer[0];
  g_last_key_modifiers = ConsoleKeyModifiers[0];
  --g_key_count;
  std::memmove(ConsoleKeyBuffer, ConsoleKeyBuffer + 1, static_cast<size_t>(g_key_count));
  std::memmove(ConsoleKeyModifiers, ConsoleKeyModifiers + 1, static_cast<size_t>(g_key_count));
  return byte;
}

bool LastKeyHeld(uint8_t virtual_key) {
  switch (virtual_key) {
    case platform::VK_SHIFT:
      return g_last_key_modifiers & platform::kModShift;
    case platform::VK_CONTROL:
      return g_last_key_modifiers & platform::kModCtrl;
    case platform::VK_MENU:
      return g_last_key_modifiers & platform::kModAlt;
    default:
      return false;
  }
}

uint16_t ReadConsoleLine(uint8_t* buffer, uint16_t buffer_size) {
  if (buffer_size < 2) return 0;
  uint16_t n = 0;
  uint8_t byte;
  do {
    byte = WaitForKey();
    if (byte == 8) {
      if (n > 0) {
        --n;
        WriteConsoleChar(8);
      }
    } else if (byte >= 32) {
      if (n < buffer_size - 2) {
        buffer[n++] = byte;
        WriteConsoleChar(byte);
      }
    }
  } while (byte != 13);
  buffer[n++] = 13;
  buffer[n++] = 10;
  const uint8_t crlf[2] = {13, 10};
  WriteConsoleText(crlf, 2);
  return n;
}
