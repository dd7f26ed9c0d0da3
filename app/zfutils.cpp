// Small services the application's operations share.
#include "app/zfutils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "app/zfmsg.h"
#include "console/kxcrt.h"
#include "console/minireg.h"
#include "platform/system.h"
#include "speech/dialogs/kxedit.h"
#include "speech/dialogs/kxpopup.h"
#include "speech/kxfala.h"
#include "speech/kxsettings.h"

namespace fs = std::filesystem;

// These helpers stand between the dialogues and the system: they check names, pick folders, copy
// trees, format numbers and find the converter's programs. Names come in two forms, the one shown
// to the user and the one on disk, and only the latter goes to file system calls. The checks that
// refuse an answer speak the reason themselves, so a caller just returns or asks again. FfmpegPath
// and FfplayPath are shared state, empty until LocateConverterTools fills them, so it has to run
// before they are used.
std::string FfmpegPath;
std::string FfplayPath;

namespace {

constexpr char kSeparator = platform::kPathSeparator;
constexpr int kFavouriteCount = 50;
constexpr size_t kFavouriteLabelLength = 99;
constexpr char kShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";

// "folder,label", read whole: the folder is a path, never cut.
std::string FavouriteValue(int n) {
  return ReadFamilyWholeSetting("PREFERIDOS", "DIRPREF" + std::to_string(n));
}

// The position of the last separator before the text's last character, or npos.
size_t LastSeparatorBeforeEnd(const std::string& text) {
  // For shorter texts size() - 2 would wrap round to a huge position and the search would cover
  // the whole text.
  if (text.size() < 2) return std::string::npos;
  return text.rfind(kSeparator, text.size() - 2);
}

// Copies one entry into `to`; every failure is counted, the rest goes on.
void CopyEntry(const fs::path& from, const fs::path& to, int& failures) {
  // Recurses through folders. The status is that of the entry itself, not of a link's target, so a
  // linked folder is recreated as a link and not entered; a link pointing back up the tree cannot
  // cause endless recursion.
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(from, ec);
  if (ec) {
    ++failures;
  } else if (fs::is_symlink(status)) {
    fs::copy_symlink(from, to, ec);
    if (ec) ++failures;
  } else if (fs::is_directory(status)) {
    // A folder that already exists is no error, so the copy merges into it. A new one takes its
    // attributes from the source folder.
    fs::create_directory(to, from, ec);
    if (ec || !fs::is_directory(to)) {
      ++failures;
      // Without a destination folder none of the children could be placed, so the subtree is given
      // up here.
      return;
    }
    fs::directory_iterator it(from, ec), end;
    if (ec) ++failures;
    // Each nested call has its own error code, so a child's failure does not stop its siblings;
    // only an error in reading this folder ends the loop.
    for (; !ec && it != end; it.increment(ec)) {
      CopyEntry(it->path(), to / it->path().filename(), failures);
    }
    if (ec) ++failures;
  } else if (fs::is_regular_file(status)) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) ++failures;
  } else {
    ++failures;  // a device, pipe or socket is not copied
  }
}

}  // namespace

// The order matters: the farewell must have been spoken before speech is shut down, hence the
// polling every 10 milliseconds.
void EndProgram() {
  SayMessage("ZFFIM");
  PlayMessageWave("e_end");
  while (IsSpeaking()) PauseMilliseconds(10);
  ShutdownSpeech();
  CloseConsoleAndHalt();
}

// Only the last extension goes: "aula.01.mp3" gives "aula.01". "/a.b/c" and ".config" come back
// unchanged.
std::string StripExtension(const std::string& text) {
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos) return text;
  const size_t separator = text.rfind(kSeparator);
  const size_t name_start = separator == std::string::npos ? 0 : separator + 1;
  if (dot <= name_start) return text;  // in a folder's name, or a hidden name's leading dot
  return text.substr(0, dot);
}

// A trailing separator is skipped in the search but kept in the result: "/home/docs/" gives
// "docs/". A text without an earlier separator is returned whole.
std::string ExtractAfterLastBackslash(const std::string& text) {
  const size_t at = LastSeparatorBeforeEnd(text);
  return at == std::string::npos ? text : text.substr(at + 1);
}

