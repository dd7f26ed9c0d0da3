/*
 * Stands in for the speech library by keeping its whole behaviour in one global state that tests
 * set up and inspect. Written lines become numbered samples in a ready queue, or in a held queue
 * that a flush moves over, and reads take them from the front of the ready queue. Callers reach
 * the entry points through a table searched by name, as they would in a loaded library. Installing
 * the fake resets the state, so settings must be made after that.
 */
#include "platform/fake/fake_mbrola.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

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
  // strtol stops at the first character that is not part of the number, so "a 50 0 120" gives 50
  // ms and 800 samples; the pitch values after it are ignored. Text without a number gives 0 and
  // no samples.
  const long ms = std::strtol(line.c_str() + blank + 1, nullptr, 10);
  if (ms <= 0) return;
  long count = ms * 16;
  if (g_state.max_samples_per_line >= 0) count = std::min(count, g_state.max_samples_per_line);
  auto& target = g_state.hold_until_flush ? g_state.held : g_state.ready;
  for (long i = 0; i < count; ++i) {
    // Values run from 1 to 30000 and then start again at 1, so no sample is 0. The counter carries
    // on from line to line, which makes a lost or repeated sample visible as a break in the
    // sequence.
    target.push_back(static_cast<int16_t>(g_state.produced % 30000 + 1));
    ++g_state.produced;
  }
}

// The entry points, under the library's own names.
namespace fake_entry {

int init_MBR(const char* database) {
  Record("init_MBR");
  g_state.init_database = database != nullptr ? database : "";
  // The name is recorded before this test, so a refused database can still be seen in
  // init_database.
  if (!g_state.database.empty() && g_state.init_database != g_state.database) return -1;
  return 0;
}
int init_rename_MBR(const char* database, const char*, const char*) { return init_MBR(database); }

int write_MBR(const char* line) {
  Record("write_MBR");
  std::string text = line != nullptr ? line : "";
  g_state.lines.push_back(text);
  // A new line ends the flushed state, so the scripted read failure waits for the next flush.
  if (g_state.flushed) {
    g_state.flushed = false;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // Compared without its line end, so failing_line must be given without one; the lines record
  // keeps the text as written. A failing line makes no samples.
  if (!g_state.failing_line.empty() && text == g_state.failing_line) {
    g_state.error = 1;
    return -1;
  }
  Synthesize(text);
  return 0;
}

int flush_MBR() {
  Record("flush_MBR");
  // Held samples go behind those still unread, which keeps them in the order they were made.
  g_state.ready.insert(g_state.ready.end(), g_state.held.begin(), g_state.held.end());
  g_state.held.clear();
  g_state.flushed = true;
  return 0;
}

int read_MBR(short* buffer, int wanted) {
  // The switch clears itself: one read fails, and the next one delivers the samples still in the
  // queue.
  if (g_state.flushed && g_state.fail_read_after_flush) {
    g_state.fail_read_after_flush = false;
    g_state.error = g_state.read_failure_error;
    return -1;
  }
  // A negative request counts as 0, since the cast to size_t would turn it into a huge number.
  // With the queue empty the result is 0, not an error.
  const size_t n = std::min(g_state.ready.size(), static_cast<size_t>(std::max(wanted, 0)));
  std::copy(g_state.ready.begin(), g_state.ready.begin() + static_cast<long>(n), buffer);
  g_state.ready.erase(g_state.ready.begin(), g_state.ready.begin() + static_cast<long>(n));
  return static_cast<int>(n);
}

int readtype_MBR(void* buffer, int wanted, int) {
  return read_MBR(static_cast<short*>(buffer), wanted);
}

void close_MBR() { Record("close_MBR"); }

// Drops unread samples and the error, but keeps the records, the no_error setting and the sample
// counter, so later samples continue the numbering.
void reset_MBR() {
  Record("reset_MBR");
  g_state.ready.clear();
  g_state.held.clear();
  g_state.error = 0;
  g_state.flushed = false;
}

int lastError_MBR() { return g_state.error; }
int lastErrorStr_MBR(char* buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  return 0;
}
void setNoError_MBR(int value) {
  Record("setNoError_MBR");
  g_state.no_error = value != 0;
}
int getNoError_MBR() { return g_state.no_error ? 1 : 0; }
void setFreq_MBR(int) {}
int getFreq_MBR() { return 16000; }
void setVolumeRatio_MBR(float) {}
float getVolumeRatio_MBR() { return 1.0f; }
int getVersion_MBR(char* buffer, int size) { return lastErrorStr_MBR(buffer, size); }
int getDatabaseInfo_MBR(char* buffer, int size, int) { return lastErrorStr_MBR(buffer, size); }
void setParser_MBR(void*) {}
void* init_Phone(const char*, float) { return nullptr; }
void reset_Phone(void*) {}
void close_Phone(void*) {}
void appendf0_Phone(void*, float, float) {}

}  // namespace fake_entry

// Applied to each item of the entry-point list to build the table; only the name is used, the
// result and params are ignored.
#define ZF_FAKE_ENTRY(name, result, params) ZF_MBROLA_TABLE_ENTRY(fake_entry, name),
const MbrolaEntry kEntries[] = {ZF_MBROLA_ENTRY_POINTS(ZF_FAKE_ENTRY)};
#undef ZF_FAKE_ENTRY

class FakeLibrary : public MbrolaLibrary {
 public:
  bool Load() override {
    Record("load");
    return g_state.available;
  }
  MbrolaProc GetProc(const char* name) override {
    // Checked before the table, so a listed name is reported as absent although the fake
    // implements it.
    for (const auto& missing : g_state.missing_procs) {
      if (missing == name) return nullptr;
    }
    return FindMbrolaEntry(kEntries, std::size(kEntries), name);
  }
  void Free() override { Record("free"); }
};

FakeLibrary g_fake_library;

}  // namespace

FakeMbrolaState& InstallFakeMbrola() {
  // Assigns into the same object, so references from an earlier install stay valid but now show
  // the fresh state.
  g_state = FakeMbrolaState{};
  SetMbrola(&g_fake_library);
  return g_state;
}

FakeMbrolaState& FakeMbrola() { return g_state; }

// Leaves the state alone, so its records can still be read afterwards.
void RemoveFakeMbrola() { SetMbrola(nullptr); }

}  // namespace platform
