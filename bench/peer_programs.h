// Shared by the benchmarks that time the program beside bare ffmpeg or another tool: the peer
// is started directly (not through the program's own process services) so that it stays an
// independent measure.
#ifndef ZENTAFLUX_BENCH_PEER_PROGRAMS_H_
#define ZENTAFLUX_BENCH_PEER_PROGRAMS_H_

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zfbench {

// Starts a program from an argument vector, its standard output into `output` (or nowhere);
// 0 when it could not start.
pid_t SpawnPeer(const std::vector<std::string>& argv, const std::string& output = "/dev/null");

// Waits for a started program; its exit status, -1 when it did not exit normally.
int WaitPeer(pid_t pid);

// Starts a program and waits for it.
int RunPeer(const std::vector<std::string>& argv, const std::string& output = "/dev/null");

// Bare ffmpeg's argument vector, quiet and overwriting, with `arguments` after it.
std::vector<std::string> BareFfmpeg(const std::vector<std::string>& arguments);

// A 60-second stereo 44.1 kHz sine WAV in `folder`, made once per benchmark program.
const std::string& LongWave(const std::filesystem::path& folder);

}  // namespace zfbench

#endif  // ZENTAFLUX_BENCH_PEER_PROGRAMS_H_
