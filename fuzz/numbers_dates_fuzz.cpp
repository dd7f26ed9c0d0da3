// Numbers, dates and times in words: the family voice's number words and their recordings, the
// date and time pieces, and the engine's cardinals and ordinals, from the input's bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "speech/kxnumero.h"
#include "tts/uttsPreproc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zffuzz::SetUpFakeProgram();
  uint8_t bytes[16] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  int32_t n32;
  uint64_t n64;
  uint16_t day, month, year, hour, minute;
  std::memcpy(&n32, bytes, 4);
  std::memcpy(&n64, bytes + 4, 8);
  std::memcpy(&day, bytes + 12, 2);
  std::memcpy(&month, bytes + 14, 2);
  year = static_cast<uint16_t>(n32);
  hour = static_cast<uint16_t>(n64);
  minute = static_cast<uint16_t>(n64 >> 16);
  const std::string words = NumberToWords(n32);
  NumberWordRecordings(words, (bytes[0] & 1) != 0);
  const std::string digits = std::to_string(n64);
  HundredsToWords(digits.substr(0, 3));
  NumberGroupToWords(digits, bytes[1] % 8);
  DatePieces(day, month, year);
  TimePieces(hour, minute);
  WeekdayOfDate(day, month, year);
  CardinalToWords(n64);
  NumberToOrdinal(bytes[2] & 1 ? 'a' : 'o', n64);
  // And as text, the way the engine's normalisation meets numbers.
  if (size > 16) {
    NormalizeText(std::string(reinterpret_cast<const char*>(data + 16), size - 16));
  }
  return 0;
}
