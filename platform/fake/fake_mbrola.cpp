#include "platform/fake/fake_mbrola.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/mbrola.h"

namespace platform {
namespace {

FakeMbrolaState g_state;

void Record(const char* name) { g_state.calls.push_back(name); }

// Samples for one phoneme line "name duration ...": 16 per millisecond.
void Synthesize(const std::string& line) {
  if (line.empty() || line[0] == ';') return;
  const size_t blank = line.find(' ');
  if (blank == std::string::npos) return;
  const long ms = std::strtol(line.c_str() + blank + 1, nullptr, 10);
  if (ms <= 0) return;
  long count = ms * 16;
  if (g_state.max_samples_per_line >= 0) count = std::min(count, g_state.max_samples_per_line);
  auto& target = g_state.hold_until_flush ? g_state.held : g_state.ready;
  for (long i = 0; i < count; ++i) {
    target.push_back(static_cast<int16_t>(g_state.produced % 30000 + 1));
    ++g_state.produced;
  }
}

int InitMbr(const char* database) {
  Record("init_MBR");
  g_state.init_database = database != nullptr ? database : "";
  if (!g_state.database.empty() && g_state.init_database != g_state.database) return -1;
  return 0;
}
int InitRenameMbr(const char* database, const char*, const char*) { return InitMbr(database); }

int WriteMbr(const char* line) {
  Record("write_MBR");
  std::string text = line != nullptr ? line : "";
  g_state.lines.push_back(text);
  if (g_state.flushed) {
    g_state.flushed = false;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!g_state.failing_line.empty() && text == g_state.failing_line) {
    g_state.error = 1;
    return -1;
  }
  Synthesize(text);
  return 0;
}

int FlushMbr() {
  Record("flush_MBR");
  g_state.ready.insert(g_state.ready.end(), g_state.held.begin(), g_state.held.end());
  g_state.held.clear();
  g_state.flushed = true;
  return 0;
}

int ReadMbr(short* buffer, int wanted) {
  if (g_state.flushed && g_state.fail_read_after_flush) {
    g_state.fail_read_after_flush = false;
    g_state.error = 2;
    return -1;
  }
  const size_t n = std::min(g_state.ready.size(), static_cast<size_t>(std::max(wanted, 0)));
  std::copy(g_state.ready.begin(), g_state.ready.begin() + static_cast<long>(n), buffer);
  g_state.ready.erase(g_state.ready.begin(), g_state.ready.begin() + static_cast<long>(n));
  return static_cast<int>(n);
}

int ReadTypeMbr(void* buffer, int wanted, int) {
  return ReadMbr(static_cast<short*>(buffer), wanted);
}

void CloseMbr() { Record("close_MBR"); }

void ResetMbr() {
  Record("reset_MBR");
  g_state.ready.clear();
  g_state.held.clear();
  g_state.error = 0;
  g_state.flushed = false;
}

int LastErrorMbr() { return g_state.error; }
int LastErrorStrMbr(char* buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  return 0;
}
void SetNoErrorMbr(int value) {
  Record("setNoError_MBR");
  g_state.no_error = value != 0;
}
int GetNoErrorMbr() { return g_state.no_error ? 1 : 0; }
void SetFreqMbr(int) {}
int GetFreqMbr() { return 16000; }
void SetVolumeRatioMbr(float) {}
float GetVolumeRatioMbr() { return 1.0f; }
int GetVersionMbr(char* buffer, int size) { return LastErrorStrMbr(buffer, size); }
int GetDatabaseInfoMbr(char* buffer, int size, int) { return LastErrorStrMbr(buffer, size); }
void SetParserMbr(void*) {}
void* InitPhone(const char*, float) { return nullptr; }
void ResetPhone(void*) {}
void ClosePhone(void*) {}
void AppendF0Phone(void*, float, float) {}

template <typename F>
MbrolaProc P(F f) {
  return reinterpret_cast<MbrolaProc>(f);
}

struct Entry {
  const char* name;
  MbrolaProc proc;
};

const Entry kEntries[] = {
    {"init_MBR", P(&InitMbr)},
    {"init_rename_MBR", P(&InitRenameMbr)},
    {"write_MBR", P(&WriteMbr)},
    {"flush_MBR", P(&FlushMbr)},
    {"read_MBR", P(&ReadMbr)},
    {"readtype_MBR", P(&ReadTypeMbr)},
    {"close_MBR", P(&CloseMbr)},
    {"reset_MBR", P(&ResetMbr)},
    {"lastError_MBR", P(&LastErrorMbr)},
    {"lastErrorStr_MBR", P(&LastErrorStrMbr)},
    {"setNoError_MBR", P(&SetNoErrorMbr)},
    {"getNoError_MBR", P(&GetNoErrorMbr)},
    {"setFreq_MBR", P(&SetFreqMbr)},
    {"getFreq_MBR", P(&GetFreqMbr)},
    {"setVolumeRatio_MBR", P(&SetVolumeRatioMbr)},
    {"getVolumeRatio_MBR", P(&GetVolumeRatioMbr)},
    {"getVersion_MBR", P(&GetVersionMbr)},
    {"getDatabaseInfo_MBR", P(&GetDatabaseInfoMbr)},
    {"setParser_MBR", P(&SetParserMbr)},
    {"init_Phone", P(&InitPhone)},
    {"reset_Phone", P(&ResetPhone)},
    {"close_Phone", P(&ClosePhone)},
    {"appendf0_Phone", P(&AppendF0Phone)},
};

class FakeLibrary : public MbrolaLibrary {
 public:
  bool Load() override {
    Record("load");
    return g_state.available;
  }
  MbrolaProc GetProc(const char* name) override {
    for (const auto& missing : g_state.missing_procs) {
      if (missing == name) return nullptr;
    }
    for (const auto& e : kEntries) {
      if (std::strcmp(e.name, name) == 0) return e.proc;
    }
    return nullptr;
  }
  void Free() override { Record("free"); }
};

FakeLibrary g_fake_library;

}  // namespace

FakeMbrolaState& InstallFakeMbrola() {
  g_state = FakeMbrolaState{};
  SetMbrola(&g_fake_library);
  return g_state;
}

FakeMbrolaState& FakeMbrola() { return g_state; }

void RemoveFakeMbrola() { SetMbrola(nullptr); }

}  // namespace platform
