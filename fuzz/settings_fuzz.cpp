// The family settings file: the private-profile reader, the number rule, the folder macros, the
// synthesizer profile and the low-vision and video settings, over any file.
#include <cstdint>
#include <string>

#include "console/kxcrt.h"
#include "console/profile.h"
#include "fuzz/fuzz_support.h"
#include "speech/kxsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zffuzz::SetUpFakeProgram();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string file = zffuzz::WriteFile("Quilar/Quilar.ini", bytes);
  // The first line's text names a key too, so that keys the seeds never thought of are read.
  const std::string first = bytes.substr(0, bytes.find('\n'));
  for (const char* section : {"TRADUTOR", "QUILAR", "VIDEO", "A", ""}) {
    ReadProfileString(section, first, "padr\xE3o", file, 256);
    ReadProfileString(section, "DIRLETRAS", "", file, kWholeProfileValue);
  }
  int32_t number = 0;
  ConvertNumber(first, number);
  ReadFamilySetting("ZENTAFLUX", "DIRZENTAFLUX");
  ReadFamilyPathSetting("TRADUTOR", "DIRLETRAS");
  ReadFamilySetting("QUILAR", "PGMQUILAR");
  for (int32_t speed = 1; speed <= 5; ++speed) LoadSynthesizerProfile(speed);
  ReadLowVisionSettings();
  LoadVideoSettings();
  return 0;
}
