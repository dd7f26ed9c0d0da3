// Listing every file below a folder.
#ifndef ZENTAFLUX_CONSOLE_MFTDIRS_H_
#define ZENTAFLUX_CONSOLE_MFTDIRS_H_

#include <string>
#include <vector>

// Appends to `list` every file below `folder` (hidden ones too) as folder, separator, name; a
// subfolder's files come at the place where the subfolder is met, in name order without regard
// to letter case. A link to a folder is followed unless it leads back into a folder being
// listed. An empty, missing or unreadable folder adds nothing.
void ListFilesRecursive(const std::string& folder, std::vector<std::string>& list);

#endif  // ZENTAFLUX_CONSOLE_MFTDIRS_H_
