// Text inside the program is Windows-1252; these convert at the edges (file names, drawing,
// clipboard, speech engines).
#ifndef ZENTAFLUX_PLATFORM_CP1252_H_
#define ZENTAFLUX_PLATFORM_CP1252_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point of a Windows-1252 byte (undefined bytes map to themselves).
char32_t Cp1252ToCodePoint(uint8_t byte);
// The Windows-1252 byte of a code point; '?' for one the page does not hold.
char Cp1252FromCodePoint(char32_t code_point);
std::string Cp1252ToUtf8(std::string_view text);
// Characters outside Windows-1252 become '?'; invalid UTF-8 bytes are taken as Windows-1252.
std::string Utf8ToCp1252(std::string_view text);

// Upper- and lower-casing by the Windows-1252 locale: a to z and the accented letters
// (\xE0..\xFE except \xF7, \x9A, \x9C, \x9E, \xFF and their capitals).
char Cp1252ToUpper(char c);
char Cp1252ToLower(char c);
std::string Cp1252UpperCase(std::string_view text);
std::string Cp1252LowerCase(std::string_view text);

// The run time's plain upper-casing: a to z only.
char UpperAscii(char c);
std::string UpperAscii(std::string_view text);
// The run time's trim: every character below 33 removed at both ends.
std::string_view TrimBelow33(std::string_view text);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_CP1252_H_
