// Braille six-key entry: F, D, S, J, K and L are dots 1 to 6 and the space bar a seventh key;
// a chord becomes one character of the key queue when all its keys are released. Mode 1 gives
// the table's characters, mode 2 also applies the capital, capitals-lock and number signs.
#include <cstdint>

#include "console/kxcrt.h"
#include "platform/window.h"

namespace {

// Dot bits of the chord keys: F = dot 1 ... L = dot 6, the space bar 64.
constexpr uint8_t kSpaceBit = 64;
constexpr uint8_t kNoCharacter = 254;
constexpr uint8_t kCapitalSign = '{';  // dots 4 6
constexpr uint8_t kNumberSign = '#';   // dots 3 4 5 6

uint8_t BrailleChord = 0;     // every chord key pressed since the last completed chord
uint8_t BrailleKeysDown = 0;  // the chord keys held now
bool BrailleCapital = false;
bool BrailleCapsLock = false;
bool BrailleNumber = false;

uint8_t ChordBit(uint8_t virtual_key) {
  switch (virtual_key) {
    case 'F':
      return 1;
    case 'D':
      return 2;
    case 'S':
      return 4;
    case 'J':
      return 8;
    case 'K':
      return 16;
    case 'L':
      return 32;
    case platform::VK_SPACE:
      return kSpaceBit;
    default:
      return 0;
  }
}

void ClearSigns() {
  BrailleCapital = false;
  BrailleCapsLock = false;
  BrailleNumber = false;
}

void SoundTone(uint16_t frequency) {
  StartTone(frequency);
  PauseMilliseconds(200);
  StopTone();
}

// A chord key released without its plain key-up (Ctrl held, system key-up) leaves the chord;
// once no chord key is held the chord is dropped, so nothing is entered and nothing waits.
void DropChordKey(uint8_t virtual_key) {
  const uint8_t bit = ChordBit(virtual_key);
  BrailleKeysDown &= static_cast<uint8_t>(~bit);
  BrailleChord &= static_cast<uint8_t>(~bit);
  if (BrailleKeysDown == 0) BrailleChord = 0;
}

// The character of the chord collected so far, or kNoCharacter.
uint8_t ChordCharacter() {
  if (BrailleChord & kSpaceBit) {
    ClearSigns();
    if (BrailleChord == kSpaceBit) return ' ';
    // With the space bar a chord is a control character (a gives 1, Ctrl+A). A 0 would read
    // as the start of an extended key, so that chord gives nothing.
    const uint8_t control = BrailleTable[BrailleChord & 63] & 31;
    return control != 0 ? control : kNoCharacter;
  }
  uint8_t character = BrailleTable[BrailleChord];
  if (BrailleMode == 2) ApplyBrailleSigns(character);
  return character;
}

}  // namespace

// Indexed by the dot bits (dot 1 = bit 0 .. dot 6 = bit 5); rows are dots 4-6, Windows-1252.
const uint8_t BrailleTable[64] = {
    ' ',  'a',  ',',  'b',  '\'', 'k', ';',  'l',   // no dot of 4-6
    '^',  'c',  'i',  'f',  0xED, 'm', 's',  'p',   // 4
    '~',  'e',  ':',  'h',  '*',  'o', '!',  'r',   // 5
    0xAC, 'd',  'j',  'g',  0xE3, 'n', 't',  'q',   // 4 5
    0xFD, 0xE2, '?',  0xEA, '-',  'u', '"',  'v',   // 6
    '{',  0xEE, 0xF5, 0xE0, 0xF3, 'x', 0xE8, 0xE7,  // 4 6
    '$',  0xFB, 0xFF, 0xFC, '}',  'z', '=',  0xE1,  // 5 6
    '_',  0xF4, 'w',  0xEF, '#',  'y', 0xFA, 0xE9,  // 4 5 6
};

void SetBrailleMode(uint8_t mode) {
  if (mode > 2) mode = 1;  // so stepping goes 0, 1, 2, 1, ...
  if (mode == 0) {
    if (BrailleMode != 0) SoundTone(100);
    // Cleared after the tone: a chord key pressed while it sounded would otherwise stay down
    // for ever, its key-up coming with the mode off.
    BrailleChord = 0;
    BrailleKeysDown = 0;
    ClearSigns();
  } else {
    SoundTone(800);
    SoundTone(mode == 1 ? 1600 : 400);
  }
  BrailleMode = mode;
}

void BrailleChordKeyDown(uint8_t virtual_key) {
  const uint8_t bit = ChordBit(virtual_key);
  // Auto-repeat sends further key-downs of a held key: they change nothing, only key-ups end
  // a chord.
  if (bit == 0 || (BrailleKeysDown & bit) != 0) return;
  BrailleChord |= bit;
  BrailleKeysDown |= bit;
}

bool HandleWmKeyUp(uint8_t virtual_key) {
  if (BrailleMode == 0) return false;
  return BrailleChordKeyUp(virtual_key);
}

bool BrailleChordKeyUp(uint8_t virtual_key) {
  const bool ctrl = platform::Windows().IsKeyDown(platform::VK_CONTROL);
  const bool letter = virtual_key >= 'A' && virtual_key <= 'Z';
  if (ctrl || !(letter || virtual_key == platform::VK_SPACE)) {
    ClearSigns();
    if (ctrl) DropChordKey(virtual_key);
    return false;
  }
  BrailleKeysDown &= static_cast<uint8_t>(~ChordBit(virtual_key));
  if (BrailleKeysDown != 0) return true;
  const uint8_t character = ChordCharacter();
  // The key-up message itself wakes a waiting reader.
  if (character != kNoCharacter && KeyQueueCount() < kConsoleKeyBufferSize) PushKey(character);
  BrailleChord = 0;
  return true;
}

void ApplyBrailleSigns(uint8_t& character) {
#if !ZF_CLASSIC
  if (character == '\'') {
    character = '.';
  } else if (character == 0xFB) {
    character = '@';
  }
#endif
  if (BrailleNumber) {
    if (character >= 'a' && character <= 'i') {
      character = static_cast<uint8_t>('1' + (character - 'a'));
    } else if (character == 'j') {
      character = '0';
    } else if (character == '~') {
      BrailleNumber = false;
#if ZF_CLASSIC
    } else if (character == '\'') {
      character = '.';
#endif
    }
  }
  if ((BrailleCapital || BrailleCapsLock) && character >= 'a' && character <= 'z') {
    character = static_cast<uint8_t>(character - 'a' + 'A');
  }
  if (character == kNumberSign) {
    BrailleNumber = true;
    character = kNoCharacter;
    return;
  }
  if (character == kCapitalSign) {
    if (BrailleCapital) BrailleCapsLock = true;
    BrailleCapital = true;
    character = kNoCharacter;
  } else {
    BrailleCapital = false;  // a single capital sign lasts one character
  }
}

void BrailleFocusLost() {
  BrailleChord = 0;
  BrailleKeysDown = 0;
}

void BrailleSystemKeyUp(uint8_t virtual_key) {
  if (BrailleMode != 0) DropChordKey(virtual_key);
}
