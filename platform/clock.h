// Time as the program uses it: a millisecond tick count and a sleep. The fake clock lets tests
// run timed waits without waiting.
#ifndef ZENTAFLUX_PLATFORM_CLOCK_H_
#define ZENTAFLUX_PLATFORM_CLOCK_H_

#include <cstdint>

namespace platform {

struct LocalDateTime {
  int year = 2000, month = 1, day = 1;
  int day_of_week = 6;  // 0 Sunday .. 6 Saturday
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t TickCount() = 0;  // milliseconds, wrapping
  virtual void Sleep(uint32_t milliseconds) = 0;
  virtual LocalDateTime Now() = 0;  // the local date and time of day
};

Clock& CurrentClock();
void SetClock(Clock* clock);  // null: the real clock

inline uint32_t GetTickCount() { return CurrentClock().TickCount(); }
inline void Sleep(uint32_t milliseconds) { CurrentClock().Sleep(milliseconds); }

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_CLOCK_H_
