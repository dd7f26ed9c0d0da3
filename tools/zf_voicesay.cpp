// Speaks a text with the family voice into a .wav file, to listen to the voice data:
//   zf_voicesay STAGE_DIR SPEED(1..5) OUT.wav TEXT...
// The text is UTF-8; the speed picks the [SINTETIZADOR] trims of the staged Quilar.ini.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "platform/cp1252.h"
#include "platform/riff.h"
#include "speech/kxinter.h"
#include "speech/kxtradut.h"
#include "tools/wave_capture.h"

namespace {

// The leading number of a [SINTETIZADOR] key of the speed, 0 when missing.
int32_t ProfileValue(const std::filesystem::path& ini, const std::string& key) {
  std::ifstream in(ini);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + "=", 0) == 0) return std::atoi(line.c_str() + key.size() + 1);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 5) {
    std::cerr << "usage: zf_voicesay STAGE_DIR SPEED OUT.wav TEXT...\n";
    return 2;
  }
  const fs::path ini = fs::path(argv[1]) / "etc/Quilar.ini";
  const std::string speed = argv[2];
  std::string text;
  for (int i = 4; i < argc; ++i) text += std::string(i > 4 ? " " : "") + argv[i];
  const fs::path config =
      fs::temp_directory_path() / ("zf_voicesay_" + std::to_string(std::random_device{}()));
  fs::create_directories(config / "Quilar");
  fs::copy_file(ini, config / "Quilar/Quilar.ini");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  StartWaveCapture();
  int opened = OpenDiphoneSynthesizer();
  fs::remove_all(config);
  if (opened != 0) {
    std::cerr << "zf_voicesay: the synthesizer does not open (" << opened << ")\n";
    return 1;
  }
  SetDiphoneTrim(ProfileValue(ini, "CORTEFON" + speed), ProfileValue(ini, "SOBRAFON" + speed),
                 ProfileValue(ini, "INTERPAL" + speed));
  std::string phonetic;
  TranscribeLetterText(platform::Utf8ToCp1252(text), phonetic);
  std::cout << platform::Cp1252ToUtf8(phonetic) << "\n";
  SynthesizePhonetic(phonetic);
  CloseDiphoneSynthesizer();
  const std::vector<uint8_t>& samples = CapturedSamples();
  const std::vector<uint8_t> file =
      platform::MakeWaveFile({kFamilySampleRate, 8, 1}, samples.data(), samples.size());
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Closed here so that a write that only fails when flushed is reported too.
  out.close();
  if (!out) {
    std::cerr << "zf_voicesay: cannot write " << argv[3] << "\n";
    return 1;
  }
  std::cout << samples.size() / static_cast<double>(kFamilySampleRate) << " s\n";
  return 0;
}
