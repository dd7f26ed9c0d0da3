/*
 * Lets the user type a file name or pick one from a spoken list. The typed field goes to
 * SelectFileFromList on Up or Down, which changes to the folder, builds and sorts the active list,
 * sets its window and then browses it; browsing needs that order and at least one entry. Each
 * browsing pass applies one key, scrolls, then speaks the entry reached. Positions are zero-based,
 * with -1 before the first entry and the entry count after the last as resting places that beep.
 * The list, its window, CurrentFileEntry and SearchText are shared state outside these functions.
 */
#include "speech/dialogs/kxfilechooser.h"

#include <algorithm>

#include "console/kxamplia.h"
#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "platform/system.h"
#include "platform/window.h"
#include "speech/dialogs/kxedit.h"
#include "speech/dialogs/kxfilelist.h"
#include "speech/kxfala.h"

// Kept between searches so that a repeat can use it. SearchFileList stores it back folded and
// upper-cased, and ESC in ReadSearchText empties it, after which a repeat finds nothing.
std::string SearchText;

namespace {

// These two arrive among the ordinary key codes, so text input must exclude them although they are
// above 32. The first also serves as the starting key of a browsing step, because ApplyKey does
// nothing for it.
constexpr uint8_t kFocusGained = 222;
constexpr uint8_t kFocusLost = 223;
constexpr uint8_t kBlank = ' ';
// Distinct from -1, which means nothing was chosen, and from entry positions, which start at 0.
constexpr int32_t kTabResult = -2;

// Without an active list the count is 0, so OnEntry refuses every position and EntryAt is not
// reached through it.
int32_t EntryCount() {
  const FileList* list = ActiveFileList();
  return list != nullptr ? static_cast<int32_t>(list->size()) : 0;
}

bool OnEntry(int32_t position) { return position >= 0 && position < EntryCount(); }

// Makes no check of its own: the caller must have an active list and a position that OnEntry
// accepts.
FileListEntry& EntryAt(int32_t position) { return (*ActiveFileList())[position]; }

// Shift as it was when the key being handled was typed.
bool ShiftHeld() { return LastKeyHeld(platform::VK_SHIFT); }

void WaitWhileSpeakingOrKey() {
  while (IsSpeaking() && !IsKeyWaiting()) platform::Windows().WaitMessage();
}

// Does nothing at the resting places -1 and count, so the callers can pass a position that has
// just stepped off the list.
void SetMark(int32_t position, uint8_t mark) {
  if (!OnEntry(position)) return;
  EntryAt(position).Marked = mark;
  DrawCurrentFileEntry(position);
}

// The entry's row in yellow, the cursor back at the row's start.
void HighlightEntry(int32_t position) {
  const auto& w = FileListWindow;
  // The entry must already be scrolled into view. With Top 5, FirstVisible 20 and position 23 the
  // row is 5 + 23 - 20 = 8.
  const int32_t row = w.Top + position - w.FirstVisible;
  MoveCursorTo(w.Left, row);
  SetForegroundColor(14);
  WriteConsoleText(FileListRowText(EntryAt(position)));
  MoveCursorTo(w.Left, row);
}

// The extended code selects what is spoken: 77 spells the name, 75 the short name, and anything
// else speaks the name, with a beep first when the entry is marked. The position must be on an
// entry.
void AnnounceEntry(int32_t position, uint8_t extended) {
  FileListEntry& entry = EntryAt(position);
  CurrentFileEntry = &entry;
#if !ZF_CLASSIC
  ShowMagnified(entry.EntryName, 0);
#endif
  HighlightEntry(position);
  if (extended == 77) {
    SpellText(entry.EntryName);
  } else if (extended == 75) {
    // This system keeps no short names: there is nothing to spell.
    if (entry.ShortName.empty()) {
      PlayBeep();
    } else {
      SpellText(entry.ShortName);
    }
  } else {
    if (entry.Marked) PlayBeep();
    SpeakText(entry.EntryName);
  }
}

// Whether the folded, upper-cased name holds the (already folded) search text.
bool NameMatches(const FileListEntry& entry, const std::string& folded, bool substring) {
  const std::string name = FoldFileNameForSort(platform::Cp1252UpperCase(entry.EntryName));
  // The rfind from 0 can match only at the very start, so it is a prefix test: "PORT" is found in
  // "REPORT.TXT" as a substring but not as a prefix.
  return substring ? name.find(folded) != std::string::npos : name.rfind(folded, 0) == 0;
}

#if ZF_CLASSIC
// The earlier search: always a new text, from the first entry; no match leaves the position
// after the last entry.
void ClassicSearch(int32_t& position, bool substring) {
  PlayMessageWave("_BUSCAR");
  std::string text;
  for (;;) {
    const uint8_t key = WaitForKey();
    if (key == 8) {
      if (text.empty()) {
        PlayBeep();
      } else {
        const auto removed = static_cast<uint8_t>(text.back());
        text.pop_back();
        PlayMessageWave("_DEL");
        SpeakChar(removed);
      }
    } else if (key == 27) {
      return;
    } else if (key == 13) {
      break;
    } else if (key == kFocusGained || key == kFocusLost) {
    } else if (key >= 32) {
      SpeakChar(key);
      text += static_cast<char>(key);
    } else {
      // The second byte of an extended key is read here, otherwise the next pass would take it for
      // a typed character.
      if (key == 0) WaitForKey();
      PlayBeep();
      PlayBeep();
      PlayBeep();
    }
  }
  const std::string folded = FoldFileNameForSort(platform::Cp1252UpperCase(text));
  if (!folded.empty()) {
    for (int32_t p = 0; p < EntryCount(); ++p) {
      if (NameMatches(EntryAt(p), folded, substring)) {
        PlayMessageWave("_ACHEI");
        position = p;
        return;
      }
    }
  }
  // An empty text also comes here. The position after the last entry makes the browsing step beep
  // instead of announcing an entry.
  PlayMessageWave("_NAOACH");
  position = EntryCount();
}
#endif

// Applies one key of a step; sets `end` for a key the step does not handle.
void ApplyKey(int32_t& position, uint8_t key, uint8_t extended, bool& end) {
  // Taken before the key acts. Moves may leave the position beyond either resting place;
  // BrowseFileListStep brings it back afterwards.
  const int32_t count = EntryCount();
  if (key != 0) {
    switch (key) {
      case kBlank:
        if (OnEntry(position)) SetMark(position, EntryAt(position).Marked ? 0 : 1);
        break;
      case '+':
        SetMark(position, 1);
        break;
      case '-':
        SetMark(position, 0);
        break;
      case '*':
      case '/':
        for (FileListEntry& entry : *ActiveFileList()) entry.Marked = key == '*' ? 1 : 0;
        DrawFileList();
        break;
      case kFocusGained:
        break;
      // Holds the browsing until another key is queued; that key is left for the step's own
      // WaitForKey.
      case kFocusLost:
        while (!IsKeyWaiting()) platform::Windows().WaitMessage();
        break;
      default:
        end = true;
        break;
    }
    return;
  }
  switch (extended) {
#if ZF_CLASSIC
    case 63:
      ClassicSearch(position, false);
      break;
    case 98:
      ClassicSearch(position, true);
      break;
#else
    case 63:
      SearchFileList(position, false, ShiftHeld());
      break;
    case 98:
      SearchFileList(position, true, ShiftHeld());
      break;
#endif
    case 72:
      FileListUp(position);
      break;
    case 73:
      // No stop at the top is needed: from position 3 this reaches -7, which the step turns into
      // -1. With Shift held each entry passed is unmarked.
      for (int i = 0; i < 10; ++i) FileListUp(position);
      break;
    case 80:
      FileListDown(position);
      break;
    case 81:
      for (int i = 0; i < 10; ++i) FileListDown(position);
      break;
    case 71:
    case 132:
      if (ShiftHeld()) {
        // Clears the marks from the first entry through the current one. The limit keeps the loop
        // inside the list when the position is the one after the last entry.
        const int32_t last = std::min(position, count - 1);
        for (int32_t p = 0; p <= last; ++p) EntryAt(p).Marked = 0;
        PlayBeep();
        DrawFileList();
      }
      position = 0;
      break;
    case 79:
    case 118:
      if (ShiftHeld()) {
        // Marks from the current entry through the last; a position of -1 counts as 0 and so marks
        // the whole list.
        for (int32_t p = std::max(position, 0); p < count; ++p) EntryAt(p).Marked = 1;
        PlayBeep();
        DrawFileList();
      }
      position = count - 1;
      break;
    // Nothing moves, but the keys must be listed here so that they do not end the step:
    // AnnounceEntry does the spelling from the same code.
    case 75:
    case 77:
      break;
    default:
      end = true;
      break;
  }
}

}  // namespace

