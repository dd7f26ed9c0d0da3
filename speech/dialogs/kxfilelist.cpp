/*
 * Reads the current folder into one module-owned list, orders it, and paints part of it in a
 * screen rectangle. Building replaces the previous list; sorting then rearranges it in place, and
 * the drawing routines address its entries by 0-based position. FileListWindow is shared by
 * scrolling, drawing, saving and restoring, so SetFileListWindow has to run first, and the
 * rectangle must stay the same between saving the area and restoring it.
 */
#include "speech/dialogs/kxfilelist.h"

#include <algorithm>
#include <memory>

#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "platform/file_mask.h"
#include "speech/kxfala.h"

FileListWindowState FileListWindow;
FileListEntry* CurrentFileEntry = nullptr;

namespace {

std::unique_ptr<FileList> g_list;

// What lies under the window while it is shown.
struct SavedArea {
  // One element per cell, row by row from the top left; the same index in both vectors means the
  // same cell.
  std::vector<uint8_t> chars, attrs;
  uint8_t text_attribute = 0;
  int32_t column = 1, row = 1;
  bool saved = false;
};
SavedArea g_saved;

int32_t EntryCount() { return g_list ? static_cast<int32_t>(g_list->size()) : 0; }

// The search's own exclusion, then the attribute test of the original directory search.
bool PassesAttributeFilter(uint32_t attributes, uint16_t wanted) {
  constexpr uint32_t kExcluded = platform::kAttributeHidden | platform::kAttributeSystem |
                                 platform::kAttributeVolume | platform::kAttributeDirectory;
  // Each of the four kinds in kExcluded has to be asked for: one such bit that `wanted` lacks
  // rejects the entry.
  if ((attributes & kExcluded & ~static_cast<uint32_t>(wanted)) != 0) return false;
  // Every wanted bit must be present, so with `wanted` 0 whatever survived the line above passes.
  if ((attributes & wanted) == wanted) return true;
  // Asking for exactly the archive bit also accepts plain files that do not carry it.
  return (attributes & (platform::kAttributeDirectory | platform::kAttributeVolume)) == 0 &&
         wanted == platform::kAttributeArchive;
}

// The search pattern of one mask: every mask acts as a name prefix.
std::string PatternOfMask(const std::string& mask) {
  // "AB" becomes "AB*.*", "*.TX" becomes "*.TX*", and an empty mask becomes "*.*".
  return mask + (mask.find('.') != std::string::npos ? "*" : "*.*");
}

// Text order: a..z as A..Z, then byte values; a prefix comes first.
int32_t CompareText(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned bytes, so that accented letters, 128 and up, come after the ASCII ones
    // even where char is signed.
    const auto x = static_cast<uint8_t>(platform::UpperAscii(a[i]));
    const auto y = static_cast<uint8_t>(platform::UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The result may refer to `scratch`, which must therefore outlive it; comparing two entries takes
// two separate scratch strings.
const std::string& SortKeyOf(const FileListEntry& entry, std::string& scratch) {
  if (!entry.SortKey.empty() || entry.EntryName.empty()) return entry.SortKey;
  scratch = FoldFileNameForSort(entry.EntryName);
  return scratch;
}

// Writes `text` cut to `width` cells (nothing for a width below 1).
void WriteCut(const std::string& text, int32_t width) {
  // Cast to size_t, a negative width would become huge and let the whole text through.
  if (width <= 0) return;
  WriteConsoleText(text.size() > static_cast<size_t>(width) ? text.substr(0, width) : text);
}

}  // namespace

// The returned list stays owned by the module: the next build or FreeFileList destroys it. Its
// entries are unsorted until SortFileList runs.
FileList* BuildFileList(const std::string& masks, uint16_t attribute) {
  FreeFileList();
  g_list = std::make_unique<FileList>();
  std::vector<std::string> patterns;
  for (size_t start = 0;;) {
    const size_t bar = masks.find('|', start);
    // At the last mask `bar` is npos, and the oversized count makes substr take the rest. For
    // "*.C|*.H" the cuts are "*.C" from 0 and, with the bar at 3, "*.H" from 4.
    patterns.push_back(PatternOfMask(masks.substr(start, bar - start)));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<platform::FolderEntry> found;
  const auto matches_a_mask = [&patterns](std::string_view name) {
    for (const std::string& pattern : patterns) {
      if (platform::MatchesFileMask(pattern, name)) return true;
    }
    return false;
  };
  // The quick listing leaves out the read-only bit; without full detail the filter would drop
  // every file when that bit is wanted.
  const bool read_only_asked = (attribute & platform::kAttributeReadOnly) != 0;
  platform::ListFolder(
      ".", found, matches_a_mask,
      read_only_asked ? platform::FolderDetail::kFull : platform::FolderDetail::kKind);
  std::erase_if(found, [attribute](const platform::FolderEntry& f) {
    return !PassesAttributeFilter(f.attributes, attribute);
  });
  // Folded once per file found, then copied, so neither a further mask nor a comparison has to
  // fold the name again.
  std::vector<std::string> sort_keys(found.size());
  for (size_t i = 0; i < found.size(); ++i) sort_keys[i] = FoldFileNameForSort(found[i].name);
  // Mask by mask, so that a name two masks match is listed twice.
  for (const std::string& pattern : patterns) {
    for (size_t i = 0; i < found.size(); ++i) {
      const platform::FolderEntry& f = found[i];
      if (patterns.size() > 1 && !platform::MatchesFileMask(pattern, f.name)) continue;
      FileListEntry entry;
      entry.WriteTime = f.write_time;
      entry.FileSize = f.size;
      entry.Attributes = f.attributes;
      entry.EntryName = f.name;
      entry.NameOnDisk = f.name_on_disk;
      entry.SortKey = sort_keys[i];
      entry.Detailed = f.detailed;
      g_list->push_back(std::move(entry));
    }
  }
  return g_list.get();
}

FileList* ActiveFileList() { return g_list.get(); }

// Entries move in place, so a position or pointer taken before the sort may mean another entry
// afterwards.
void SortFileList(int32_t order) {
  if (!g_list) return;
  if (order == 2 || order == 3) {
    for (FileListEntry& entry : *g_list) {
      if (entry.Detailed) continue;
      platform::FolderEntry f;
      f.name_on_disk = entry.NameOnDisk;
      f.attributes = entry.Attributes;
      // Looked up in the current folder, which must still be the one that was listed.
      platform::DescribeFolderEntry(".", f);
      entry.Attributes = f.attributes;
      entry.FileSize = f.size;
      entry.WriteTime = f.write_time;
      entry.Detailed = true;
    }
  }
  int32_t (*compare)(const FileListEntry&, const FileListEntry&) = &CompareFileNames;
  if (order == 1) compare = &CompareFileExtensions;
  if (order == 2) compare = &CompareFileSizes;
  if (order == 3) compare = &CompareFileTimes;
  std::stable_sort(g_list->begin(), g_list->end(),
                   [compare](const FileListEntry& a, const FileListEntry& b) {
                     // Two files of 100 bytes compare as 0 here and are ordered by their disk
                     // names. A file listed twice ties there too, and the stable sort keeps its
                     // copies in mask order.
                     const int32_t c = compare(a, b);
                     if (c != 0) return c < 0;
                     return a.NameOnDisk < b.NameOnDisk;
                   });
}

void FreeFileList() {
  g_list.reset();
  CurrentFileEntry = nullptr;
}

std::string FoldFileNameForSort(const std::string& text) { return UpperCaseNoAccents(text); }

std::string ExtractExtensionNoDot(const std::string& name) {
  const size_t dot = name.rfind('.');
  // "a.tar.gz" gives "gz". "name" and "name." both give an empty text, which sorts before every
  // other extension.
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

int32_t CompareFileNames(const FileListEntry& a, const FileListEntry& b) {
  std::string scratch_a, scratch_b;
  // Folded keys are upper case already: their bytes decide (compare works on unsigned bytes).
  const int c = SortKeyOf(a, scratch_a).compare(SortKeyOf(b, scratch_b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int32_t CompareFileExtensions(const FileListEntry& a, const FileListEntry& b) {
  const int32_t c =
      CompareText(ExtractExtensionNoDot(a.EntryName), ExtractExtensionNoDot(b.EntryName));
  return c != 0 ? c : CompareFileNames(a, b);
}

int32_t CompareFileSizes(const FileListEntry& a, const FileListEntry& b) {
  if (a.FileSize == b.FileSize) return 0;
  // Compared, not subtracted: a 64-bit difference would not fit the int32_t result.
  return a.FileSize < b.FileSize ? -1 : 1;
}

int32_t CompareFileTimes(const FileListEntry& a, const FileListEntry& b) {
  if (a.WriteTime == b.WriteTime) return 0;
  return a.WriteTime < b.WriteTime ? -1 : 1;
}

void SetFileListWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  FileListWindow.Left = left;
  FileListWindow.Top = top;
  FileListWindow.Right = right;
  FileListWindow.Bottom = bottom;
  FileListWindow.FirstVisible = 0;
  // Inclusive: rows 10 to 15 show positions 0 to 5.
  FileListWindow.LastVisible = bottom - top;
  FileListWindow.Width = right - left + 1;
  FileListWindow.EntryPrefix.assign(top == bottom ? 0 : 1, ' ');
}

void SaveFileListArea() {
  const auto& w = FileListWindow;
  g_saved = SavedArea{};
  g_saved.text_attribute = TextAttribute;
  g_saved.column = GetCursorColumn();
  g_saved.row = GetCursorRow();
  for (int32_t row = w.Top; row <= w.Bottom; ++row) {
    for (int32_t column = w.Left; column <= w.Right; ++column) {
      g_saved.chars.push_back(GetScreenChar(column, row));
      g_saved.attrs.push_back(GetScreenAttr(column, row));
    }
  }
  g_saved.saved = true;
}

void RestoreFileListArea() {
  if (!g_saved.saved) return;
  // The cells carry no coordinates; they are laid out again by the window's present rectangle, in
  // the order they were saved.
  const auto& w = FileListWindow;
  size_t cell = 0;
  for (int32_t row = w.Top; row <= w.Bottom; ++row) {
    MoveCursorTo(w.Left, row);
    std::string run;
    // No byte equals -1, so the first cell of each row always sets its colours.
    int32_t attribute = -1;
    for (int32_t column = w.Left; column <= w.Right && cell < g_saved.chars.size();
         ++column, ++cell) {
      const uint8_t cell_attribute = g_saved.attrs[cell];
      if (cell_attribute != attribute || run.size() >= 80) {
        WriteConsoleText(run);
        run.clear();
        attribute = cell_attribute;
        // The low four bits are the foreground, the high four the background: 0x6F gives 15 on 6.
        SetForegroundColor(cell_attribute & 0x0F);
        SetBackgroundColor(cell_attribute >> 4);
      }
      // A saved control byte would move the cursor; the screen never holds one as text.
      const uint8_t c = g_saved.chars[cell];
      run += static_cast<char>(c < 32 ? ' ' : c);
    }
    WriteConsoleText(run);
  }
  TextAttribute = g_saved.text_attribute;
  MoveCursorTo(g_saved.column, g_saved.row);
  g_saved = SavedArea{};
}

std::string FileListRowText(const FileListEntry& entry) {
  const auto& w = FileListWindow;
  const int32_t room = w.Width - static_cast<int32_t>(w.EntryPrefix.size());
  std::string text = w.EntryPrefix;
  // A negative room would turn into a huge count and leave the name uncut.
  if (room > 0) text += entry.EntryName.substr(0, room);
  return text;
}

void DrawFileList() {
  const auto& w = FileListWindow;
  const int32_t room = w.Width - static_cast<int32_t>(w.EntryPrefix.size());
  for (int32_t p = w.FirstVisible; p <= w.LastVisible; ++p) {
    MoveCursorTo(w.Left, w.Top + p - w.FirstVisible);
    SetForegroundColor(15);
    SetBackgroundColor(6);
    // Rows past the last entry are skipped, not blanked.
    if (p < 0 || p >= EntryCount()) continue;
    const FileListEntry& entry = (*g_list)[p];
    if (entry.Attributes & platform::kAttributeDirectory) SetForegroundColor(3);
    // Comes after the folder test so that a marked folder shows the mark's colour.
    if (entry.Marked) SetForegroundColor(2);
    std::string padded = entry.EntryName;
    // The blanks wipe what a longer name left on the row before scrolling.
    if (room > 0) padded.resize(std::max<size_t>(padded.size(), room), ' ');
    WriteCut(w.EntryPrefix + (room > 0 ? padded.substr(0, room) : std::string()), w.Width);
  }
}

// Both bounds move together, so the number of rows stays fixed, and the list is drawn once at the
// end. With positions 0 to 5 shown of 10 entries, going to 7 gives 2 to 7. Positions outside the
// list scroll no further than its ends.
void ScrollFileListTo(int32_t position, bool force_redraw) {
  auto& w = FileListWindow;
  bool moved = false;
  while (position < w.FirstVisible && w.FirstVisible > 0) {
    --w.FirstVisible;
    --w.LastVisible;
    moved = true;
  }
  while (position > w.LastVisible && w.LastVisible < EntryCount() - 1) {
    ++w.FirstVisible;
    ++w.LastVisible;
    moved = true;
  }
  if (moved || force_redraw) DrawFileList();
}

// Writes the name without padding and sets only the foreground, so it relies on DrawFileList
// having painted the row and left its background colour in force.
void DrawCurrentFileEntry(int32_t position) {
  const auto& w = FileListWindow;
  if (position < 0 || position >= EntryCount()) return;
  // An entry marked outside the window is drawn when the window reaches it, never over the
  // screen around the window.
  if (position < w.FirstVisible || position > w.LastVisible) return;
  const FileListEntry& entry = (*g_list)[position];
  MoveCursorTo(w.Left, w.Top + position - w.FirstVisible);
  if (entry.Marked) {
    SetForegroundColor(2);
  } else if (entry.Attributes & platform::kAttributeDirectory) {
    SetForegroundColor(3);
  } else {
    SetForegroundColor(15);
  }
  WriteCut(FileListRowText(entry), w.Width);
}
