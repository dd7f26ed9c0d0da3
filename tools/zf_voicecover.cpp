// Measures how much of a word list the family voice covers: for every word, the units that the
// letter rules and the synthesizer ask for, and whether the database holds them. Not run by the
// build; Debian's wbrazilian package gives a large list:
//   zf_voicecover STAGE_DIR [/usr/share/dict/brazilian]
// prints the share of words whose every requested unit exists, the words that fall to noise,
// and the most frequent missing units.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "speech/kxinter.h"
#include "speech/kxtradut.h"
#include "tools/wave_capture.h"

namespace {

std::vector<std::string> g_missing;
bool g_noise = false;

void Note(const std::string& name, bool found) {
  if (found) return;
  g_missing.push_back(name);
  if (name.size() <= 2) g_noise = true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::cerr << "usage: zf_voicecover STAGE_DIR [WORD_LIST]\n";
    return 2;
  }
  const fs::path stage = argv[1];
  const std::string list = argc > 2 ? argv[2] : "/usr/share/dict/brazilian";
  const fs::path config =
      fs::temp_directory_path() / ("zf_voicecover_" + std::to_string(std::random_device{}()));
  fs::create_directories(config / "Quilar");
  fs::copy_file(stage / "etc/Quilar.ini", config / "Quilar/Quilar.ini");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  StartWaveCapture();
  int opened = OpenDiphoneSynthesizer();
  fs::remove_all(config);
  if (opened != 0) {
    std::cerr << "zf_voicecover: the synthesizer does not open (" << opened << ")\n";
    return 1;
  }
  SetDiphoneRequestHook(Note);
  std::ifstream in(list, std::ios::binary);
  std::string line;
  long words = 0, covered = 0, noisy = 0, spelled = 0;
  std::vector<std::string> spelled_examples;
  std::map<std::string, long> missing_units;
  std::vector<std::string> noisy_examples, missing_examples;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::string word = platform::Utf8ToCp1252(line);
    std::string phonetic;
    TranscribeLetterText(word, phonetic);
    g_missing.clear();
    g_noise = false;
    SynthesizePhonetic(phonetic);
    CapturedSamples().clear();
    ++words;
    // A piece read as a character recording: no rule took that letter or mark.
    if (phonetic.find("/_") != std::string::npos) {
      ++spelled;
      if (spelled_examples.size() < 10) spelled_examples.push_back(line + " " + phonetic);
    }
    if (g_missing.empty()) ++covered;
    if (g_noise) {
      ++noisy;
      if (noisy_examples.size() < 10) noisy_examples.push_back(line + " " + phonetic);
    }
    if (!g_missing.empty() && missing_examples.size() < 10) {
      missing_examples.push_back(line + " " + phonetic);
    }
    for (const auto& name : g_missing) ++missing_units[name];
  }
  CloseDiphoneSynthesizer();
  std::cout << "words: " << words << "\ncovered: " << covered << " ("
            << (words ? 100.0 * covered / words : 0.0) << "%)\nwith noise: " << noisy
            << "\nwith a character read out: " << spelled << "\n";
  std::vector<std::pair<long, std::string>> top;
  for (const auto& [name, count] : missing_units) top.push_back({count, name});
  std::sort(top.rbegin(), top.rend());
  for (size_t i = 0; i < top.size() && i < 20; ++i) {
    std::cout << "missing " << top[i].second << " x" << top[i].first << "\n";
  }
  for (const auto& e : missing_examples) std::cout << "example: " << e << "\n";
  for (const auto& e : noisy_examples) std::cout << "noise: " << e << "\n";
  for (const auto& e : spelled_examples) std::cout << "character: " << e << "\n";
  return 0;
}