// With Shift, both the entry left and the one reached are marked. Ten steps from 0 in a list of 20
// therefore mark 0 to 10, and beep at most once, since each later step starts on an entry already
// marked.
void FileListDown(int32_t& position) {
  const bool shift = ShiftHeld();
  if (shift && OnEntry(position)) {
    if (!EntryAt(position).Marked) PlayBeep();
    SetMark(position, 1);
  }
  ++position;
  if (shift && OnEntry(position)) SetMark(position, 1);
}

// Unlike FileListDown, Shift changes only the entry being left: ten steps up from 12 unmark 12 to
// 3 and stop on 2, whose mark stays as it was.
void FileListUp(int32_t& position) {
  if (ShiftHeld() && OnEntry(position)) {
    if (EntryAt(position).Marked) PlayClick();
    SetMark(position, 0);
  }
  --position;
}

// Returns 13 with the text as typed, possibly empty, or 27 with it emptied. The text is cleared
// first, so the previous search is lost even when this one is cancelled.
uint8_t ReadSearchText(std::string& text) {
  text.clear();
  for (;;) {
    const uint8_t key = WaitForKey();
    if (key == 13) return 13;
    if (key == 27) {
      text.clear();
      PlayBeep();
      PlayBeep();
      return 27;
    }
    if (key == 8) {
      if (text.empty()) {
        PlayBeep();
      } else {
        PlayMessageWave("_DEL");
        SpeakChar(static_cast<uint8_t>(text.back()));
        text.pop_back();
      }
    } else if (key == 0) {
      // The code byte first: the beep drops keys typed ahead, and would take it.
      WaitForKey();
      PlayBeep();
    } else if (key >= 32 && key != kFocusGained && key != kFocusLost) {
      SpeakChar(key);
      text += static_cast<char>(key);
    }
  }
}

