// The file list behind the file chooser: the files of the current folder that match one or
// more name masks and an attribute filter, sorted by name, extension, size or time, shown as a
// window of rows in a screen rectangle that scrolls, with the screen under the rectangle saved
// and written back. One list exists at a time.
#ifndef ZENTAFLUX_SPEECH_DIALOGS_KXFILELIST_H_
#define ZENTAFLUX_SPEECH_DIALOGS_KXFILELIST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system.h"

struct FileListEntry {
  platform::FileTime WriteTime;  // real time, so that no date wraps
  uint64_t FileSize = 0;         // all 64 bits
  uint32_t Attributes = 0;       // platform::kAttribute... bits
  std::string EntryName;         // the long name, as shown and spoken (Windows-1252)
  std::string NameOnDisk;        // the bytes the system names it by: open this one
  std::string ShortName;         // the 8.3 name: this system keeps none, so always empty
  std::string SortKey;           // FoldFileNameForSort(EntryName), kept for sorting
  uint8_t Marked = 0;
  // False while only the kind is known (no read-only bit, size or time): a name-sorted list of
  // a large folder is quicker without them; sorting by size or time fetches them.
  bool Detailed = true;
};

using FileList = std::vector<FileListEntry>;

struct FileListWindowState {
  int32_t Left = 1, Top = 1, Right = 1, Bottom = 1;  // 1-based screen rectangle
  int32_t FirstVisible = 0, LastVisible = 0;         // LastVisible may lie past the last entry
  int32_t Width = 1;
  std::string EntryPrefix;  // one blank, or nothing for a window of one row
};

extern FileListWindowState FileListWindow;
// The entry being handled; set by the chooser. Null when no list exists.
extern FileListEntry* CurrentFileEntry;

// Lists the current folder: the masks text is cut at each "|", every mask acts as a name
// prefix (a mask with "." gets "*", any other "*.*"), and an entry is listed once for every
// mask it matches. The attribute filter works as the original directory search did: with 32
// every file that is neither hidden nor a system entry, and no folder. An unreadable folder
// gives an empty list. Returns the module's list (also ActiveFileList()).
FileList* BuildFileList(const std::string& masks, uint16_t attribute);
// The module's list; null when none exists.
FileList* ActiveFileList();
// Ascending: 1 by extension, 2 by size, 3 by time, any other value by name. Entries that
// compare equal keep an order fixed by their bytes on disk, then by listing order.
void SortFileList(int32_t order);
void FreeFileList();

void SetFileListWindow(int32_t left, int32_t top, int32_t right, int32_t bottom);
void SaveFileListArea();
void RestoreFileListArea();
void DrawFileList();
void ScrollFileListTo(int32_t position, bool force_redraw);
// Redraws one entry's row in its colours; nothing when the entry's row is outside the window.
void DrawCurrentFileEntry(int32_t position);
// The entry's row text: EntryPrefix and the long name cut to the window's width.
std::string FileListRowText(const FileListEntry& entry);

// The accent-free upper-case form used to compare and search names.
std::string FoldFileNameForSort(const std::string& text);
// The text after the last ".", empty when the name has none.
std::string ExtractExtensionNoDot(const std::string& name);
int32_t CompareFileNames(const FileListEntry& a, const FileListEntry& b);
int32_t CompareFileExtensions(const FileListEntry& a, const FileListEntry& b);
int32_t CompareFileSizes(const FileListEntry& a, const FileListEntry& b);
int32_t CompareFileTimes(const FileListEntry& a, const FileListEntry& b);

#endif  // ZENTAFLUX_SPEECH_DIALOGS_KXFILELIST_H_
