// Running the converter and the player.
#include "app/zfrunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/zfprograms.h"
#include "app/zfutils.h"
#include "app/zfvars.h"
#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/window.h"
#include "speech/kxfala.h"

namespace fs = std::filesystem;

namespace {

// The watch's step: the longest a key waits to be taken (the program's end is seen at once),
// and with the click the ticking's period while the user asks for it.
constexpr uint32_t kWatchStepMilliseconds = 10;
// A program asked to end is forced after this many steps (5 seconds), counted rather than
// timed so that the wait is the same whatever clock the console runs on.
constexpr int kStopGraceSteps = 5000 / kWatchStepMilliseconds;

// Programs started here that are still running, with the line to say and the grace to give
// them should the application end under them. Their temporary outputs go in the end's later
// step, once every program has stopped.
struct Started {
  platform::ProcessId pid = 0;
  std::string said_if_stopped;
  int grace_steps = kStopGraceSteps;
};
std::vector<Started> g_started;
bool g_end_handler_added = false;

// Less room than this for a new file in the output's folder after a run means the disk (or the
// user's quota) refused the converter: it writes at most 32 KiB at once, and what the system
// refused stays free. The room of a disk that took the whole output is seldom that small.
constexpr uint64_t kRoomOfAFullDisk = 64 << 10;

// Asks the program to end, forces it after the grace steps and collects it. While the
// application ends, no message may be dispatched any more.
void StopAndCollect(platform::ProcessId pid, bool dispatch_messages,
                    int grace_steps = kStopGraceSteps) {
  platform::KillProcess(pid);
  for (int steps = 0; !platform::WaitProcessFor(pid, kWatchStepMilliseconds); ++steps) {
    if (dispatch_messages) PumpAllMessages();
    if (steps >= grace_steps) {
      platform::KillProcess(pid, true);
      break;
    }
  }
  platform::WaitProcess(pid);
}

// Says what was cut short while the window is still there (the end stops the programs before
// it closes the window); the wait is bounded, the program must end whatever the sound does.
void SayStopped(const std::string& line) {
  if (!ConsoleCreated) return;
  WriteLineAndSpeak(line);
  for (int steps = 0; steps < kStopGraceSteps && IsSpeaking(); ++steps) {
    PauseMilliseconds(kWatchStepMilliseconds);
  }
}

// The application is ending (closed window, a signal, the display lost, program end): nothing
// it started outlives it. Every program is stopped before anything is said.
void StopEverythingStarted() {
  g_end_handler_added = false;
  std::vector<std::string> lines;
  while (!g_started.empty()) {
    const Started started = g_started.back();
    g_started.pop_back();
    StopAndCollect(started.pid, false, started.grace_steps);
    if (!started.said_if_stopped.empty()) lines.push_back(started.said_if_stopped);
  }
  for (const std::string& line : lines) SayStopped(line);
}

void Track(platform::ProcessId pid, const std::string& said_if_stopped = {},
           int grace_steps = kStopGraceSteps) {
  if (!g_end_handler_added) {
    platform::AddEndHandler(&StopEverythingStarted, platform::EndStep::kStopPrograms);
    g_end_handler_added = true;
  }
  g_started.push_back(Started{pid, said_if_stopped, grace_steps});
}

void Untrack(platform::ProcessId pid) {
  std::erase_if(g_started, [pid](const Started& s) { return s.pid == pid; });
}

platform::ProcessId Start(const std::vector<std::string>& argv, bool capture_output = false) {
  platform::ProcessOptions options;
  options.null_standard_handles = true;
  options.native_arguments = true;
  options.capture_output = capture_output;
  return platform::StartProcess(argv, options);
}

// Runs a program of ours to its end while window messages are dispatched; its exit status
// (-1 when it could not start), and its standard output when asked.
int RunToEnd(const std::vector<std::string>& argv, std::string* output = nullptr) {
  const platform::ProcessId pid = Start(argv, output != nullptr);
  if (pid == 0) return -1;
  Track(pid);
  while (!platform::WaitProcessFor(pid, kWatchStepMilliseconds)) PauseMilliseconds(0);
  if (output != nullptr) *output = platform::TakeProcessOutput(pid);
  const int status = platform::WaitProcess(pid);
  Untrack(pid);
  return status;
}

// What keeps the output's place from taking `output_on_disk`, looked at before a temporary is
// removed (it holds the room it took); `otherwise` when nothing does.
RunFailure FailureCause(const std::string& output_on_disk, RunFailure otherwise) {
  fs::path folder = fs::path(output_on_disk).parent_path();
  if (folder.empty()) folder = ".";
  const RunFailure place = OutputPlaceProblem(folder.string());
  return place != RunFailure::kNone ? place : otherwise;
}

// Has the converter write `temporary` where the arguments name `output_on_disk`; false when
// they do not name it.
bool WriteInstead(std::vector<std::string>& argv, const std::string& output_on_disk,
                  const std::string& temporary) {
  const auto named = std::find(argv.rbegin(), argv.rend(), AbsoluteFileArgument(output_on_disk));
  if (named == argv.rend()) return false;
  *named = AbsoluteFileArgument(temporary);
  return true;
}

// A capture cut short by the user: what it wrote goes under the output's name when it holds
// media, unless the output's place had already stopped it (a converter may go on after its
// writes are refused); else the temporary is removed.
void PlaceCapture(const ConverterJob& job, platform::ReplacementFile& output, RunReport& said) {
  said.failure = FailureCause(job.output_on_disk, RunFailure::kNone);
  said.output_placed = said.failure == RunFailure::kNone &&
                       IsReadableMedia(output.temporary_path()) && output.Commit(/*sync=*/true);
  output.Abandon();
}

void ReportProgress(const ConverterJob& job) {
  ShowHeader();
  std::string line = "Convertendo arquivo " + job.progress_name;
  const int64_t size = GetFileSizeBytes(job.progress_file_on_disk);
  if (size >= 0) line += " (" + ProgressFigure(size) + " MB)";
  WriteLineAndSpeak(line);
}

// ESC: true when the user confirms the cancel.
bool ConfirmCancel() {
  ShowHeader();
  WriteLineAndSpeak("Confirma o cancelamento da opera\xE7\xE3o atual?");
  const uint8_t answer = WaitForKey();
  SpeakChar(answer);
  return platform::UpperAscii(static_cast<char>(answer)) == 'S';
}

}  // namespace

