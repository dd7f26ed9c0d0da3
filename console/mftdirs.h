// Listing every file below a folder.
#ifndef ZENTAFLUX_CONSOLE_MFTDIRS_H_
#define ZENTAFLUX_CONSOLE_MFTDIRS_H_

#include <string>
#include <vector>

// One file found: its path as shown and spoken, and the same path as the system knows it. A
// name that Windows-1252 cannot hold is shown approximately ("?"), so open, test and pass on
// `path_on_disk`.
struct ListedFile {
  std::string path;          // folder, separator, name (Windows-1252)
  std::string path_on_disk;  // the folder converted, separator, the name's own bytes
};

// Appends to `list` every file below `folder` (hidden ones too); a subfolder's files come at
// the place where the subfolder is met, in name order without regard to letter case. A link to
// a folder is followed unless it leads back into a folder being listed. An empty, missing or
// unreadable folder adds nothing.
void ListFilesRecursive(const std::string& folder, std::vector<ListedFile>& list);
// The same for a folder given as the system names it (one chosen from a list, which a
// Windows-1252 text may not be able to name); the shown paths begin with its shown form.
void ListFilesRecursiveOnDisk(const std::string& folder_on_disk, std::vector<ListedFile>& list);

#endif  // ZENTAFLUX_CONSOLE_MFTDIRS_H_
