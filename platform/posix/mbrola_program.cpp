// The MBROLA entry points over the mbrola program: one process per text, its phoneme lines
// written to its standard input, its raw 16-bit samples read from its standard output. All
// pipes are served by one poll() loop, so writing lines never blocks on unread audio; every
// process is killed by its own id and reaped; a failure or a crash shows in lastError_MBR and in
// a failed read, and a process that stops making progress is killed instead of waited for.
#include "platform/posix/mbrola_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mbrola.h"
#include "platform/posix/process.h"
#include "platform/system.h"

namespace platform {
namespace {

enum MbrolaError : int {
  kNoError = 0,
  kNotInitialised = 1,
  kStartFailed = 2,
  kWriteFailed = 3,
  kProcessFailed = 4,
  kTimedOut = 5,
  kBadDatabase = 6,
};

struct Program {
  std::string path = "/usr/bin/mbrola";
  int timeout_ms = 20000;
  bool loaded = false;
  bool initialised = false;
  std::string database;
  std::string rename;
  std::string clone;
  bool no_error = false;
  int freq = 16000;
  float volume = 1.0f;

  pid_t pid = -1;
  int in = -1;   // our end of its standard input (a socket, so a dead reader gives no SIGPIPE)
  int out = -1;  // its standard output
  int err = -1;  // its standard error
  bool flushed = false;
  std::string audio;  // bytes received and not yet read
  size_t audio_pos = 0;
  std::string messages;  // its standard error so far

