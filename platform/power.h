// The power status the family reads: whether the computer runs on mains power and how much
// charge its battery holds, in the terms the original platform reports them.
#ifndef ZENTAFLUX_PLATFORM_POWER_H_
#define ZENTAFLUX_PLATFORM_POWER_H_

#include <cstdint>
#include <string>

namespace platform {

inline constexpr uint8_t kAcOffLine = 0;
inline constexpr uint8_t kAcOnLine = 1;
inline constexpr uint8_t kNoSystemBattery = 128;  // battery flag
inline constexpr uint8_t kUnknownPower = 255;     // any of the three values

struct PowerStatus {
  uint8_t ac_line_status = kUnknownPower;
  uint8_t battery_flag = kUnknownPower;          // 1 high, 2 low, 4 critical, 8 charging
  uint8_t battery_life_percent = kUnknownPower;  // 0 to 100
};

// The status from the kernel's power supply classes, a folder of one folder per supply
// (/sys/class/power_supply). Batteries of devices (a mouse, a headset) do not count.
PowerStatus ReadPowerStatus(const std::string& power_supply_folder);
// The machine's status; the folder can be set for tests (empty: the system's own).
PowerStatus GetSystemPowerStatus();
void SetPowerSupplyFolder(const std::string& folder);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_POWER_H_
