// Main-menu key F: the title files of a video DVD joined into one .VOB file in the output folder
// by the program's own reads and writes, the disc ejected, and the joined file converted.
#ifndef ZENTAFLUX_APP_ZFDVDCONV_H_
#define ZENTAFLUX_APP_ZFDVDCONV_H_

#include <string>
#include <vector>

#include "platform/files.h"

// The disc's VIDEO_TS folder below where it is mounted, whatever the letter case of its name
// (discs are often mounted in lower case); empty when there is none. Paths on disk.
std::string FindVideoFolder(const std::string& mount_point_on_disk);

// The title files to join from a VIDEO_TS folder, in name order (the order in which the
// player plays them): every file named *.VOB in any letter case, except VIDEO_TS.VOB and the
// menus *_0.VOB. Paths on disk.
std::vector<std::string> ListTitleFiles(const std::string& video_folder_on_disk);

// Appends the title file to `output`, the window answering meanwhile; a missing file is
// skipped (kMissing), one that fails to read or cannot all be written stops it.
platform::AppendResult AppendFileToOutput(const std::string& path_on_disk,
                                          platform::ReplacementFile& output);

// Joins the title files into `joined` (Windows-1252), which replaces a file of that name only
// when the whole join has been written; false, having said why, when a title file fails to
// read or the join cannot be written.
bool JoinTitleFiles(const std::vector<std::string>& titles, const std::string& joined);

// Key F: the whole operation. The current folder is never changed (a current folder inside the
// disc would keep it from being ejected).
void ConvertVideoDisc();

#endif  // ZENTAFLUX_APP_ZFDVDCONV_H_
