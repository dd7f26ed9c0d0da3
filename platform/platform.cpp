// Holds the current window system, sound device, clock and MBROLA library, and the program's
// end.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/mbrola.h"
#include "platform/window.h"

namespace platform {
namespace {

WindowSystem* g_window_system = nullptr;
AudioSystem* g_audio_system = nullptr;
DriveSystem* g_drive_system = nullptr;

class RealClock : public Clock {
 public:
  uint32_t TickCount() override {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void Sleep(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  LocalDateTime Now() override {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const std::tm tm = *std::localtime(&t);  // one thread calls this
    LocalDateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.day_of_week = tm.tm_wday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.millisecond =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return d;
  }
};

RealClock g_real_clock;

// MBROLA while no library is installed: not there.
class AbsentMbrola : public MbrolaLibrary {
 public:
  bool Load() override { return false; }
  MbrolaProc GetProc(const char*) override { return nullptr; }
  void Free() override {}
};
AbsentMbrola g_absent_mbrola;
MbrolaLibrary* g_mbrola = &g_absent_mbrola;
Clock* g_clock = &g_real_clock;

std::vector<void (*)()>& EndHandlers(EndStep step) {
  static std::vector<void (*)()> handlers[3];
  return handlers[static_cast<int>(step)];
}

}  // namespace

WindowSystem& Windows() {
  if (g_window_system == nullptr) std::abort();  // no backend installed: a programming error
  return *g_window_system;
}

void SetWindowSystem(WindowSystem* system) { g_window_system = system; }

AudioSystem& Audio() {
  if (g_audio_system == nullptr) std::abort();  // no backend installed: a programming error
  return *g_audio_system;
}

void SetAudioSystem(AudioSystem* system) { g_audio_system = system; }

bool HasAudioSystem() { return g_audio_system != nullptr; }

DriveSystem& Drives() {
  if (g_drive_system == nullptr) std::abort();  // no backend installed: a programming error
  return *g_drive_system;
}

void SetDriveSystem(DriveSystem* system) { g_drive_system = system; }

Clock& CurrentClock() { return *g_clock; }
void SetClock(Clock* clock) { g_clock = clock != nullptr ? clock : &g_real_clock; }

MbrolaLibrary& CurrentMbrola() { return *g_mbrola; }
void SetMbrola(MbrolaLibrary* library) {
  g_mbrola = library != nullptr ? library : &g_absent_mbrola;
}

namespace {
MbrolaWaitTest g_mbrola_wait_test = nullptr;
}  // namespace

void SetMbrolaWaitTest(MbrolaWaitTest test) { g_mbrola_wait_test = test; }
bool MbrolaWaitInterrupted() { return g_mbrola_wait_test != nullptr && g_mbrola_wait_test(); }

MbrolaProc FindMbrolaEntry(const MbrolaEntry* table, size_t count, const char* name) {
  if (name == nullptr) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    if (std::strcmp(table[i].name, name) == 0) return table[i].proc;
  }
  return nullptr;
}

void AddEndHandler(void (*handler)(), EndStep step) { EndHandlers(step).push_back(handler); }

void RunEndHandlers(EndStep step) {
  // A handler may end the program itself (and run the rest): each is forgotten before it runs.
  auto& handlers = EndHandlers(step);
  while (!handlers.empty()) {
    auto handler = handlers.back();
    handlers.pop_back();
    handler();
  }
}

// Set by the fake backend: ends a test's "program" by throwing instead of exiting.
bool g_halt_throws = false;
void SetHaltThrows(bool throws) { g_halt_throws = throws; }

[[noreturn]] void Halt(int exit_code) {
  for (EndStep step : {EndStep::kStopPrograms, EndStep::kRemoveFiles, EndStep::kCloseUnits}) {
    RunEndHandlers(step);
  }
  if (g_halt_throws) throw HaltRequested{exit_code};
  std::exit(exit_code);
}

}  // namespace platform
