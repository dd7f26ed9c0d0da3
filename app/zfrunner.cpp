// Running the converter and the player.
#include "app/zfrunner.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/zfprograms.h"
#include "app/zfutils.h"
#include "app/zfvars.h"
#include "console/kxcrt.h"
#include "platform/cp1252.h"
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

// Programs started here that are still running, with the partial output to delete, the line
// to say and the grace to give them should the application end under them.
struct Started {
  platform::ProcessId pid = 0;
  std::string output_to_delete;
  std::string said_if_stopped;
  int grace_steps = kStopGraceSteps;
};
std::vector<Started> g_started;
bool g_end_handler_added = false;

void RemovePartialOutput(const std::string& path_on_disk) {
  std::error_code ec;
  if (!path_on_disk.empty()) fs::remove(path_on_disk, ec);
}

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
    RemovePartialOutput(started.output_to_delete);
    if (!started.said_if_stopped.empty()) lines.push_back(started.said_if_stopped);
  }
  for (const std::string& line : lines) SayStopped(line);
}

void Track(platform::ProcessId pid, const std::string& output_to_delete,
           const std::string& said_if_stopped = {}, int grace_steps = kStopGraceSteps) {
  if (!g_end_handler_added) {
    platform::AddEndHandler(&StopEverythingStarted, platform::EndStep::kStopPrograms);
    g_end_handler_added = true;
  }
  g_started.push_back(Started{pid, output_to_delete, said_if_stopped, grace_steps});
}

void Untrack(platform::ProcessId pid) {
  std::erase_if(g_started, [pid](const Started& s) { return s.pid == pid; });
}

platform::ProcessId Start(const std::vector<std::string>& argv) {
  platform::ProcessOptions options;
  options.null_standard_handles = true;
  options.native_arguments = true;
  return platform::StartProcess(argv, options);
}

bool EntryExists(const std::string& path_on_disk) {
  std::error_code ec;
  return !path_on_disk.empty() && fs::exists(fs::symlink_status(path_on_disk, ec));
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

RunResult RunConverter(const ConverterJob& job) {
  std::vector<std::string> argv = ConverterCommand();
  argv.insert(argv.end(), job.arguments.begin(), job.arguments.end());
  // Only what this run makes may be deleted.
  const bool output_existed = EntryExists(job.output_on_disk);
  const std::string deletable =
      output_existed || job.keep_partial_output ? std::string() : job.output_on_disk;

  const platform::ProcessId pid = Start(argv);
  if (pid == 0) return RunResult::kFailed;
  Track(pid, deletable);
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
        StopProgram(pid);
        RemovePartialOutput(deletable);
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
  const bool succeeded =
      status == 0 && (job.output_on_disk.empty() || GetFileSizeBytes(job.output_on_disk) > 0);
  if (!succeeded) RemovePartialOutput(deletable);
  return succeeded ? RunResult::kSucceeded : RunResult::kFailed;
}

void PlayMediaFile(const std::string& file_on_disk) {
  const platform::ProcessId pid = Start(PlayerCommand(file_on_disk));
  if (pid == 0) return;
  Track(pid, {});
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
  Track(pid, {}, said_if_stopped,
        static_cast<int>(stop_grace_milliseconds / kWatchStepMilliseconds));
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
  if (pid != 0) Track(pid, {});
  return pid;
}

bool IsReadableMedia(const std::string& file_on_disk) {
  if (GetFileSizeBytes(file_on_disk) <= 0) return false;
  const platform::ProcessId pid = Start(MediaCheckCommand(file_on_disk));
  if (pid == 0) return false;
  Track(pid, {});
  while (!platform::WaitProcessFor(pid, kWatchStepMilliseconds)) PauseMilliseconds(0);
  const int status = platform::WaitProcess(pid);
  Untrack(pid);
  return status == 0;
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
