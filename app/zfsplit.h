// Main-menu keys S and R: cutting the stretch of a media file between two times into a new file,
// and recording a network stream into a file until the user presses ESC, optionally listening
// to it meanwhile. Both run the converter through RunConverter and write into the output folder.
#ifndef ZENTAFLUX_APP_ZFSPLIT_H_
#define ZENTAFLUX_APP_ZFSPLIT_H_

#include <optional>
#include <string>

// A time typed as hh:mm:ss (two digits each, minutes and seconds below 60) in seconds;
// nothing for any other text.
std::optional<int> ParseClockTime(const std::string& text);

// Whether `address` can be given to the converter as a stream: a scheme and "://" ("http://",
// "rtsp://"...) followed by something, no blank or control character, and so never a text
// that the converter would read as an option or a local file.
bool IsStreamAddress(const std::string& address);

// Key S: asks the file, the start and end times and the target format, and writes
// <output folder>/<input's name>.<format>.
void SplitFile();

// Key R: asks the address, the file's name, the format and whether to listen, then records
// into <output folder>/<name>.<format> until ESC (confirmed) or the stream's end. The capture
// counts as done only when the file holds media that the converter can read.
void CaptureStream();

#endif  // ZENTAFLUX_APP_ZFSPLIT_H_
