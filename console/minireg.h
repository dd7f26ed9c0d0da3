// Reading the few registry values the family uses, over the platform's registry stand-in.
#ifndef ZENTAFLUX_CONSOLE_MINIREG_H_
#define ZENTAFLUX_CONSOLE_MINIREG_H_

#include <cstdint>
#include <string>

enum class RegistryRoot { kCurrentUser, kLocalMachine };
constexpr uint32_t REG_SZ = 1;

int32_t LastCharPos(char c, const std::string& s);
bool ReadRegistryValue(RegistryRoot root, const std::string& path, uint32_t wanted_type,
                       std::string& data, uint32_t& size);
bool ReadRegistryText(RegistryRoot root, const std::string& path, std::string& text);

#endif  // ZENTAFLUX_CONSOLE_MINIREG_H_
