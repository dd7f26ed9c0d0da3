// The outside programs the application starts (the converter ffmpeg and the player ffplay) and
// exactly what each one is given: an argument vector, one argument per option and per file,
// never a command line for a shell. Every text here is in the system's bytes (paths on disk), as
// the process start passes them on unchanged; local files are made absolute so that a name
// beginning with "-" or looking like "proto:" stays a file name.
#ifndef ZENTAFLUX_APP_ZFPROGRAMS_H_
#define ZENTAFLUX_APP_ZFPROGRAMS_H_

#include <string>
#include <vector>

// `path_on_disk` as an absolute path (the current folder before a relative one), lexically
// normal; empty stays empty.
std::string AbsoluteFileArgument(const std::string& path_on_disk);

// The converter's program and the options every run starts with: no keyboard reading, no
// banner, errors only, existing outputs overwritten. The operation's arguments follow.
std::vector<std::string> ConverterCommand();

// The input: "-i" and the absolute file; an image whose name holds "%" is read as that one
// file, not as a numbered sequence.
void AppendConverterInput(std::vector<std::string>& arguments, const std::string& input_on_disk);

// What the converter needs, besides its defaults, to write `format` (a table name, any case)
// here: the picture dropped for an audio target, one frame written literally for an image,
// MPEG-4 video and AAC sound in 3GP, the RealMedia writer for RMVB, the AMR encoder.
std::vector<std::string> TargetFormatArguments(const std::string& format);

// Whether the converter here can write the format. Only AMR may be missing (Debian's ffmpeg has
// no AMR encoder); it is asked of the converter once per run.
bool IsFormatWritable(const std::string& format);
// The line that says why a format cannot be written here.
std::string FormatNotWritableText(const std::string& format);

// The arguments of each operation (after ConverterCommand). `format` is the target's table
// name; for formats that take audio options the options of the last AskAudioOptions come
// before the output. Files are paths on disk.
// One file, each file of a folder, and the joined title file of a video DVD.
std::vector<std::string> ConversionArguments(const std::string& input_on_disk,
                                             const std::string& format,
                                             const std::string& output_on_disk);
// A stretch of a file: read up to `end_time`, written from `start_time` (both hh:mm:ss, checked by
// the caller).
std::vector<std::string> SplitArguments(const std::string& input_on_disk,
                                        const std::string& start_time, const std::string& end_time,
                                        const std::string& format,
                                        const std::string& output_on_disk);
// A network stream into a file; the address is checked by the caller (never begins with "-").
std::vector<std::string> CaptureArguments(const std::string& address, const std::string& format,
                                          const std::string& output_on_disk);

// The player for a file: it ends by itself when the media ends, and says nothing.
std::vector<std::string> PlayerCommand(const std::string& file_on_disk);
// The player listening to a stream while it is captured: sound only, ending with the stream.
std::vector<std::string> ListenerCommand(const std::string& address);

// The converter reading the first second of a file's pictures and sound and throwing them
// away: it ends with status 0 only when the file holds media it can decode, at least one frame
// of it (a file whose streams hold nothing fails).
std::vector<std::string> MediaCheckCommand(const std::string& file_on_disk);

// The media prober beside the converter (ffprobe in the converter's folder) printing the file's
// duration in seconds, or "N/A" when the file does not say.
std::vector<std::string> DurationProbeCommand(const std::string& file_on_disk);

#endif  // ZENTAFLUX_APP_ZFPROGRAMS_H_