// Searches from the entry after the current one to the end, without wrapping. If 2 and 6 match, a
// repeat from 2 goes to 6, and a repeat from 6 reports no match and stays there. The callers read
// Shift before the text is typed, so it belongs to the function key.
void SearchFileList(int32_t& position, bool repeat, bool substring) {
  if (!repeat) {
    PlayMessageWave("_BUSCAR");
    if (ReadSearchText(SearchText) == 27 || SearchText.empty()) return;
  }
  const int32_t remembered = position;
  SearchText = FoldFileNameForSort(platform::Cp1252UpperCase(SearchText));
  // An empty text (a repeat before any search) finds nothing rather than every entry.
  if (!SearchText.empty()) {
    for (int32_t p = std::max(position + 1, 0); p < EntryCount(); ++p) {
      if (NameMatches(EntryAt(p), SearchText, substring)) {
        PlayMessageWave("_ACHEI");
        position = p;
        return;
      }
    }
  }
  PlayMessageWave("_NAOACH");
  position = remembered;
}

void BrowseFileListStep(int32_t& position, uint8_t& key, uint8_t& extended) {
  const int32_t count = EntryCount();
  const auto& w = FileListWindow;
  // Needs a list that is not empty, as the upper limit would otherwise be -1. A position of -1
  // left by an earlier step becomes 0.
  position = std::clamp(position, 0, count - 1);
  ScrollFileListTo(position, true);
  MoveCursorTo(w.Left, w.Top + position - w.FirstVisible);
  // The first pass thus moves nothing and only announces the starting entry.
  key = kFocusGained;
  bool end = false;
  for (;;) {
    if (OnEntry(position)) {
      CurrentFileEntry = &EntryAt(position);
      DrawCurrentFileEntry(position);
    }
    ApplyKey(position, key, extended, end);
    // Large jumps are cut to the resting places: in a list of 5, Page Down from 3 gives 13, which
    // becomes 5.
    if (position < 0) position = -1;
    if (position >= count) position = count;
    if (position == -1 || position == count) {
      PlayBeep();
      ScrollFileListTo(position, false);
      MoveCursorTo(w.Right, w.Bottom);
#if !ZF_CLASSIC
      ShowMagnified("", 0);
#endif
    } else {
      ScrollFileListTo(position, false);
      if (!end) AnnounceEntry(position, extended);
    }
    if (end) break;
    WaitWhileSpeakingOrKey();
    key = WaitForKey();
    // Resets the code for ordinary keys; a 77 left from an earlier key would make AnnounceEntry
    // spell the name again.
    extended = kBlank;
    if (key == 0) extended = WaitForKey();
#if !ZF_CLASSIC
    StopSpeaking();
#endif
  }
#if !ZF_CLASSIC
  ClearMagnifier();
#endif
  // Enter at a resting place gives -1 as ESC does, so the caller never receives a position outside
  // the list.
  if (position == -1 || position == count || key == 27) {
    position = -1;
  } else {
    HighlightEntry(position);
    SetForegroundColor(15);
  }
}

