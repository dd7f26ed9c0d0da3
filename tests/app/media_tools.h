// Shared by the tests that make media with the real converter and read it back: running a
// command, what ffprobe says of a file, a file's bytes, and a small disk to fill up.
#ifndef ZENTAFLUX_TESTS_APP_MEDIA_TOOLS_H_
#define ZENTAFLUX_TESTS_APP_MEDIA_TOOLS_H_

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace zf_test {

// Runs a command line of the test's own (never user text) and gives its exit status.
inline int Shell(const std::string& command_line) {
  const int status = std::system(command_line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first line that `ffprobe -v error <query> FILE` prints; empty when it reads nothing.
inline std::string ProbeLine(const std::string& query, const std::string& file) {
  const std::string command = "ffprobe -v error " + query + " '" + file + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char line[512] = {};
  const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  std::string text = got ? line : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The media's duration in seconds as ffprobe reads it; -1 when it cannot.
inline double ProbeDuration(const std::string& file) {
  const std::string line = ProbeLine("-show_entries format=duration -of csv=p=0", file);
  return line.empty() ? -1 : std::atof(line.c_str());
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool HaveConverterTools() {
  return std::filesystem::exists("/usr/bin/ffmpeg") && std::filesystem::exists("/usr/bin/ffprobe");
}

// A small file system of its own (tmpfs of `size`, "256k", and with `entries` > 0 room for no
// more files and folders than that, its root among them) mounted over a folder while it lives,
// for a conversion to fill up. mounted() is false where the machine does not allow it (it
// needs root).
class SmallDisk {
 public:
  SmallDisk(const std::string& folder, const std::string& size, int entries = 0) : folder_(folder) {
    std::string options = "size=" + size;
    if (entries > 0) options += ",nr_inodes=" + std::to_string(entries);
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// The fixture `Base` with its output folder (out_) on a small disk of its own, which the
// operation fills up; skipped where none can be mounted.
template <class Base>
class OnASmallDisk : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (this->IsSkipped()) return;
    disk_ = std::make_unique<SmallDisk>(this->out_, "256k");
    if (!disk_->mounted())
      GTEST_SKIP() << "a small file system cannot be mounted here (it needs root)";
  }
  void TearDown() override {
    disk_.reset();
    Base::TearDown();
  }

 private:
  std::unique_ptr<SmallDisk> disk_;
};

}  // namespace zf_test

#endif  // ZENTAFLUX_TESTS_APP_MEDIA_TOOLS_H_
