// Running the converter and the player while the user waits: the converter is started from an
// argument vector and watched by its process id (never by its name, so another ffmpeg on the
// machine is neither waited for nor stopped); meanwhile ENTER tells the input's size, SPACE
// turns a ticking sound on or off and ESC, confirmed with S, cancels. The player is watched
// the same way and ESC stops it. What the converter makes appears under its name only when it
// is whole (ConverterJob). Closing the program stops whatever these started, then removes the
// unfinished outputs.
#ifndef ZENTAFLUX_APP_ZFRUNNER_H_
#define ZENTAFLUX_APP_ZFRUNNER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"

enum class RunResult {
  kSucceeded,  // the converter ended with status 0 and its output is in place (RunConverter)
  kFailed,     // it could not start, ended with another status, or left nothing playable
  kCancelled,  // the user cancelled ("Operação cancelada." has been said)
};

// Why a run failed, for the line said after its failure message.
enum class RunFailure {
  kNone,
  kConverter,     // the converter could not start or failed (a capture: its stream broke)
  kFolderGone,    // the output's folder does not exist (any more)
  kDiskFull,      // the output's disk, or the user's quota, has no room left
  kNoPermission,  // the user may not write in the output's folder
  kEmptyResult,   // the converter ended well but what it wrote holds no media
};

// Whether the failure lies in the output's place (its folder or disk), which every later run
// into it would meet too.
bool IsOutputPlaceFailure(RunFailure failure);

// What keeps the folder from taking a new output now: it is gone, its disk is full (less room
// than a converter's write needs), it may not be written; kNone when nothing does.
RunFailure OutputPlaceProblem(const std::string& folder_on_disk);

// Why the new file `output_on_disk` could not be begun (ReplacementFile::Begin failed): its disk
// full, or what keeps its folder from taking it; `otherwise` when neither.
RunFailure BeginFailure(const platform::ReplacementFile& output, const std::string& output_on_disk,
                        RunFailure otherwise = RunFailure::kNone);

// What a run left, for the lines said after it.
struct RunReport {
  // The output is under its name, whole and synced. False too when the disk failed to sync its
  // folder after the rename: the output then has its name, and the run has failed.
  bool output_placed = false;
  RunFailure failure = RunFailure::kNone;
};

// One converter run.
struct ConverterJob {
  // What follows ConverterCommand() (zfprograms.h), paths on disk: ConversionArguments and
  // its siblings build it, naming output_on_disk as the file written.
  std::vector<std::string> arguments;
  // The file the run makes, on disk. The converter writes a hidden temporary file beside it
  // instead (same extension, so the same format); the temporary replaces it only when the run
  // succeeded and holds media the converter reads back. Until then an older file of that name
  // stays as it was; a cancelled, failed or interrupted run (the program ending) removes the
  // temporary once the converter has ended. Empty: no output is checked.
  std::string output_on_disk;
  // A capture: what it wrote before a cancel, or before its stream ended or broke, is put in
  // place too, when it is media the converter reads back; never what it wrote before the
  // output's folder or disk stopped it.
  bool keep_partial_output = false;
  // The file whose size ENTER reports, on disk, and its name in that report; with an empty
  // progress_file_on_disk ENTER does nothing.
  std::string progress_file_on_disk;
  std::string progress_name;
};

// Runs the converter and waits for it, handling the progress keys, as described above; what
// became of the output and why it failed go to `report` when given.
RunResult RunConverter(const ConverterJob& job, RunReport* report = nullptr);

// The line that says why a run failed (the folder is gone, the disk is full, the folder may
// not be written, the result is empty), said after the operation's own failure message;
// nothing for a converter failure.
void SayRunFailure(RunFailure failure);

// Plays the file and returns when the player has ended: at the end of the media, or when the
// user presses ESC (other keys typed meanwhile are dropped).
void PlayMediaFile(const std::string& file_on_disk);

// Runs a program that takes no key while it works (the disc burner) and waits for it, the tick
// sounding once a second. Keys typed meanwhile are dropped: none may cut what is said when it
// ends, nor reach the next menu. Should the application end meanwhile, the program is asked to
// end, forced after `stop_grace_milliseconds` and waited for first, and `said_if_stopped` is
// said. Its exit status; -1 when it could not be started or did not end by itself.
int RunProgramTakingNoKeys(const std::vector<std::string>& argv, const std::string& said_if_stopped,
                           uint32_t stop_grace_milliseconds);

// Stops a program this application started: asks it to end (the converter then finishes its
// file), forces it after 5 seconds, and collects it. Window messages are dispatched meanwhile.
void StopProgram(platform::ProcessId pid);

// Starts a program that runs beside the application (the player listening to a capture); it is
// stopped with StopProgram, or when the program ends. 0 when it could not start.
platform::ProcessId StartBackgroundProgram(const std::vector<std::string>& argv);

// Whether the file holds media the converter can decode (MediaCheckCommand), waiting for it
// while window messages are dispatched; an empty or missing file does not.
bool IsReadableMedia(const std::string& file_on_disk);

// The media's duration in seconds as the prober reads it (DurationProbeCommand), waiting for it
// while window messages are dispatched; nothing when the file does not say or cannot be read.
std::optional<double> MediaDurationSeconds(const std::string& file_on_disk);

// The file's size in bytes, or -1 when it cannot be read.
int64_t GetFileSizeBytes(const std::string& path_on_disk);

// The progress line's figure: the size in mebibytes, general float text cut to 6 characters
// (5,000,000 bytes give "4,7683").
std::string ProgressFigure(int64_t size_bytes);

#endif  // ZENTAFLUX_APP_ZFRUNNER_H_
