// Writing a whole file so that it is never seen half written: the new contents go to a
// temporary file in the same folder, which replaces the old file only once it is complete and
// on the disk.
#ifndef ZENTAFLUX_PLATFORM_FILES_H_
#define ZENTAFLUX_PLATFORM_FILES_H_

#include <string>
#include <string_view>

#include "platform/system.h"

namespace platform {

// Replaces the file `path_cp1252` (created when missing) with `bytes`. On failure the old file
// is left as it was, no temporary file is left behind, and false is returned. One of the system
// services (platform/system.h).
inline bool ReplaceFileContents(const std::string& path_cp1252, std::string_view bytes) {
  return CurrentSystem().ReplaceFileContents(path_cp1252, bytes);
}

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_FILES_H_
