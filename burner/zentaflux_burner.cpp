// zentaflux-burner: erases, ejects and burns discs for Zentaflux with Debian's own tools. The
// drive is always named (-device:), each value is one argument, and the exit status is that
// of the tool that failed (0 when every step succeeded).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "burner/burn_jobs.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/posix/end_signals.h"
#include "platform/posix/posix_system.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace {

constexpr char kUsage[] =
    "usage: zentaflux-burner --erase|--eject -device:DEV\n"
    "       zentaflux-burner -burn-iso -device:DEV -file:IMAGE [-speed N] [-close] [-eject]\n"
    "       zentaflux-burner -burn-data|--burn-audio -device:DEV -file:FOLDER [-name:NAME]\n"
    "                        [-speed N] [-close] [-eject]\n"
    "DEV is /dev/srN, or stdio:/path for a file standing in for a drive.\n";

// Once the burner is asked to end (SIGTERM, SIGHUP, SIGINT or another signal that would have
// ended it at once: end_signals.h), the tool at work is stopped in order and nothing more is
// started.
bool Interrupted() { return platform::EndSignalReceived(); }

// How often the wait for a tool looks whether the burner was asked to end.
constexpr uint32_t kWatchStepMilliseconds = 20;
constexpr int kStopGraceSteps = burner::kStopGraceMilliseconds / kWatchStepMilliseconds;

// Runs one tool and waits for it: its exit status (ToolExitStatus), or kExitFailed when it could
// not be started, or kExitInterrupted when the burner was asked to end (the tool was stopped
// first).
int Run(const burner::Argv& argv) {
  if (Interrupted()) return burner::kExitInterrupted;
  platform::ProcessOptions options;
  options.native_arguments = true;
  const platform::ProcessId pid = platform::StartProcess(argv, options);
  if (pid == 0) {
    std::cerr << "zentaflux-burner: " << argv[0] << " could not be started\n";
    return burner::kExitFailed;
  }
  int stopping_steps = -1;  // counted from the request to end
  while (!platform::WaitProcessFor(pid, kWatchStepMilliseconds)) {
    if (!Interrupted()) continue;
    if (stopping_steps < 0) {
      std::cerr << "zentaflux-burner: asked to end; stopping " << argv[0] << "\n";
      platform::KillProcess(pid);
    } else if (stopping_steps == kStopGraceSteps) {
      platform::KillProcess(pid, true);
    }
    ++stopping_steps;
  }
  const int status = platform::WaitProcess(pid);
  if (Interrupted()) return burner::kExitInterrupted;
  return burner::ToolExitStatus(status);
}

// A file standing in for the drive must be there to be erased or ejected: xorriso would take a
// missing one, or a folder, for an empty disc and succeed.
bool StandInDriveMissing(const std::string& device) {
  constexpr std::string_view kStdio = "stdio:";
  if (device.compare(0, kStdio.size(), kStdio) != 0) return false;
  const fs::path path = device.substr(kStdio.size());
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!ec && fs::exists(status) && !fs::is_directory(status)) return false;
  std::cerr << "zentaflux-burner: " << path.string()
            << (fs::is_directory(status) ? " is a folder, not a disc image\n"
                                         : " does not exist: no disc to erase or eject\n");
  return true;
}

std::string ReadHead(const fs::path& path, size_t size, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::string head(size, '\0');
  in.read(head.data(), static_cast<std::streamsize>(size));
  head.resize(static_cast<size_t>(in.gcount()));
  return head;
}