RunResult RunConverter(const ConverterJob& job, RunReport* report) {
  RunReport unused;
  RunReport& said = report != nullptr ? *report : unused;
  said = RunReport{};
  const auto failed = [&](RunFailure failure) {
    said.failure = failure;
    return RunResult::kFailed;
  };
  std::vector<std::string> argv = ConverterCommand();
  argv.insert(argv.end(), job.arguments.begin(), job.arguments.end());
  const bool has_output = !job.output_on_disk.empty();
  platform::ReplacementFile output;
  if (has_output) {
    // A folder removed while the user was choosing, or a disk already full, is said before
    // anything starts.
    const RunFailure cause = FailureCause(job.output_on_disk, RunFailure::kNone);
    if (cause != RunFailure::kNone) return failed(cause);
    if (!output.BeginOnDisk(job.output_on_disk, platform::TemporaryName::kHiddenKeepingExtension)) {
      return failed(BeginFailure(output, job.output_on_disk, RunFailure::kConverter));
    }
    if (!WriteInstead(argv, job.output_on_disk, output.temporary_path())) {
      return failed(RunFailure::kConverter);
    }
  }

  const platform::ProcessId pid = Start(argv);
  if (pid == 0) return failed(RunFailure::kConverter);
  Track(pid);
  while (!platform::WaitProcessFor(pid, kWatchStepMilliseconds)) {
    if (TickWhileWaiting) PlayClick();
    // Looking for a key dispatches the window's messages: it keeps painting and queuing keys.
    if (!IsKeyWaiting()) continue;
    // One byte a turn: the second byte of an extended key comes as a character of its own.
    const uint8_t key = WaitForKey();
    if (key == 13) {
      if (!job.progress_file_on_disk.empty()) ReportProgress(job);
    } else if (key == 32) {
      PlayBeep();
      TickWhileWaiting = !TickWhileWaiting;
    } else if (key == 27) {
      if (ConfirmCancel()) {
        WriteLineAndSpeak("Opera\xE7\xE3o cancelada.");
        // Asked to end, the converter finishes what it has written, which a capture keeps.
        StopProgram(pid);
        if (has_output && job.keep_partial_output) PlaceCapture(job, output, said);
        return RunResult::kCancelled;
      }
    } else {
      const char upper = platform::UpperAscii(static_cast<char>(key));
      if ((upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'Z')) {
        SpeakText(
            "Por favor, aguarde enquanto a opera\xE7\xE3o \xE9 executada ou tecle ESC para "
            "cancelar.");
      }
    }
  }
  const int status = platform::WaitProcess(pid);
  Untrack(pid);
  if (!has_output) return status == 0 ? RunResult::kSucceeded : failed(RunFailure::kConverter);
  // Whether the output's place stopped the converter is asked whatever its status, while the
  // temporary still holds the room it took: the converter may end with status 0 though the
  // disk refused part of what it wrote, and a capture's ends with another when its stream
  // breaks, which keeps what was captured.
  const RunFailure place = FailureCause(job.output_on_disk, RunFailure::kNone);
  const bool readable = place == RunFailure::kNone && (status == 0 || job.keep_partial_output) &&
                        IsReadableMedia(output.temporary_path());
  said.output_placed = readable && output.Commit(/*sync=*/true);
  if (said.output_placed) {
    return status == 0 ? RunResult::kSucceeded : failed(RunFailure::kConverter);
  }
  RunFailure cause = place;
  if (cause == RunFailure::kNone) {
    cause = FailureCause(job.output_on_disk, status == 0 && !readable ? RunFailure::kEmptyResult
                                                                      : RunFailure::kConverter);
  }
  output.Abandon();
  return failed(cause);
}

