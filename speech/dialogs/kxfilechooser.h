// The file chooser and the file-name entry: an edit field in which the user types a path, or
// presses Up or Down to walk a speaking list of the folder typed so far and choose a file.
//
// Names on disk are bytes; what the field and the list show and speak is Windows-1252. A name
// that Windows-1252 cannot hold is shown approximately, so every call that returns a name can
// also give it as the system knows it: open, test and pass on that one.
#ifndef ZENTAFLUX_SPEECH_DIALOGS_KXFILECHOOSER_H_
#define ZENTAFLUX_SPEECH_DIALOGS_KXFILECHOOSER_H_

#include <cstdint>
#include <string>

// The text of the last search in a list, kept for the whole run (folded after a search).
extern std::string SearchText;

// The edit field at the cursor for a file name, with "*.*" as the mask of its list. `file_name`
// gets the name as shown (empty after ESC); `file_name_on_disk`, when given, gets the same name
// as the system knows it: the listed folder's and the entry's own bytes when the name was
// chosen from the list, else the typed text converted (platform::NativePath). The list needs
// `list_rows` rows from the field's row down (the caller makes room with ReserveLines); with
// fewer than one row the browsing keys only beep.
void ReadFileName(int32_t list_rows, std::string& file_name,
                  std::string* file_name_on_disk = nullptr);
void ReadFileNameWithMask(int32_t list_rows, const std::string& mask, std::string& file_name,
                          std::string* file_name_on_disk = nullptr);

// Lists the folder part of `path_mask` (the current folder when it has none) for the rest of
// the mask, lets the user browse it in the rectangle and sets `result`: the chosen name (with
// the listed folder before it when that is not the current folder), "@TAB@" for Tab, empty for
// ESC, for ENTER outside the entries, for an empty list, for a folder that cannot be entered
// and for a rectangle without rows. The rectangle is kept on the screen. The current folder is
// the same afterwards, however the chooser ends. `result_on_disk` as in ReadFileName.
void SelectFileFromList(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        const std::string& path_mask, uint16_t attribute, int32_t sort_order,
                        std::string& result, std::string* result_on_disk = nullptr);

// The chooser's inner steps, over the list of kxfilelist.
// Browses from `start`: the chosen position, -1 (ESC, or ENTER outside the entries) or -2 (Tab).
int32_t BrowseFileList(int32_t start);
// One step: announces the entry at `position` and handles keys until one it does not handle.
void BrowseFileListStep(int32_t& position, uint8_t& key, uint8_t& extended);
void FileListDown(int32_t& position);
void FileListUp(int32_t& position);
void SearchFileList(int32_t& position, bool repeat, bool substring);
// Reads the search text without showing it; the key that ended it (13 or 27).
uint8_t ReadSearchText(std::string& text);

#endif  // ZENTAFLUX_SPEECH_DIALOGS_KXFILECHOOSER_H_