// The cue sheet beside a BIN image: the same name with .cue in any letter case.
fs::path FindCueSheet(const fs::path& image) {
  std::error_code ec;
  const std::string stem = platform::UpperAscii(image.stem().string());
  for (fs::directory_iterator it(image.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path& candidate = it->path();
    if (platform::UpperAscii(candidate.stem().string()) == stem &&
        platform::UpperAscii(candidate.extension().string()) == ".CUE" && it->is_regular_file(ec)) {
      return candidate;
    }
  }
  return {};
}

int BurnImage(const burner::BurnRequest& request, const fs::path& image) {
  bool ok = false;
  const std::string head = ReadHead(image, 32768 + 8 * 2048, ok);
  if (!ok) {
    std::cerr << "zentaflux-burner: cannot read " << image.string() << "\n";
    return burner::kExitUsage;
  }
  if (burner::LooksLikeDataImage(head)) return Run(burner::DataImageCommand(request, image));
  if (platform::UpperAscii(image.extension().string()) == ".BIN") {
    const fs::path cue = FindCueSheet(image);
    if (!cue.empty()) {
      // The cue sheet names its BIN relative to its own folder.
      std::error_code ec;
      fs::current_path(cue.parent_path(), ec);
      return Run(burner::CueImageCommand(request, cue.string()));
    }
  }
  std::cerr << "zentaflux-burner: " << image.string()
            << " is neither an ISO 9660 or UDF image nor a BIN image with its cue sheet\n";
  return burner::kExitUnsupportedImage;
}

int BurnAudio(const burner::BurnRequest& request, const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_error;
    if (it->is_regular_file(type_error)) files.push_back(it->path());
  }
  if (ec) {
    std::cerr << "zentaflux-burner: cannot list " << folder.string() << "\n";
    return burner::kExitUsage;
  }
  std::sort(files.begin(), files.end());
  const std::string temp = platform::MakeUniqueFolder(
      platform::ProgramText(fs::temp_directory_path(ec).string()), "zentaflux-audio-");
  if (temp.empty()) {
    std::cerr << "zentaflux-burner: no temporary folder for the tracks\n";
    return burner::kExitFailed;
  }
  const fs::path tracks = platform::NativePath(temp);
  const std::string ffmpeg = "ffmpeg";
  std::vector<std::string> waves;
  int status = 0;
  for (const fs::path& file : files) {
    if (Interrupted()) {
      status = burner::kExitInterrupted;
      break;
    }
    if (Run(burner::AudioProbeCommand(ffmpeg, file.string())) != 0) {
      std::cerr << "zentaflux-burner: no audio in " << file.string() << ", left out\n";
      continue;
    }
    const std::string number = std::to_string(waves.size() + 1);
    const fs::path wave =
        tracks /
        ("track" + std::string(3 - std::min<size_t>(3, number.size()), '0') + number + ".wav");
    status = Run(burner::TrackToWaveCommand(ffmpeg, file.string(), wave.string()));
    if (status == burner::kExitInterrupted) break;
    if (status != 0) {
      std::cerr << "zentaflux-burner: " << file.string() << " could not be converted\n";
      break;
    }
    waves.push_back(wave.string());
  }
  if (status == 0 && waves.empty()) {
    std::cerr << "zentaflux-burner: no audio track in " << folder.string() << "\n";
    status = burner::kExitNothingToBurn;
  }
  if (status == 0) status = Run(burner::AudioDiscCommand(request, waves));
  fs::remove_all(tracks, ec);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  platform::WatchEndSignals();
  platform::PosixSystem system;
  platform::SetSystem(&system);
  std::vector<std::string> args(argv + 1, argv + argc);
  burner::BurnRequest request;
  std::string error;
  if (!burner::ParseBurnArguments(args, request, error)) {
    std::cerr << "zentaflux-burner: " << error << "\n" << kUsage;
    return burner::kExitUsage;
  }
  std::error_code ec;
  const fs::path file = request.file.empty() ? fs::path() : fs::absolute(request.file, ec);
  switch (request.verb) {
    case burner::Verb::kErase:
      if (StandInDriveMissing(request.device)) return burner::kExitNoDrive;
      return Run(burner::EraseCommand(request));
    case burner::Verb::kEject:
      if (StandInDriveMissing(request.device)) return burner::kExitNoDrive;
      return Run(burner::EjectCommand(request));
    case burner::Verb::kBurnImage:
      return BurnImage(request, file);
    case burner::Verb::kBurnData:
    case burner::Verb::kBurnAudio: {
      if (!fs::is_directory(file, ec)) {
        std::cerr << "zentaflux-burner: " << file.string() << " is not a folder\n";
        return burner::kExitUsage;
      }
      // Held until the burn has ended, its tool stopped: the program that staged the folder may
      // be killed meanwhile, and its next start removes what nobody holds.
      const std::unique_ptr<platform::FolderHold> hold = platform::HoldFolder(file.string());
      if (hold == nullptr) {
        std::cerr << "zentaflux-burner: " << file.string() << " is gone, or being removed\n";
        return burner::kExitUsage;
      }
      return request.verb == burner::Verb::kBurnData
                 ? Run(burner::DataDiscCommand(request, file.string()))
                 : BurnAudio(request, file);
    }
    case burner::Verb::kNone:
      break;
  }
  return burner::kExitUsage;
}
