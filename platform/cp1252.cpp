/*
 * Converts text between Windows-1252 and UTF-8, and changes case within the code page. Both
 * directions go through code points and share one table for bytes 0x80 to 0x9F, read by index one
 * way and searched the other. The case functions work byte by byte, so a string keeps its length.
 */
#include "platform/cp1252.h"

namespace platform {
namespace {

// 0x80..0x9F; the rest of the page equals Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough because the largest code point a Windows-1252 byte yields is 0x2122. For
// example 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Returns -1 when the page has no such character. Code points 0x80 to 0x9F must go through the
// table too: 0x81 is found there, 0x80 is not.
int CodePointToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == cp) return 0x80 + i;
  }
  return -1;
}

}  // namespace

char Cp1252FromCodePoint(char32_t code_point) {
  const int byte = CodePointToCp1252(code_point);
  return byte < 0 ? '?' : static_cast<char>(byte);
}

char32_t Cp1252ToCodePoint(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Cp1252ToCodePoint(static_cast<uint8_t>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    // Stays 0 for a byte that cannot begin a sequence, such as a lone continuation byte, which
    // makes it invalid below.
    int len = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      len = 1;
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07;
    }
    bool valid = len > 0 && i + len <= text.size();
    for (int k = 1; valid && k < len; ++k) {
      const auto c = static_cast<uint8_t>(text[i + k]);
      if ((c & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!valid) {
      // Only one byte is consumed, so the next is examined afresh. Text already in Windows-1252
      // survives this way: E9 74 fails as a three-byte sequence, E9 is kept, then 74 is read as
      // ASCII.
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const int mapped = CodePointToCp1252(cp);
    out += mapped < 0 ? '?' : static_cast<char>(mapped);
    i += len;
  }
  return out;
}

}  // namespace platform

namespace platform {

char Cp1252ToUpper(char c) {
  const auto b = static_cast<uint8_t>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
  // 0xF7 is the division sign, not a letter, and its partner 0xD7 the multiplication sign. 0xDF,
  // the sharp s, lies outside both ranges and stays as it is.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
  if (b == 0x9A || b == 0x9C || b == 0x9E) return static_cast<char>(b - 0x10);
  // Subtracting 0x20 would give 0xDF, a different letter; this capital sits at 0x9F.
  if (b == 0xFF) return static_cast<char>(0x9F);
  return c;
}

char Cp1252ToLower(char c) {
  const auto b = static_cast<uint8_t>(c);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 0x20);
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 0x20);
  if (b == 0x8A || b == 0x8C || b == 0x8E) return static_cast<char>(b + 0x10);
  if (b == 0x9F) return static_cast<char>(0xFF);
  return c;
}

std::string Cp1252UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Cp1252ToUpper(c);
  return out;
}

std::string Cp1252LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Cp1252ToLower(c);
  return out;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

// The casts matter: where char is signed, accented letters would be negative and count as below
// 33. The result points into the caller's text, which must outlive it.
std::string_view TrimBelow33(std::string_view text) {
  while (!text.empty() && static_cast<uint8_t>(text.front()) < 33) text.remove_prefix(1);
  while (!text.empty() && static_cast<uint8_t>(text.back()) < 33) text.remove_suffix(1);
  return text;
}

}  // namespace platform