// "/home/docs/" gives "/home". The result is empty both for a bare name and for an entry directly
// under the root, such as "/home".
std::string ExtractBeforeLastBackslash(const std::string& text) {
  const size_t at = LastSeparatorBeforeEnd(text);
  return at == std::string::npos ? std::string() : text.substr(0, at);
}

void ShowHeader() {
  ClearConsole();
  SetBackgroundColor(1);
  std::cout << kProgramTitle << "\r\n" << std::flush;
  SetBackgroundColor(0);
  std::cout << "\r\n" << std::flush;
}

void SetProgramTitle() {
  ClearConsole();
  SetConsoleTitle(kProgramTitle);
}

bool IsExistingFile(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(platform::NativePath(name), ec);
}

bool IsExistingFolder(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_directory(platform::NativePath(name), ec);
}

bool CheckInputFile(const std::string& name) {
  // An empty name is passed on unconverted, so that the other overload can report it as an
  // abandoned question.
  return CheckInputFile(name, name.empty() ? std::string() : platform::NativePath(name));
}

// An empty name means the user gave up and gets a different message from a name that is missing or
// is not a regular file.
bool CheckInputFile(const std::string& name, const std::string& name_on_disk) {
  if (name.empty()) {
    SayMessage("ZFDESIST");
    return false;
  }
  std::error_code ec;
  if (!fs::is_regular_file(name_on_disk, ec)) {
    SayMessage("ZFINARQ");
    return false;
  }
  return true;
}

bool CopyFolderTree(const std::string& source_on_disk, const std::string& destination_on_disk) {
  std::error_code ec;
  // Links are resolved on both sides, so the containment test below also holds for a destination
  // reached through a link.
  const fs::path from = fs::weakly_canonical(source_on_disk, ec);
  if (ec || !fs::is_directory(from, ec)) return false;
  const fs::path into = fs::weakly_canonical(destination_on_disk, ec);
  if (ec || !fs::is_directory(into, ec)) return false;
  // A copy into the folder itself would copy its own copy for ever.
  const fs::path relative = into.lexically_relative(from);
  // From "/a/b", the destination "/a/b/c" is relative "c" and "/a/b" itself is ".", both refused;
  // "/a/x" is "../x" and passes.
  if (!relative.empty() && *relative.begin() != "..") return false;
  // The copy bears the name the folder was given by (a link's own name, not its target's).
  fs::path given = fs::absolute(source_on_disk, ec).lexically_normal();
  // A path typed with a trailing slash, such as "/music/", has an empty last component; its parent
  // "/music" carries the name.
  if (given.filename().empty()) given = given.parent_path();
  const fs::path name = given.filename();
  if (ec || name.empty()) return false;  // the root has no name to copy it under
  int failures = 0;
  CopyEntry(from, into / name, failures);
  // A false result does not mean that nothing was copied: entries that succeeded stay in the
  // destination.
  return failures == 0;
}

void ChooseFavouriteFolder(std::string& folder, std::string* folder_on_disk) {
  std::cout << "\r\n" << std::flush;
  int count = 0;
  // The settings are read twice because the menu has to be opened with its item count before the
  // items are added.
  for (int n = 1; n <= kFavouriteCount; ++n) count += !FavouriteValue(n).empty();
  OpenPopupMenu(49, GetCursorRow(), 50, count, 4);
  std::vector<std::string> folders;
  for (int n = 1; n <= kFavouriteCount; ++n) {
    const std::string value = FavouriteValue(n);
    if (value.empty()) continue;
    const size_t comma = value.find(',');
    // The folder as written: UTF-8 from an editor, Windows-1252, or any bytes that name it.
    folders.push_back(comma == std::string::npos ? std::string()
                                                 : platform::SettingPath(value.substr(0, comma)));
    const std::string label = comma == std::string::npos ? value : value.substr(comma + 1);
    AddPopupItem("", label.substr(0, kFavouriteLabelLength));
  }
  SortPopupItems();
  const int32_t choice = RunPopupMenu();
  std::string chosen =
      choice >= 1 && choice <= static_cast<int32_t>(folders.size()) ? folders[choice - 1] : "";
  // A leading asterisk marks a system folder: the rest is the name of a value under the Shell
  // Folders key, and a value that cannot be read counts as no choice.
  if (!chosen.empty() && chosen[0] == '*') {
    std::string special;
    chosen =
        ReadRegistryText(RegistryRoot::kCurrentUser, kShellFoldersKey + chosen.substr(1), special)
            ? special
            : std::string();
  }
  // From here on, each early return leaves both of the caller's strings as they were.
  if (chosen.empty()) return;
  // The folder as the system spells it (links resolved); the current folder is not changed.
  std::error_code ec;
  std::string full = fs::canonical(chosen, ec).string();
  if (ec || !fs::is_directory(full, ec)) return;
  if (full.back() != kSeparator) full += kSeparator;
  folder = platform::ShownFileName(full);
  if (folder_on_disk != nullptr) *folder_on_disk = full;
}

