// Reading ini-style settings files the way the Windows private-profile reader does, and the
// one rule by which numbers in settings and typed answers are converted.
#ifndef ZENTAFLUX_CONSOLE_PROFILE_H_
#define ZENTAFLUX_CONSOLE_PROFILE_H_

#include <cstdint>
#include <string>
#include <string_view>

// The value of `key` in `section` of `file`, or `default_value` (without trailing blanks) when
// the file, the section or the key is missing. Section and key names are compared without
// regard to letter case; the value is trimmed, a pair of enclosing quotes is removed, and it
// ends at a zero byte. The result holds at most buffer_size - 1 characters, as a buffer of that
// size would. Lines may end in CR LF or LF; the last may have no end. A file name without a
// folder is looked up in the system folder; the file's own name is matched without regard to
// letter case when the exact name does not exist.
// A buffer size that cuts nothing: for folder and file paths, which are never cut.
inline constexpr uint32_t kWholeProfileValue = UINT32_MAX;

std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& default_value, const std::string& file,
                              uint32_t buffer_size);
// Whether `file` holds `key` in `section` (an empty value counts); its value, as
// ReadProfileString gives it, goes to `value`.
bool ReadProfileValue(const std::string& section, const std::string& key, const std::string& file,
                      uint32_t buffer_size, std::string& value);

// Converts `text` as the run time converts integers: leading blanks skipped, an optional sign,
// decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X". Returns false on an
// empty text, on any other character and on overflow; `value` then holds the value of the
// digits before the failure, without sign (0 when there were none).
bool ConvertNumber(std::string_view text, int32_t& value);

#endif  // ZENTAFLUX_CONSOLE_PROFILE_H_
