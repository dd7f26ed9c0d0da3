// Time as the Parts use it: a millisecond tick count and a sleep. The fake clock lets tests
// run timed waits without waiting.
#ifndef ZENTAFLUX_PLATFORM_CLOCK_H_
#define ZENTAFLUX_PLATFORM_CLOCK_H_

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t TickCount() = 0;  // milliseconds, wrapping
  virtual void Sleep(uint32_t milliseconds) = 0;
};

Clock& CurrentClock();
void SetClock(Clock* clock);  // null: the real clock

inline uint32_t GetTickCount() { return CurrentClock().TickCount(); }
inline void Sleep(uint32_t milliseconds) { CurrentClock().Sleep(milliseconds); }

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_CLOCK_H_