bool IsSameFile(const std::string& first_on_disk, const std::string& second_on_disk) {
  std::error_code ec;
  if (first_on_disk.empty() || second_on_disk.empty()) return false;
  // The files are compared by identity, not by spelling, so links to one file count as the same.
  // An output that does not exist yet gives false.
  const bool same = fs::equivalent(first_on_disk, second_on_disk, ec);
  return !ec && same;
}

bool RefuseSameFile(const std::string& input_on_disk, const std::string& output_on_disk) {
  if (!IsSameFile(input_on_disk, output_on_disk)) return false;
  WriteLineAndSpeak(
      "O arquivo de sa\xED"
      "da seria o pr\xF3prio arquivo de entrada; nada foi feito.");
  return true;
}

// An empty name passes, so callers test for that themselves.
bool CheckPlainFileName(const std::string& name) {
  if (name.find(platform::kPathSeparator) == std::string::npos) return true;
  WriteLineAndSpeak(
      "O nome do arquivo n\xE3o pode conter uma barra; ele ser\xE1 salvo no diret\xF3rio de "
      "sa\xED"
      "da.");
  return false;
}

bool EditOutputFileName(std::string& name, int32_t max_length, const std::function<void()>& ask) {
  for (;;) {
    ask();
    const uint8_t key = EditField(name, GetCursorColumn(), GetCursorRow(), max_length, true);
    std::cout << "\r\n" << std::flush;
    if (key == 27) return false;
    // An empty name asks again without a message of its own. The text is not reset between rounds.
    if (!name.empty() && CheckPlainFileName(name)) return true;
  }
}

std::string FormatGeneralFloat(double value) {
  // Zero must be caught before the logarithm below, which has no finite value for it. Infinities
  // and NaN also come out as "0".
  if (value == 0 || !std::isfinite(value)) return "0";
  char buffer[64];
  const double magnitude = std::fabs(value);
  std::string text;
  if (magnitude < 1e-5 || magnitude >= 1e15) {
    // One digit before the point and 14 after make 15 significant digits. 2.5e-7 loses its
    // trailing zeros and the exponent's padding, and ends as "2,5E-7".
    std::snprintf(buffer, sizeof buffer, "%.14E", value);
    text = buffer;
    const size_t e = text.find('E');
    std::string mantissa = text.substr(0, e);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    const int exponent = std::atoi(text.c_str() + e + 1);
    text = mantissa + "E" + std::to_string(exponent);
  } else {
    const int integer_digits = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    // 4.76837158203125 has one integer digit and so gets 14 decimals; 0.05 counts as -1 and gets
    // 16. The floor at 0 matters because printf treats a negative precision as omitted and would
    // print six decimals.
    const int decimals = std::max(0, 15 - integer_digits);
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    text = buffer;
    // Zeros are trimmed only after a decimal point; otherwise 100000000000000, printed without
    // decimals, would shrink to "1".
    if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
  }
  // The comma is put in last because the trimming above looks for a point.
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

bool LocateConverterTools() {
  FfmpegPath = ReadFamilyPathSetting("ZENTAFLUX", "FFMPEG");
  FfplayPath = ReadFamilyPathSetting("ZENTAFLUX", "FFPLAY");
  // The default applies only when the setting is empty. A configured path that names no file is
  // not replaced by it, and the function then returns false.
  if (FfmpegPath.empty()) FfmpegPath = "/usr/bin/ffmpeg";
  if (FfplayPath.empty()) FfplayPath = "/usr/bin/ffplay";
  std::error_code ec;
  return fs::is_regular_file(FfmpegPath, ec) && fs::is_regular_file(FfplayPath, ec);
}
