// Shared by the tests: a temporary folder, environment overrides, system services installed
// for a while, scripts and files another process writes, and file modes that hold for root too.
#ifndef ZENTAFLUX_TESTS_SUPPORT_TEST_SUPPORT_H_
#define ZENTAFLUX_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <linux/capability.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/system.h"

namespace zftest {

// Installs system services for the life of the object; the ones before come back at the end.
class ScopedSystem {
 public:
  explicit ScopedSystem(platform::System& system) : previous_(platform::SetSystem(&system)) {}
  ~ScopedSystem() { platform::SetSystem(previous_); }
  ScopedSystem(const ScopedSystem&) = delete;
  ScopedSystem& operator=(const ScopedSystem&) = delete;

 private:
  platform::System* previous_;
};

// A fresh folder, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "zf-settings-") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes `content` byte for byte, making the folders on the way.
  std::string Write(const std::string& name, const std::string& content) const {
    std::string file = *this / name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

 private:
  std::string path_;
};

// A path for a file a test writes by name, in a folder of this test program's own that goes
// with everything in it when the program ends: tests leave nothing in the temporary folder.
inline std::string ScratchPath(const std::string& name) {
  static const TempFolder folder("zf-test-");
  return folder / name;
}

// Sets (or, with nullopt, removes) environment variables; the old values come back at the end.
class ScopedEnv {
 public:
  void Set(const std::string& name, std::optional<std::string> value) {
    if (!saved_.count(name)) {
      const char* old = getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  ~ScopedEnv() {
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// An executable script that notes how it was run: "<its argv[0]> <count of its arguments>" in
// "<argv[0]>.ran", written aside and renamed so that it appears whole.
inline std::string WriteRunRecorder(const TempFolder& folder, const std::string& name) {
  const std::string path = folder.Write(
      name,
      "#!/bin/sh\nprintf '%s %s\\n' \"$0\" \"$#\" > \"$0.tmp\" && mv -- \"$0.tmp\" \"$0.ran\"\n");
  chmod(path.c_str(), 0755);
  return path;
}

// The content of a file that another process writes whole, once it is there (empty when it
// has not come within a minute).
inline std::string ReadWhenWritten(const std::string& path) {
  for (int i = 0; i < 6000 && !std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// While it lives, this thread is held to file modes as any user is: root's right to pass over
// them is set aside (capabilities are a thread's own, and the code under test runs on the
// test's thread). Nothing changes for another user.
class ScopedFileModesApply {
 public:
  ScopedFileModesApply() {
    if (geteuid() == 0) set_aside_ = SetOverride(false);
  }
  ~ScopedFileModesApply() {
    if (set_aside_) SetOverride(true);
  }
  ScopedFileModesApply(const ScopedFileModesApply&) = delete;
  ScopedFileModesApply& operator=(const ScopedFileModesApply&) = delete;

 private:
  static bool SetOverride(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    const uint32_t bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective =
        on ? data[0].effective | (bits & data[0].permitted) : data[0].effective & ~bits;
    return syscall(SYS_capset, &header, data) == 0;
  }
  bool set_aside_ = false;
};

}  // namespace zftest

#endif  // ZENTAFLUX_TESTS_SUPPORT_TEST_SUPPORT_H_
