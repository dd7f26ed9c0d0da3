// The name patterns of the original directory search, matched by our own rules: "*" stands
// for any run of characters, "?" for one character, letters match without regard to case in
// Windows-1252, and a pattern ending in "." followed only by "*"s also matches a name that
// has no "." there (so "*.*" matches every name, dotted or not).
#ifndef ZENTAFLUX_PLATFORM_FILE_MASK_H_
#define ZENTAFLUX_PLATFORM_FILE_MASK_H_

#include <string_view>

namespace platform {

// `name` is a program text (Windows-1252), as is the pattern.
bool MatchesFileMask(std::string_view pattern, std::string_view name);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_FILE_MASK_H_
