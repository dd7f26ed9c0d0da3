#include "platform/file_mask.h"

#include "platform/cp1252.h"

namespace platform {
namespace {

bool SameLetter(char a, char b) { return a == b || Cp1252ToUpper(a) == Cp1252ToUpper(b); }

// "*" and "?" wildcards; the last "*" met is widened one character at a time on a mismatch,
// which finds a match whenever there is one.
bool MatchWildcards(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesFileMask(std::string_view pattern, std::string_view name) {
  if (MatchWildcards(pattern, name)) return true;
  // "x.*": the "." may also stand for the end of a name without one there.
  size_t stars = 0;
  while (stars < pattern.size() && pattern[pattern.size() - 1 - stars] == '*') ++stars;
  if (stars == 0 || stars == pattern.size() || pattern[pattern.size() - 1 - stars] != '.') {
    return false;
  }
  return MatchWildcards(pattern.substr(0, pattern.size() - 1 - stars), name);
}

}  // namespace platform