// An ending key other than Tab, ESC or Enter just starts another step, which announces the entry
// again; from a resting place that step begins at entry 0.
int32_t BrowseFileList(int32_t start) {
  int32_t position = start;
  uint8_t key = kFocusGained, extended = kBlank;
  for (;;) {
    BrowseFileListStep(position, key, extended);
    if (key == 9) return kTabResult;
    if (key == 27) return -1;
    if (key == 13) return position;
  }
}

namespace {

// Goes back to the folder that was current when the chooser opened, however it ends.
class CurrentFolderKeeper {
 public:
  CurrentFolderKeeper() : folder_(platform::CurrentFolderOnDisk()) {}
  ~CurrentFolderKeeper() {
    if (!folder_.empty()) platform::SetCurrentFolderOnDisk(folder_);  // a failure is ignored
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

// Writes the screen back and releases the list, however the browsing ends.
class OpenList {
 public:
  // Early returns leave area_saved false, so the screen is written back only after
  // SaveFileListArea has run, while the list is released in either case.
  ~OpenList() {
    FreeFileList();
    if (area_saved) RestoreFileListArea();
  }
  bool area_saved = false;
};

}  // namespace

// The result stays empty when the rectangle has no rows, the folder cannot be entered, no file
// matches or the user cancels. Tab gives "@TAB@" with an empty disk name.
void SelectFileFromList(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        const std::string& path_mask, uint16_t attribute, int32_t sort_order,
                        std::string& result, std::string* result_on_disk) {
  result.clear();
  if (result_on_disk != nullptr) result_on_disk->clear();
  // The rectangle stays on the screen, and one without rows opens nothing.
  const int32_t columns = ConsoleScreenSize.columns, rows = ConsoleScreenSize.rows;
  left = std::clamp(left, 1, columns);
  right = std::clamp(right, left, columns);
  top = std::max(top, 1);
  bottom = std::min(bottom, rows);
  if (top > rows || bottom < top) return;

  // Declared before the list, so it is destroyed after it: the screen is restored first and the
  // folder last.
  const CurrentFolderKeeper keeper;
  size_t split = path_mask.size();
  while (split > 0 && path_mask[split - 1] != platform::kPathSeparator) --split;
  const std::string folder_part = path_mask.substr(0, split);
  const std::string mask = path_mask.substr(split);
  if (!folder_part.empty() &&
      !platform::SetCurrentFolderOnDisk(platform::NativePath(folder_part))) {
    return;
  }
  const std::string listed = platform::CurrentFolderOnDisk();
  OpenList list;
  BuildFileList(mask, attribute);
  if (EntryCount() == 0) return;
  SortFileList(sort_order);
  if (right == columns && bottom == rows) right = columns - 1;
  SetFileListWindow(left, top, right, bottom);
  SaveFileListArea();
  list.area_saved = true;
  const int32_t chosen = BrowseFileList(0);
  if (chosen == kTabResult) {
    result = "@TAB@";
  } else if (chosen >= 0) {
    const FileListEntry& entry = EntryAt(chosen);
    std::string shown_folder, folder_on_disk;
    // A file from the starting folder is returned as a bare name, one from elsewhere with its full
    // folder. ReadFileNameWithMask tells the two apart by the separator.
    if (listed != keeper.folder()) {
      folder_on_disk = listed;
      if (folder_on_disk.empty() || folder_on_disk.back() != platform::kPathSeparator) {
        folder_on_disk += platform::kPathSeparator;
      }
      shown_folder = platform::ShownFileName(folder_on_disk);
    }
    result = shown_folder + entry.EntryName;
    if (result_on_disk != nullptr) *result_on_disk = folder_on_disk + entry.NameOnDisk;
  }
}

// Tab empties the field and ESC empties the results; other ending keys accept the text, except Up
// and Down, which open the list at the cursor. After a list closes, only Tab returns to the field.
void ReadFileNameWithMask(int32_t list_rows, const std::string& mask, std::string& file_name,
                          std::string* file_name_on_disk) {
  std::string text;
  for (;;) {
    const uint8_t key = EditField(text, GetCursorColumn(), GetCursorRow(), 255, true);
    if (key == 9) {
      text.clear();
      continue;
    }
    if (key == 27) {
#if !ZF_CLASSIC
      ClearMagnifier();
#endif
      file_name.clear();
      if (file_name_on_disk != nullptr) file_name_on_disk->clear();
      return;
    }
    file_name = text;
    if (file_name_on_disk != nullptr) *file_name_on_disk = platform::NativePath(text);
    if (key != 72 && key != 80) return;
    // No room for a list: say so and go on editing what was typed.
    if (list_rows < 1) {
      PlayBeep();
      continue;
    }
    std::string path_mask(platform::TrimBelow33(text));
    if (!path_mask.empty() && path_mask.back() != platform::kPathSeparator &&
        platform::IsFolderOnDisk(platform::NativePath(path_mask))) {
      path_mask += platform::kPathSeparator;
    }
    const size_t separator = path_mask.rfind(platform::kPathSeparator);
    const std::string folder_part =
        separator == std::string::npos ? std::string() : path_mask.substr(0, separator + 1);
    if (path_mask.empty() || path_mask.back() == platform::kPathSeparator) path_mask += mask;
    const int32_t column = GetCursorColumn(), row = GetCursorRow();
    std::string picked, picked_on_disk;
    SelectFileFromList(column, row, ConsoleScreenSize.columns, row + list_rows - 1, path_mask,
                       platform::kAttributeArchive, 0, picked, &picked_on_disk);
    if (picked == "@TAB@") {
      PlayClick();
      PlayClick();
      text.clear();
      continue;
    }
    if (picked.find(platform::kPathSeparator) != std::string::npos) {
      file_name = picked;
      if (file_name_on_disk != nullptr) *file_name_on_disk = picked_on_disk;
    } else {
      // A bare name gets back the folder as typed, so "./a*" with "abc.txt" picked gives
      // "./abc.txt". If nothing was picked, only the folder part remains.
      file_name = folder_part + picked;
      if (file_name_on_disk != nullptr) {
        *file_name_on_disk = platform::NativePath(folder_part) + picked_on_disk;
      }
    }
    return;
  }
}

void ReadFileName(int32_t list_rows, std::string& file_name, std::string* file_name_on_disk) {
  ReadFileNameWithMask(list_rows, "*.*", file_name, file_name_on_disk);
}