  int error = kNoError;
  std::string error_text;
};

Program g;

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void Fail(int code, const std::string& text) {
  if (g.error == kNoError) {
    g.error = code;
    g.error_text = text;
  }
}

// Kills the running process (by its id) and reaps it; forgets its pipes.
void EndProcess() {
  CloseFd(g.in);
  CloseFd(g.out);
  CloseFd(g.err);
  if (g.pid > 0) {
    kill(g.pid, SIGKILL);
    int status = 0;
    while (waitpid(g.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  g.pid = -1;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

bool StartProcess() {
  int in_pair[2];
  int out_pipe[2];
  int err_pipe[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0) return false;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pair[0]);
    close(in_pair[1]);
    return false;
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(in_pair[0]);
    close(in_pair[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    return false;
  }
  std::vector<std::string> args = {g.path};
  if (g.no_error) args.push_back("-e");
  if (g.volume != 1.0f) {
    args.push_back("-v");
    args.push_back(std::to_string(g.volume));
  }
  if (!g.rename.empty()) {
    args.push_back("-R");
    args.push_back(g.rename);
  }
  if (!g.clone.empty()) {
    args.push_back("-C");
    args.push_back(g.clone);
  }
  // A database name that looks like an option is made a plain path.
  args.push_back(g.database[0] == '-' ? "./" + g.database : g.database);
  args.push_back("-");
  args.push_back("-");
  // The synthesizer gets no descriptor of ours beyond its three standard handles.
  const pid_t pid = SpawnChild(args, ChildHandles{in_pair[1], out_pipe[1], err_pipe[1]});
  close(in_pair[1]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid < 0) {
    close(in_pair[0]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    return false;
  }
  g.pid = pid;
  g.in = in_pair[0];
  g.out = out_pipe[0];
  g.err = err_pipe[0];
  SetNonBlocking(g.in);
  SetNonBlocking(g.out);
  SetNonBlocking(g.err);
  g.flushed = false;
  g.messages.clear();
  return true;
}

// Reads what the process has written to one of its output pipes; false at its end.
bool Drain(int& fd, bool is_audio) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      if (is_audio) {
        if (g.audio_pos > 0 && g.audio_pos == g.audio.size()) {
          g.audio.clear();
          g.audio_pos = 0;
        }
        g.audio.append(buffer, static_cast<size_t>(n));
      } else if (g.messages.size() < 65536) {
        g.messages.append(buffer, static_cast<size_t>(n));
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    CloseFd(fd);  // end of file or a read error: nothing more comes from it
    return false;
  }
}

// One round of waiting on the process's pipes. Sends from `data` when its input is writable.
// Returns false when nothing happened within the timeout.
bool Pump(int timeout_ms, const char** data = nullptr, size_t* length = nullptr) {
  pollfd fds[3];
  int n = 0;
  int in_index = -1;
  int out_index = -1;
  int err_index = -1;
  if (data != nullptr && *length > 0 && g.in >= 0) {
    in_index = n;
    fds[n++] = {g.in, POLLOUT, 0};
  }
  if (g.out >= 0) {
    out_index = n;
    fds[n++] = {g.out, POLLIN, 0};
  }
  if (g.err >= 0) {
    err_index = n;
    fds[n++] = {g.err, POLLIN, 0};
  }
  if (n == 0) return false;
  int ready;
  do {
    ready = poll(fds, static_cast<nfds_t>(n), timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  if (out_index >= 0 && fds[out_index].revents != 0) Drain(g.out, true);
  if (err_index >= 0 && fds[err_index].revents != 0) Drain(g.err, false);
  if (in_index >= 0 && fds[in_index].revents != 0) {
    if ((fds[in_index].revents & (POLLERR | POLLHUP)) != 0) {
      Fail(kWriteFailed, "mbrola stopped reading its input");
      return true;
    }
    const ssize_t sent = send(g.in, *data, *length, MSG_NOSIGNAL);
    if (sent > 0) {
      *data += sent;
      *length -= static_cast<size_t>(sent);
    } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      Fail(kWriteFailed, "mbrola stopped reading its input");
    }
  }
  return true;
}

// Whether the engine wants the wait over (a key): the process is ended and the synthesis
// fails as interrupted.
bool Interrupted() {
  if (!MbrolaWaitInterrupted()) return false;
  EndProcess();
  Fail(kMbrolaInterrupted, "stopped by a key");
  return true;
}

// After the process closed its output: reaps it and reports how it ended.
void FinishProcess() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g.timeout_ms);
  while (g.err >= 0 && std::chrono::steady_clock::now() < deadline) {
    Pump(50);
    if (Interrupted()) return;
  }
  CloseFd(g.in);
  CloseFd(g.err);
  int status = 0;
  pid_t done = 0;
  while (g.pid > 0) {
    done = waitpid(g.pid, &status, WNOHANG);
    if (done == g.pid || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      EndProcess();
      Fail(kTimedOut, "mbrola did not end");
      return;
    }
    usleep(1000);
  }
  g.pid = -1;
  if (done < 0) return;
  if (WIFSIGNALED(status)) {
    Fail(kProcessFailed,
         "mbrola ended by signal " + std::to_string(WTERMSIG(status)) + ": " + g.messages);
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    Fail(kProcessFailed,
         "mbrola failed (" + std::to_string(WEXITSTATUS(status)) + "): " + g.messages);
  }
}

size_t TakeAudio(short* buffer, int wanted) {
  const size_t available = (g.audio.size() - g.audio_pos) & ~static_cast<size_t>(1);
  const size_t bytes = std::min(available, static_cast<size_t>(wanted) * 2);
  if (bytes == 0) return 0;
  std::memcpy(buffer, g.audio.data() + g.audio_pos, bytes);
  g.audio_pos += bytes;
  return bytes / 2;
}

void ClearAudio() {
  g.audio.clear();
  g.audio_pos = 0;
}

// --- the entry points, under the library's own names ---

namespace program_entry {

int init_MBR(const char* database) {
  if (!g.loaded) return -1;
  EndProcess();
  ClearAudio();
  g.error = kNoError;
  g.error_text.clear();
  g.initialised = false;
  // The name is a path as the system gives it (the voice's registry value, a setting).
  std::string path = database != nullptr ? database : "";
  struct stat st;
  // A voice folder (as Debian installs them, /usr/share/mbrola/br4/) names the voice file of
  // the same name inside it.
  if (!path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    path += "/" + path.substr(path.rfind('/') + 1);
  }
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      access(path.c_str(), R_OK) != 0) {
    Fail(kBadDatabase, "voice database not found");
    return -1;
  }
  g.database = path;
  // Let the program itself check the database: it ends at once on an empty input.
  const bool no_error = g.no_error;
  g.no_error = false;
  const bool started = StartProcess();
  g.no_error = no_error;
  if (!started) {
    Fail(kStartFailed, "mbrola could not be started");
    return -1;
  }
  CloseFd(g.in);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g.timeout_ms);
  while (g.out >= 0 && std::chrono::steady_clock::now() < deadline) Pump(50);
  if (g.out >= 0) {
    EndProcess();
    Fail(kTimedOut, "mbrola did not answer");
    return -1;
  }
  FinishProcess();
  ClearAudio();
  if (g.error != kNoError) {
    g.error = kBadDatabase;
    return -1;
  }
  g.initialised = true;
  return 0;
}

int init_rename_MBR(const char* database, const char* rename, const char* clone) {
  g.rename = rename != nullptr ? rename : "";
  g.clone = clone != nullptr ? clone : "";
  return init_MBR(database);
}

void reset_MBR() {
  EndProcess();
  ClearAudio();
  g.flushed = false;
  g.error = kNoError;
  g.error_text.clear();
}

int write_MBR(const char* line) {
  if (!g.initialised) {
    Fail(kNotInitialised, "no voice database");
    return -1;
  }
  if (g.error != kNoError) return -1;
  if (g.flushed) reset_MBR();  // a new text after a finished one
  if (g.pid < 0 && !StartProcess()) {
    Fail(kStartFailed, "mbrola could not be started");
    return -1;
  }
  const char* data = line;
  size_t length = std::strlen(line);
  auto last_progress = std::chrono::steady_clock::now();
  while (length > 0 && g.error == kNoError) {
    if (g.in < 0) {
      Fail(kWriteFailed, "mbrola stopped reading its input");
      break;
    }
    const size_t before = length;
    const size_t audio_before = g.audio.size();
    Pump(50, &data, &length);
    if (length > 0 && Interrupted()) break;
    if (length != before || g.audio.size() != audio_before) {
      last_progress = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - last_progress >
               std::chrono::milliseconds(g.timeout_ms)) {
      EndProcess();
      Fail(kTimedOut, "mbrola stopped working");
    }
  }
  if (g.error != kNoError) {
    EndProcess();
    return -1;
  }
  return 0;
}

int flush_MBR() {
  if (g.pid > 0) CloseFd(g.in);  // the end of its input makes it synthesize the rest and end
  g.flushed = true;
  return 0;
}

int read_MBR(short* buffer, int wanted) {
  if (buffer == nullptr || wanted <= 0) return 0;
  if (g.error != kNoError) return -1;
  auto last_progress = std::chrono::steady_clock::now();
  for (;;) {
    const size_t got = TakeAudio(buffer, wanted);
    if (got > 0) return static_cast<int>(got);
    if (g.pid < 0) return 0;
    if (!g.flushed) {
      Pump(0);
      return static_cast<int>(TakeAudio(buffer, wanted));
    }
    if (g.out < 0) {
      FinishProcess();
      ClearAudio();
      return g.error != kNoError ? -1 : 0;
    }
    const size_t audio_before = g.audio.size();
    Pump(50);
    if (Interrupted()) return -1;
    if (g.audio.size() != audio_before) {
      last_progress = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - last_progress >
               std::chrono::milliseconds(g.timeout_ms)) {
      EndProcess();
      Fail(kTimedOut, "mbrola stopped working");
      return -1;
    }
  }
}

int readtype_MBR(void* buffer, int wanted, int type) {
  if (type != 0) return -1;  // only linear 16-bit samples
  return read_MBR(static_cast<short*>(buffer), wanted);
}

void close_MBR() {
  reset_MBR();
  g.initialised = false;
}

int lastError_MBR() { return g.error; }

int lastErrorStr_MBR(char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const size_t n = std::min(g.error_text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, g.error_text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

void setNoError_MBR(int value) { g.no_error = value != 0; }
int getNoError_MBR() { return g.no_error ? 1 : 0; }
void setFreq_MBR(int freq) { g.freq = freq; }
int getFreq_MBR() { return g.freq; }
void setVolumeRatio_MBR(float volume) { g.volume = volume; }
float getVolumeRatio_MBR() { return g.volume; }

int getVersion_MBR(char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  return snprintf(buffer, static_cast<size_t>(size), "%s", "mbrola program");
}

int getDatabaseInfo_MBR(char* buffer, int size, int index) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  return 0;
}

// The phone-object interface has no counterpart in the program; it does nothing.
void setParser_MBR(void* parser) {}
void* init_Phone(const char* name, float length) { return nullptr; }
void reset_Phone(void* phone) {}
void close_Phone(void* phone) {}
void appendf0_Phone(void* phone, float position, float frequency) {}

}  // namespace program_entry

#define ZF_PROGRAM_ENTRY(name, result, params) ZF_MBROLA_TABLE_ENTRY(program_entry, name),
const MbrolaEntry kEntries[] = {ZF_MBROLA_ENTRY_POINTS(ZF_PROGRAM_ENTRY)};
#undef ZF_PROGRAM_ENTRY

class ProgramLibrary : public MbrolaLibrary {
 public:
  ~ProgramLibrary() override { EndProcess(); }
  bool Load() override {
    struct stat st;
    g.loaded =
        stat(g.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(g.path.c_str(), X_OK) == 0;
    return g.loaded;
  }
  MbrolaProc GetProc(const char* name) override {
    if (!g.loaded) return nullptr;
    return FindMbrolaEntry(kEntries, std::size(kEntries), name);
  }
  void Free() override {
    program_entry::reset_MBR();
    g.loaded = false;
    g.initialised = false;
  }
};

}  // namespace

MbrolaLibrary& MbrolaProgram() {
  static ProgramLibrary library;
  return library;
}

void SetMbrolaProgramPath(const std::string& path) { g.path = path; }
void SetMbrolaProgramTimeout(int milliseconds) { g.timeout_ms = std::max(1, milliseconds); }
std::string MbrolaProgramMessages() { return g.messages; }

}  // namespace platform
