// The power status from /sys/class/power_supply: each supply is a folder whose small text
// files tell its type (Battery, Mains, USB...), whether it is online, and a battery's charge.
#include "platform/power.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

constexpr char kSystemFolder[] = "/sys/class/power_supply";
std::string g_folder;  // empty: the system's

// The first line of a supply's file, without its line end; empty when missing.
std::string ReadValue(const std::filesystem::path& supply, const char* name) {
  std::ifstream in(supply / name);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
    line.pop_back();
  }
  return line;
}

// A decimal number of the file; -1 when missing or not a number.
long long ReadNumber(const std::filesystem::path& supply, const char* name) {
  const std::string text = ReadValue(supply, name);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      text.size() > 18) {
    return -1;
  }
  return std::stoll(text);
}

}  // namespace

PowerStatus ReadPowerStatus(const std::string& power_supply_folder) {
  PowerStatus status;
  int batteries = 0;
  bool charging = false, discharging = false, full = false;
  bool mains_seen = false, mains_online = false;
  // The charge: by energy (or charge) summed over the batteries when every battery tells it,
  // else the mean of their percentages.
  long long now_sum = 0, full_sum = 0;
  bool sums_known = true;
  long long percent_sum = 0;
  int percents = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(power_supply_folder, error)) {
    const std::filesystem::path supply = entry.path();
    if (ReadValue(supply, "scope") == "Device") continue;
    const std::string type = ReadValue(supply, "type");
    if (type == "Battery") {
      if (ReadValue(supply, "present") == "0") continue;
      ++batteries;
      const std::string state = ReadValue(supply, "status");
      charging |= state == "Charging";
      discharging |= state == "Discharging";
      full |= state == "Full";
      long long now = ReadNumber(supply, "energy_now"), all = ReadNumber(supply, "energy_full");
      if (now < 0 || all <= 0) {
        now = ReadNumber(supply, "charge_now");
        all = ReadNumber(supply, "charge_full");
      }
      if (now >= 0 && all > 0) {
        now_sum += now;
        full_sum += all;
      } else {
        sums_known = false;
      }
      const long long capacity = ReadNumber(supply, "capacity");
      if (capacity >= 0 && capacity <= 100) {
        percent_sum += capacity;
        ++percents;
      }
    } else if (!type.empty()) {
      const long long online = ReadNumber(supply, "online");
      if (online >= 0) {
        mains_seen = true;
        mains_online |= online > 0;
      }
    }
  }
  if (batteries == 0) {
    status.battery_flag = kNoSystemBattery;
  } else {
    long long percent = -1;
    if (sums_known && full_sum > 0) {
      percent = (now_sum * 100 + full_sum / 2) / full_sum;
      if (percent > 100) percent = 100;
    } else if (percents > 0) {
      percent = (percent_sum + percents / 2) / percents;
    }
    if (percent >= 0) {
      status.battery_life_percent = static_cast<uint8_t>(percent);
      status.battery_flag = percent > 66 ? 1 : percent < 5 ? 2 | 4 : percent < 33 ? 2 : 0;
      if (charging) status.battery_flag |= 8;
    }
  }
  if (mains_seen) {
    status.ac_line_status = mains_online ? kAcOnLine : kAcOffLine;
  } else if (discharging) {
    status.ac_line_status = kAcOffLine;
  } else if (charging || full) {
    status.ac_line_status = kAcOnLine;
  }
  return status;
}

PowerStatus GetSystemPowerStatus() {
  return ReadPowerStatus(g_folder.empty() ? kSystemFolder : g_folder);
}

void SetPowerSupplyFolder(const std::string& folder) { g_folder = folder; }

}  // namespace platform
