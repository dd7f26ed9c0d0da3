// A stand-in for the mbrola program that misbehaves on request (ZF_FAKE_MBROLA_MODE):
// "crash" reads its input, writes some samples and aborts; "hang" reads its input and never
// ends; anything else copies its input to its output and ends normally.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main() {
  const char* mode = std::getenv("ZF_FAKE_MBROLA_MODE");
  char buffer[4096];
  ssize_t n;
  while ((n = read(0, buffer, sizeof buffer)) > 0) {
    if (mode == nullptr || std::strcmp(mode, "hang") != 0) {
      if (write(1, buffer, static_cast<size_t>(n)) != n) return 1;
    }
  }
  if (mode != nullptr && std::strcmp(mode, "crash") == 0) std::abort();
  if (mode != nullptr && std::strcmp(mode, "hang") == 0) {
    for (;;) pause();
  }
  return 0;
}
