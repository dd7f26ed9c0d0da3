// Converting one file (main-menu key C) or every file of one format in a folder tree (key D),
// each into the output folder, through the converter runner.
#ifndef ZENTAFLUX_APP_ZFCONVERT_H_
#define ZENTAFLUX_APP_ZFCONVERT_H_

#include <string>

// The whole dialogue of key C: the input file, the output name, the target format (and audio
// options), the conversion, then the offer to play the result.
void ConvertFile();

// The whole dialogue of key D: the folder, the source and target formats (and audio options),
// then every file of the source format below the folder converted into the same folders under
// the output folder (the output folder followed by the file's own folder path). An output this
// run already made is never replaced: the later file of that output name is left out. A failure
// of the output's place (a full disk, a folder gone or not writable) ends the run. Says how many
// were converted, and how many failed (with that cause), were cancelled or left out (by name);
// success only when every file was converted. The current folder is left as it was.
void ConvertFolder();

// Whether a file name has the format's extension (any letter case); RealMedia files (.rm) count
// as RMVB.
bool HasFormatExtension(const std::string& name, const std::string& format);

// The folder a file of a folder conversion is written into: the output folder followed by the
// file's own absolute folder (paths on disk).
std::string MirroredFolder(const std::string& output_folder_on_disk,
                           const std::string& file_on_disk);

#endif  // ZENTAFLUX_APP_ZFCONVERT_H_
