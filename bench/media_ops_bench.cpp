// Keys F, S and R beside the bare tools: a video DVD's four title files (512 MiB in all, read
// from the page cache, on the output's file system or on another) joined by the program beside
// `cat` of the same files; a 40-second piece
// cut out of a 60-second WAV through the runner beside bare ffmpeg; a stream captured from a
// local server until its end through the runner, with the check that the capture plays, beside
// bare ffmpeg capturing the same stream.
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true and compare
// the medians of each pair.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/zfdvdconv.h"
#include "app/zfformats.h"
#include "app/zfprograms.h"
#include "app/zfrunner.h"
#include "app/zfutils.h"
#include "bench/peer_programs.h"
#include "bench/speaking_backend.h"

namespace {

namespace fs = std::filesystem;
using zfbench::BareFfmpeg;
using zfbench::Clock;
using zfbench::LongWave;
using zfbench::RunPeer;
using zfbench::SpawnPeer;
using zfbench::WaitPeer;

constexpr size_t kTitleBytes = 128u << 20;
constexpr int kTitles = 4;

fs::path OtherFileSystem() {
  return fs::path("/dev/shm") / ("zf-media-ops-bench-" + std::to_string(getpid()));
}

// The benchmark's files, removed when the program ends.
struct WorkFolder {
  fs::path path = fs::temp_directory_path() / ("zf-media-ops-bench-" + std::to_string(getpid()));
  WorkFolder() { fs::create_directories(path); }
  ~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::remove_all(OtherFileSystem(), ec);
  }
};

const fs::path& Work() {
  static const WorkFolder folder;
  return folder.path;
}

// The title files: beside the output (state.range(0) 0), or on another file system (1: memory,
// as a disc is another file system), where the system cannot copy by itself.
std::vector<std::string> MakeTitleFiles(const fs::path& folder) {
  std::vector<std::string> paths;
  std::string block(1 << 20, '\0');
  fs::create_directories(folder);
  for (int t = 1; t <= kTitles; ++t) {
    const std::string path = (folder / ("VTS_01_" + std::to_string(t) + ".VOB")).string();
    std::ofstream out(path, std::ios::binary);
    for (size_t done = 0; done < kTitleBytes; done += block.size()) {
      for (size_t i = 0; i < block.size(); i += 4096) block[i] = static_cast<char>(done + t);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    paths.push_back(path);
  }
  return paths;
}

const std::vector<std::string>& TitleFiles(int64_t where) {
  static const std::vector<std::string> here = MakeTitleFiles(Work() / "disco");
  static std::vector<std::string> elsewhere;
  if (where == 0) return here;
  if (elsewhere.empty() && fs::is_directory("/dev/shm")) {
    elsewhere = MakeTitleFiles(OtherFileSystem());
  }
  return elsewhere;
}

// Two minutes of MP3 that a local server sends as fast as it is read.
const std::string& StreamSource() {
  static const std::string path = [] {
    const std::string file = (Work() / "fonte.mp3").string();
    RunPeer(BareFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=120", "-c:a",
                        "libmp3lame", "-b:a", "128k", file}));
    return file;
  }();
  return path;
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
    port = ntohs(a.sin_port);
  }
  close(fd);
  return port;
}

bool Listening(int port) {
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "0A") return true;
  }
  return false;
}

// A server for one client on a free port; its address, or empty when none could listen.
std::string StartServer(pid_t& server) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int port = FreePort();
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/radio.mp3";
    server = SpawnPeer(
        BareFfmpeg({"-i", StreamSource(), "-c", "copy", "-f", "mp3", "-listen", "1", address}));
    for (int i = 0; i < 1000; ++i) {
      if (Listening(port)) return address;
      if (waitpid(server, nullptr, WNOHANG) == server) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
  }
  server = 0;
  return {};
}

struct Backend : zfbench::SpeakingBackend {
  Backend() {
    FfmpegPath = "/usr/bin/ffmpeg";
    FfplayPath = "/usr/bin/ffplay";
    AudioOptions = AudioOptionTexts{};
  }
};

// Each join starts alike: no older output, and nothing of the last one still waiting to be
// written to the disk (which would slow whichever came next).
void Settle(const std::string& output) {
  std::error_code ec;
  fs::remove(output, ec);
  sync();
}

void BM_JoinTitles_Cat(benchmark::State& state) {
  const std::vector<std::string>& titles = TitleFiles(state.range(0));
  if (titles.empty()) state.SkipWithError("no other file system here");
  std::vector<std::string> argv = {"/bin/cat"};
  argv.insert(argv.end(), titles.begin(), titles.end());
  const std::string output = (Work() / "cat.VOB").string();
  for (auto _ : state) {
    Settle(output);
    const auto start = Clock::now();
    if (RunPeer(argv, output) != 0) state.SkipWithError("cat failed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTitles * kTitleBytes);
}

void BM_JoinTitles_Program(benchmark::State& state) {
  Backend b;
  const std::vector<std::string>& titles = TitleFiles(state.range(0));
  if (titles.empty()) state.SkipWithError("no other file system here");
  const std::string output = (Work() / "programa.VOB").string();
  for (auto _ : state) {
    Settle(output);
    const auto start = Clock::now();
    if (!JoinTitleFiles(titles, output)) state.SkipWithError("join failed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTitles * kTitleBytes);
}

std::vector<std::string> SplitToMp3(const std::string& output) {
  return SplitArguments(LongWave(Work()), "00:00:10", "00:00:50", "MP3", output);
}

void BM_Split40s_BareFfmpeg(benchmark::State& state) {
  Backend b;  // the same arguments as the program gives
  const std::vector<std::string> argv = BareFfmpeg(SplitToMp3((Work() / "bare.mp3").string()));
  for (auto _ : state) {
    const auto start = Clock::now();
    if (RunPeer(argv) != 0) state.SkipWithError("ffmpeg failed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_Split40s_ThroughTheRunner(benchmark::State& state) {
  Backend b;
  const std::string output = (Work() / "runner.mp3").string();
  for (auto _ : state) {
    ConverterJob job;
    job.arguments = SplitToMp3(output);
    job.output_on_disk = output;
    const auto start = Clock::now();
    if (RunConverter(job) != RunResult::kSucceeded) state.SkipWithError("split failed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_Capture120s_BareFfmpeg(benchmark::State& state) {
  const std::string output = (Work() / "captura-bare.mp3").string();
  for (auto _ : state) {
    pid_t server = 0;
    const std::string address = StartServer(server);
    if (address.empty()) state.SkipWithError("no server");
    const auto start = Clock::now();
    if (RunPeer(BareFfmpeg({"-i", address, "-vn", output})) != 0)
      state.SkipWithError("capture failed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    WaitPeer(server);
  }
}

void BM_Capture120s_ThroughTheRunnerAndChecked(benchmark::State& state) {
  Backend b;
  const std::string output = (Work() / "captura-programa.mp3").string();
  for (auto _ : state) {
    pid_t server = 0;
    const std::string address = StartServer(server);
    if (address.empty()) state.SkipWithError("no server");
    ConverterJob job;
    job.arguments = CaptureArguments(address, "MP3", output);
    job.output_on_disk = output;
    job.keep_partial_output = true;
    const auto start = Clock::now();
    RunConverter(job);
    if (!IsReadableMedia(output)) state.SkipWithError("capture does not play");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    WaitPeer(server);
  }
}

BENCHMARK(BM_JoinTitles_Cat)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinTitles_Program)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Split40s_BareFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Split40s_ThroughTheRunner)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Capture120s_BareFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Capture120s_ThroughTheRunnerAndChecked)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
