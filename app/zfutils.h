// Small services the application's operations share: the one way the application ends itself,
// splitting file names, the screen header and window caption, checking an input file, copying
// a folder tree, favourite folders, and finding the converter and the player.
#ifndef ZENTAFLUX_APP_ZFUTILS_H_
#define ZENTAFLUX_APP_ZFUTILS_H_

#include <cstdint>
#include <functional>
#include <string>

// The header line of every screen and the window caption (Windows-1252).
inline constexpr char kProgramTitle[] =
    "Zentaflux - Conversor multim\xED"
    "dia";

// The converter and the player, as LocateConverterTools found them (paths as the system names
// them).
extern std::string FfmpegPath;
extern std::string FfplayPath;

// Says goodbye (ZFFIM and the closing sound), waits for the words, shuts speech down, closes
// the console window and ends the program.
[[noreturn]] void EndProgram();

// Name splitters over paths with "/" between folders; a text without the separator they look
// for comes back whole (or, for the folder part, empty).
// The text before the extension's "." of the last name ("/a/b.c/faixa.mp3" -> "/a/b.c/faixa");
// a name without an extension, or a hidden name such as ".config", is kept whole.
std::string StripExtension(const std::string& text);
// The last name of a path; a final "/" is kept with it ("/a/b/" -> "b/").
std::string ExtractAfterLastBackslash(const std::string& text);
// The folder of a path, without its final "/" ("/a/b/c" -> "/a/b", "/a/b/" -> "/a").
std::string ExtractBeforeLastBackslash(const std::string& text);

// Clears the screen and writes the title line (background colour 1) and an empty line.
void ShowHeader();
// Clears the screen (which shows the window) and gives the window the program's title.
void SetProgramTitle();

// True when `name` names an existing file (a folder does not count). An empty name says
// ZFDESIST, a missing file ZFINARQ.
bool CheckInputFile(const std::string& name);
// The same for a name chosen in the file chooser: `name` as shown (empty when the user gave up),
// `name_on_disk` as the system knows it, which is what is looked for.
bool CheckInputFile(const std::string& name, const std::string& name_on_disk);

// Whether a file (not a folder) or a folder of exactly this name exists; names are Windows-1252.
bool IsExistingFile(const std::string& name);
bool IsExistingFolder(const std::string& name);

// Copies the folder `source_on_disk` with everything in it into the folder
// `destination_on_disk` (as destination/<source's name>; both as the system names them); links
// are copied as links, special files are left out. False when anything could not be copied,
// when the destination does not exist, or when it lies inside the source.
bool CopyFolderTree(const std::string& source_on_disk, const std::string& destination_on_disk);

// Offers the favourite folders of [PREFERIDOS] DIRPREF1..50 ("folder,label"; a folder "*NAME"
// is the user's special folder NAME, such as *Personal or *My Music; a folder is found as the
// settings rule says, platform::SettingPath) in a pop-up menu; a chosen folder that exists is
// stored in `folder` as its full path with a final "/", as shown, and in `folder_on_disk` as the
// system names it (what to open: a Cyrillic folder shows "?"). Otherwise (ESC, no favourites, a
// missing folder) both keep their values. Says nothing itself.
void ChooseFavouriteFolder(std::string& folder, std::string* folder_on_disk = nullptr);

// True when the two paths on disk name one file: the same name spelled differently
// ("x.wav" and "./x.wav"), a link to it or a hard link. A path that does not exist is nobody's
// same file.
bool IsSameFile(const std::string& first_on_disk, const std::string& second_on_disk);
// Every operation that writes a file from another calls this before it starts anything: when
// the output would be the input (the converter would destroy the input), it says so and gives
// true.
bool RefuseSameFile(const std::string& input_on_disk, const std::string& output_on_disk);

// A name typed for a file that goes into the output folder: true when it holds no folder; a
// name with "/" is refused with a word and gives false.
bool CheckPlainFileName(const std::string& name);
// Lets the user edit, in a field of `max_length` characters, the name of a file that goes into
// the output folder, proposed in `name`; `ask` writes and says the question. An empty name is
// asked again, and so is a name with "/" (said why); false after ESC.
bool EditOutputFileName(std::string& name, int32_t max_length, const std::function<void()>& ask);

// A number as the run time's general floating-point text: up to 15 significant digits, a comma
// for the decimal separator (the program speaks Brazilian Portuguese), the exponent form below
// 0,00001 and from 1E15 ("4,76837158203125", "0,5", "1,5E-6").
std::string FormatGeneralFloat(double value);

// Reads [ZENTAFLUX] FFMPEG and FFPLAY (defaults /usr/bin/ffmpeg and /usr/bin/ffplay) into
// FfmpegPath and FfplayPath by the settings' path rule; true when both name existing files.
bool LocateConverterTools();

#endif  // ZENTAFLUX_APP_ZFUTILS_H_
