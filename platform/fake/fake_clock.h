// A clock for tests: Sleep advances time at once instead of waiting.
#ifndef ZENTAFLUX_PLATFORM_FAKE_FAKE_CLOCK_H_
#define ZENTAFLUX_PLATFORM_FAKE_FAKE_CLOCK_H_

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace platform {

class FakeClock : public Clock {
 public:
  uint32_t TickCount() override { return now_; }
  void Sleep(uint32_t milliseconds) override {
    now_ += milliseconds;
    total_slept_ += milliseconds;
    if (on_sleep_) on_sleep_(milliseconds);
  }
  LocalDateTime Now() override { return date_time_; }
  void set_now(const LocalDateTime& d) { date_time_ = d; }
  void Advance(uint32_t milliseconds) { now_ += milliseconds; }
  uint64_t total_slept() const { return total_slept_; }
  // Called after every Sleep: lets a test make things happen "while" the program waits.
  void set_on_sleep(std::function<void(uint32_t)> hook) { on_sleep_ = std::move(hook); }

 private:
  uint32_t now_ = 1000;
  LocalDateTime date_time_;
  uint64_t total_slept_ = 0;
  std::function<void(uint32_t)> on_sleep_;
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_FAKE_FAKE_CLOCK_H_
