// The private-profile reader: the whole file is read on every call (settings are read on every
// use and never cached).
#include "console/profile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/cp1252.h"
#include "platform/system.h"

namespace {

// Settings files are small; anything larger is not one.
constexpr std::streamsize kMaxFileSize = 4 << 20;

// The blanks the private-profile reader trims: white space and the end-of-file mark.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1A';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (platform::UpperAscii(a[i]) != platform::UpperAscii(b[i])) return false;
  }
  return true;
}

bool ReadFile(const std::string& file, std::string& content) {
  std::string path = file;
  if (path.find(platform::kPathSeparator) == std::string::npos) {
    path = platform::SystemFolder() + platform::kPathSeparator + path;
  }
  path = platform::MatchFileCase(path);
  std::error_code ec;
  const std::filesystem::path native(path);
  if (!std::filesystem::is_regular_file(native, ec)) return false;
  std::ifstream in(native, std::ios::binary | std::ios::ate);
  if (!in) return false;
  // Only as many bytes as the file holds: a key is read on every use, so it must cost
  // microseconds, not the clearing of a buffer as large as the largest settings file.
  const std::streamoff size = in.tellg();
  if (size < 0 || !in.seekg(0)) return false;
  content.resize(static_cast<size_t>(std::min<std::streamoff>(size, kMaxFileSize)));
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  content.resize(static_cast<size_t>(in.gcount()));
  return true;
}

// Finds the key's raw value; false when the section or the key is missing.
bool FindValue(std::string_view content, std::string_view section, std::string_view key,
               std::string_view& value) {
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  bool in_section = false;
  bool section_seen = false;
  while (!content.empty()) {
    size_t end = content.find('\n');
    std::string_view line = Trim(content.substr(0, end));
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    if (!line.empty() && line.front() == '[') {
      if (section_seen) return false;  // only the first section of that name counts
      size_t close = line.rfind(']');
      std::string_view name = line.substr(
          1, close == std::string_view::npos || close == 0 ? std::string_view::npos : close - 1);
      in_section = SameName(Trim(name), section);
      section_seen = in_section;
      continue;
    }
    if (!in_section) continue;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (!SameName(Trim(line.substr(0, equals)), key)) continue;
    value = Trim(line.substr(equals + 1));
    return true;
  }
  return false;
}

}  // namespace

bool ReadProfileValue(const std::string& section, const std::string& key, const std::string& file,
                      uint32_t buffer_size, std::string& value) {
  std::string content;
  std::string_view found;
  if (!ReadFile(file, content) || !FindValue(content, Trim(section), Trim(key), found)) {
    return false;
  }
  found = found.substr(0, found.find('\0'));
  if (found.size() >= 2 && (found.front() == '"' || found.front() == '\'') &&
      found.back() == found.front()) {
    found = found.substr(1, found.size() - 2);
  }
  value.assign(found.substr(0, buffer_size == 0 ? 0 : buffer_size - 1));
  return true;
}

std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& default_value, const std::string& file,
                              uint32_t buffer_size) {
  std::string result;
  if (ReadProfileValue(section, key, file, buffer_size, result)) return result;
  result = default_value;
  result.resize(result.find('\0') == std::string::npos ? result.size() : result.find('\0'));
  while (!result.empty() && result.back() == ' ') result.pop_back();
  if (buffer_size == 0) return {};
  if (result.size() > buffer_size - 1) result.resize(buffer_size - 1);
  return result;
}

bool ConvertNumber(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Decimal values stop at the 32-bit signed range (one more for a negative one); hexadecimal
  // ones may use all 32 bits, as the run time allows.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
  uint64_t accumulated = 0;
  bool any_digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    const uint64_t next = accumulated * base + digit;
    if (next > limit) break;
    accumulated = next;
    any_digit = true;
  }
  if (i < text.size() || !any_digit) {
    value = static_cast<int32_t>(static_cast<uint32_t>(accumulated));
    return false;
  }
  const uint32_t bits = static_cast<uint32_t>(accumulated);
  value = static_cast<int32_t>(negative ? 0u - bits : bits);
  return true;
}
