// Reading registry values over the platform's registry stand-in.
#include "console/minireg.h"

#include "platform/system.h"

// The result counts from 1, so 0 is free to mean that `c` does not occur; the last B in "ABAB"
// gives 4.
int32_t LastCharPos(char c, const std::string& s) {
  for (size_t i = s.size(); i > 0; --i) {
    if (s[i - 1] == c) return static_cast<int32_t>(i);
  }
  return 0;
}

bool ReadRegistryValue(RegistryRoot root, const std::string& path, uint32_t wanted_type,
                       std::string& data, uint32_t& size) {
  const int32_t p = LastCharPos('\\', path);
  if (p == 0) return false;
  const platform::RegistryHive hive = root == RegistryRoot::kCurrentUser
                                          ? platform::RegistryHive::kCurrentUser
                                          : platform::RegistryHive::kLocalMachine;
  // Since `p` counts from 1, it is also the index just after the last backslash: for "Ab\Cd" it is
  // 3, the key is "Ab" and the value name "Cd".
  const std::string key = path.substr(0, static_cast<size_t>(p) - 1);
  if (!platform::RegistryKeyExists(hive, key)) return false;
  uint32_t type = 0;
  std::string bytes;
  if (!platform::QueryRegistryValue(hive, key, path.substr(static_cast<size_t>(p)), type, bytes)) {
    return false;
  }
  if (type != wanted_type) return false;
  // Stored only after every check has passed, so a false return leaves `data` and `size` as the
  // caller had them.
  data = std::move(bytes);
  size = static_cast<uint32_t>(data.size());
  return true;
}

bool ReadRegistryText(RegistryRoot root, const std::string& path, std::string& text) {
  std::string data;
  uint32_t size = 0;
  if (!ReadRegistryValue(root, path, REG_SZ, data, size)) return false;
  // A value of no bytes stays empty, since pop_back must not be called on an empty string.
  if (!data.empty()) data.pop_back();  // the terminating zero
  text = std::move(data);
  return true;
}