RunFailure OutputPlaceProblem(const std::string& folder_on_disk) {
  switch (platform::FolderWriteProblem(folder_on_disk, kRoomOfAFullDisk)) {
    case platform::WriteProblem::kFolderGone:
      return RunFailure::kFolderGone;
    case platform::WriteProblem::kNoRoom:
      return RunFailure::kDiskFull;
    case platform::WriteProblem::kNoPermission:
      return RunFailure::kNoPermission;
    case platform::WriteProblem::kNone:
      break;
  }
  return RunFailure::kNone;
}

RunFailure BeginFailure(const platform::ReplacementFile& output, const std::string& output_on_disk,
                        RunFailure otherwise) {
  return output.disk_full() ? RunFailure::kDiskFull : FailureCause(output_on_disk, otherwise);
}

bool IsOutputPlaceFailure(RunFailure failure) {
  return failure == RunFailure::kFolderGone || failure == RunFailure::kDiskFull ||
         failure == RunFailure::kNoPermission;
}

void SayRunFailure(RunFailure failure) {
  switch (failure) {
    case RunFailure::kFolderGone:
      WriteLineAndSpeak("O diret\xF3rio de destino n\xE3o existe mais.");
      break;
    case RunFailure::kDiskFull:
      WriteLineAndSpeak("O disco de destino est\xE1 cheio.");
      break;
    case RunFailure::kNoPermission:
      WriteLineAndSpeak("Sem permiss\xE3o para gravar no diret\xF3rio de destino.");
      break;
    case RunFailure::kEmptyResult:
      WriteLineAndSpeak("O resultado ficou vazio; nenhum arquivo foi gravado.");
      break;
    case RunFailure::kNone:
    case RunFailure::kConverter:
      break;
  }
}

void PlayMediaFile(const std::string& file_on_disk) {
  const platform::ProcessId pid = Start(PlayerCommand(file_on_disk));
  if (pid == 0) return;
  Track(pid);
  while (!platform::WaitProcessFor(pid, kWatchStepMilliseconds)) {
    bool stop = false;
    while (IsKeyWaiting()) {
      const uint8_t key = WaitForKey();
      if (key == 0) {
        WaitForKey();  // an extended key's code: dropped with it
      } else if (key == 27) {
        stop = true;
      }
    }
    if (stop) {
      StopProgram(pid);
      return;
    }
  }
  platform::WaitProcess(pid);
  Untrack(pid);
}

int RunProgramTakingNoKeys(const std::vector<std::string>& argv, const std::string& said_if_stopped,
                           uint32_t stop_grace_milliseconds) {
  const platform::ProcessId pid = Start(argv);
  if (pid == 0) return -1;
  Track(pid, said_if_stopped, static_cast<int>(stop_grace_milliseconds / kWatchStepMilliseconds));
  // The tick once a second, counted in steps like the grace.
  constexpr int kStepsPerTick = 1000 / kWatchStepMilliseconds;
  for (int steps = 0; !platform::WaitProcessFor(pid, kWatchStepMilliseconds); ++steps) {
    if (steps % kStepsPerTick == 0) PlayClick();
    // Looking for a key keeps the window answering; what was typed is dropped.
    while (IsKeyWaiting()) WaitForKey();
  }
  const int status = platform::WaitProcess(pid);
  Untrack(pid);
  while (IsKeyWaiting()) WaitForKey();
  return status;
}

void StopProgram(platform::ProcessId pid) {
  StopAndCollect(pid, true);
  Untrack(pid);
}

platform::ProcessId StartBackgroundProgram(const std::vector<std::string>& argv) {
  const platform::ProcessId pid = Start(argv);
  if (pid != 0) Track(pid);
  return pid;
}

bool IsReadableMedia(const std::string& file_on_disk) {
  if (GetFileSizeBytes(file_on_disk) <= 0) return false;
  return RunToEnd(MediaCheckCommand(file_on_disk)) == 0;
}

std::optional<double> MediaDurationSeconds(const std::string& file_on_disk) {
  std::string text;
  if (RunToEnd(DurationProbeCommand(file_on_disk), &text) != 0) return std::nullopt;
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
  return seconds;
}

int64_t GetFileSizeBytes(const std::string& path_on_disk) {
  std::error_code ec;
  if (path_on_disk.empty()) return -1;
  const uintmax_t size = fs::file_size(path_on_disk, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

std::string ProgressFigure(int64_t size_bytes) {
  return FormatGeneralFloat(static_cast<double>(size_bytes) / 1024 / 1024).substr(0, 6);
}
