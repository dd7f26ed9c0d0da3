// A stand-in for the mbrola program that misbehaves on request (ZF_FAKE_MBROLA_MODE):
// "crash" reads its input, writes some samples and aborts; "hang" reads its input and never
// ends; "fds" reads its input and writes the numbers of its open descriptors, each followed
// by a blank (padded to an even length); anything else copies its input to its output.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

int main() {
  const char* mode = std::getenv("ZF_FAKE_MBROLA_MODE");
  char buffer[4096];
  ssize_t n;
  while ((n = read(0, buffer, sizeof buffer)) > 0) {
    if (mode == nullptr || (std::strcmp(mode, "hang") != 0 && std::strcmp(mode, "fds") != 0)) {
      if (write(1, buffer, static_cast<size_t>(n)) != n) return 1;
    }
  }
  if (mode != nullptr && std::strcmp(mode, "fds") == 0) {
    std::set<int> fds;
    if (DIR* dir = opendir("/proc/self/fd")) {
      const int own = dirfd(dir);
      while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        if (fd != own) fds.insert(fd);
      }
      closedir(dir);
    }
    std::string text;
    for (int fd : fds) text += std::to_string(fd) + " ";
    if (text.size() % 2 != 0) text += " ";
    return write(1, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
  }
  if (mode != nullptr && std::strcmp(mode, "crash") == 0) std::abort();
  if (mode != nullptr && std::strcmp(mode, "hang") == 0) {
    for (;;) pause();
  }
  return 0;
}
