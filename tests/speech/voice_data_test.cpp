// The voice data the build generates: the database's layout, the letters folder's recordings,
// and that the installed rules ask only for units the database holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "speech/kxinter.h"
#include "speech/kxnumero.h"
#include "speech/kxtradut.h"
#include "tests/wave/wave_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

// Falls back to build/stage under the current folder when the variable is unset, so a run by hand
// has to start from the project's root.
fs::path Stage() {
  const char* stage = std::getenv("ZF_STAGE_DIR");
  return stage != nullptr ? fs::path(stage) : fs::path("build/stage");
}

// A file that cannot be opened comes back as an empty vector, not as an error, so callers check
// the size before they index into it.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// Walks the index as 15-byte records: a name length, eight bytes of name room, a 16-bit data
// length and a 32-bit offset into the .DIF file, both low byte first (1 + 8 + 2 + 4 = 15).
TEST(VoiceDataTest, DatabaseIsSortedAndInBounds) {
  auto ind = ReadAll(Stage() / "share/zentaflux/difones/DIFONES2.IND");
  auto dif_size = fs::file_size(Stage() / "share/zentaflux/difones/DIFONES2.DIF");
  ASSERT_GT(ind.size(), 0u);
  ASSERT_EQ(ind.size() % 15, 0u);
  std::string previous;
  for (size_t at = 0; at < ind.size(); at += 15) {
    // Fatal, since a longer name would run past its eight bytes into the length field.
    ASSERT_LE(ind[at], 8);
    std::string name(reinterpret_cast<const char*>(&ind[at + 1]), ind[at]);
    uint32_t length = ind[at + 9] | (ind[at + 10] << 8);
    // The top byte is widened to unsigned before the shift; as a promoted int, 0x80 or more would
    // land in the sign bit.
    uint32_t offset = ind[at + 11] | (ind[at + 12] << 8) | (ind[at + 13] << 16) |
                      (static_cast<uint32_t>(ind[at + 14]) << 24);
    // Strictly ascending order also rules out duplicates, and an empty first name fails against
    // the empty starting value.
    EXPECT_LT(previous, name);
    EXPECT_EQ(name[0], '$') << name;
    EXPECT_GT(length, 0u) << name;
    EXPECT_LE(length, 63956u) << name;
    // The sum is made in 64 bits because a large offset plus a length could wrap in 32 and pass as
    // a small number.
    EXPECT_LE(static_cast<uint64_t>(offset) + length, dif_size) << name;
    previous = name;
  }
}

// Needs the plain 44-byte header and at least one sample, hence 45. A failed ASSERT leaves just
// this helper, so the caller's loop still checks the remaining recordings.
void ExpectFamilyWave(const fs::path& path) {
  auto bytes = ReadAll(path);
  ASSERT_GE(bytes.size(), 45u) << path;
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF") << path;
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data") << path;
  EXPECT_EQ(bytes[22], 1) << path;  // mono
  // Low byte first: 0x11 and 0x2B give 17 + 43 * 256 = 11025.
  EXPECT_EQ(bytes[24] | (bytes[25] << 8), 11025) << path;
  EXPECT_EQ(bytes[34], 8) << path;  // 8 bits
  uint32_t data = bytes[40] | (bytes[41] << 8) | (bytes[42] << 16) | (bytes[43] << 24);
  // The samples must reach the exact end of the file, with no pad byte or further chunk: 1000 data
  // bytes mean a file of 1044.
  EXPECT_EQ(data + 44, bytes.size()) << path;
}

TEST(VoiceDataTest, LettersFolderHoldsEveryRecordingTheFamilyPlays) {
  const fs::path letters = Stage() / "share/zentaflux/letras";
  std::vector<std::string> names = {"_unknown", "_MENOS",  "_ACHEI",   "_NAOACH", "_BUSCAR",
                                    "_DEL",     "_APFCPO", "_APICPO",  "_CPOAPA", "_FALACI",
                                    "_FALDLG",  "_SEMBAT", "_SEMENER", "_VELOC",  "_zero"};
  // Every byte: the earlier build speaks line ends, and keys are echoed by their codes.
  for (int code = 0; code <= 255; ++code) names.push_back("_" + std::to_string(code));
  // The codes of A, Z, a and z, the ends of both letter ranges.
  for (int code : {65, 90, 97, 122}) names.push_back("_FON" + std::to_string(code));
  for (char key : std::string("0123456789#X")) names.push_back(std::string("dtmf_") + key);
  // From 345 to 890 the values step through the hundreds 300 to 800, the tens 40 to 90 and the
  // units 5 to 9. Both genders are asked for because Portuguese 1, 2 and the hundreds from 200
  // have feminine forms.
  for (int32_t n :
       {0,   1,   2,   11,  14,  16,  17,  19,  45,   50,      60,      99,         100,       101,
        200, 345, 456, 567, 678, 789, 890, 999, 1000, 1000000, 2000000, 1000000000, 2000000000}) {
    for (bool feminine : {false, true}) {
      for (const auto& name : NumberWordRecordings(NumberToWords(n), feminine))
        names.push_back(name);
    }
  }
  for (uint16_t month = 1; month <= 12; ++month) {
    // Seven days in a row fall on seven different weekdays, so every month is tried with each of
    // them.
    for (uint16_t day = 1; day <= 7; ++day) {
      for (const auto& piece : DatePieces(day, month, 2024)) {
        // Pieces flagged as number words are not taken as recording names; the number loop above
        // covers that kind.
        if (!piece.number_words) names.push_back(piece.text);
      }
    }
  }
  for (uint16_t minute : {0, 1, 2}) {
    for (const auto& piece : TimePieces(minute, minute)) {
      if (!piece.number_words) names.push_back(piece.text);
    }
  }
  for (const auto& name : names) ExpectFamilyWave(letters / (name + ".wav"));
}

// The installed settings name the stage's folders and give every speed its trims.
TEST(VoiceDataTest, DefaultSettingsNameTheInstallTree) {
  // Section headings are ignored, so a key repeated in a later section replaces the earlier value.
  // A missing file leaves the map empty and the first ASSERT below stops the test.
  std::ifstream ini(Stage() / "etc/Quilar.ini");
  std::map<std::string, std::string> keys;
  std::string line;
  while (std::getline(ini, line)) {
    size_t equal = line.find('=');
    if (equal != std::string::npos) keys[line.substr(0, equal)] = line.substr(equal + 1);
  }
  for (const char* folder : {"DIRDIFONES", "dirLetras"}) {
    ASSERT_TRUE(keys.count(folder)) << folder;
    EXPECT_TRUE(fs::path(keys[folder]).is_absolute()) << keys[folder];
    EXPECT_TRUE(fs::is_directory(keys[folder])) << keys[folder];
  }
  for (int speed = 1; speed <= 5; ++speed) {
    for (const char* key : {"DIFONES", "CORTEFON", "SOBRAFON", "INTERPAL", "PAUSAPONTO",
                            "PAUSAVIRG", "PAUSADOISPONTOS"}) {
      EXPECT_TRUE(keys.count(key + std::to_string(speed))) << key << speed;
    }
    // A missing key reads as an empty string, which atoi turns into 0, and the next check fails.
    int gap = std::atoi(keys["INTERPAL" + std::to_string(speed)].c_str());
    EXPECT_GT(gap, 0);
    // Each speed must have a smaller gap than the one before it; speed 1 has nothing to compare
    // with.
    if (speed > 1) {
      EXPECT_LT(gap, std::atoi(keys["INTERPAL" + std::to_string(speed - 1)].c_str()));
    }
  }
}

// The hook gets only a name and a result, so misses gather in a global that the test empties
// before each text.
std::vector<std::string> g_missing;
void NoteMissing(const std::string& name, bool found) {
  if (!found) g_missing.push_back(name);
}

// The installed voice, speaking through the real wave output on the fake sound device.
class InstalledVoiceTest : public WaveFixture {
 protected:
  void SetUp() override {
    WaveFixture::SetUp();
    const std::string staged = Stage() / "etc/Quilar.ini";
    std::ifstream in(staged, std::ios::binary);
    settings_home.Write("Quilar/Quilar.ini", std::string((std::istreambuf_iterator<char>(in)),
                                                         std::istreambuf_iterator<char>()));
  }
  // Runs even after a failed ASSERT, so neither the hook nor an open synthesizer carries over into
  // the next test.
  void TearDown() override {
    SetDiphoneRequestHook(nullptr);
    CloseDiphoneSynthesizer();
    WaveFixture::TearDown();
  }
};

// Every unit that the installed rules ask for while speaking ordinary Portuguese exists.
TEST_F(InstalledVoiceTest, InstalledRulesFindTheirUnits) {
  ASSERT_EQ(OpenDiphoneSynthesizer(), 0);
  SetDiphoneRequestHook(NoteMissing);
  // Accented letters are single Latin-1 bytes. A literal is split where the next letter is a hex
  // digit, as in "\xED" "dia", or the escape would swallow it.
  const char* const kTexts[] = {
      "Bem-vindo ao Zentaflux, o conversor multim\xED"
      "dia que fala portugu\xEAs.",
      "A a\xE7\xE3o de converter arquivos de \xE1udio e v\xED"
      "deo \xE9 simples e r\xE1pida.",
      "Escolha a pasta de sa\xED"
      "da, depois pressione ENTER para continuar.",
      "N\xE3o foi poss\xEDvel gravar o disco; verifique a unidade e tente novamente.",
      "Quantos quilos de queijo o Uruguai exportou para o Brasil em janeiro?",
      "Mulheres, crian\xE7"
      "as e homens cantavam can\xE7\xF5"
      "es tradicionais na pra\xE7"
      "a.",
      "Ele explicou que o t\xE1xi chegou \xE0s tr\xEAs horas com a m\xE3"
      "e e o pai.",
      "Psicologia, advogado, t\xE9"
      "cnico, ritmo, objeto e pneu s\xE3o palavras dif\xED"
      "ceis.",
      "Guerra, guitarra, ling\xFCi\xE7"
      "a, aguentar, quinze e quando.",
      "Blusa, flor, globo, claro, prato, trem, drama, frio, grande, livro e palavra.",
      "Jardim, ainda, rainha, sa\xFA"
      "de, pa\xEDs, juiz, ruim, muito, bom, sim e um.",
  };
  for (const char* text : kTexts) {
    std::string phonetic;
    TranscribeLetterText(text, phonetic);
    g_missing.clear();
    audio.ClearRecords();
    SynthesizePhonetic(phonetic);
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(g_missing.empty()) << phonetic << "\nfirst missing: " << g_missing.front();
    EXPECT_FALSE(audio.blocks().empty());
  }
}

// Any bytes at all are read and spoken without leaving their buffers.
TEST_F(InstalledVoiceTest, RandomTextStaysInside) {
  ASSERT_EQ(OpenDiphoneSynthesizer(), 0);
  size_t heard = 0;
  // Sound is counted by the callback instead of being stored for all 300 rounds.
  audio.set_keep_records(false);
  audio.set_on_write([&heard](const platform::FakeAudioSystem::BlockRecord& block) {
    heard += block.bytes.size();
  });
  // The fixed seed repeats the same texts in every run, so a failure can be reproduced.
  std::mt19937 random(12345);
  for (int i = 0; i < 300; ++i) {
    std::string text(random() % 400, ' ');
    for (char& c : text) c = static_cast<char>(random() % 256);
    std::string phonetic;
    TranscribeLetterText(text, phonetic);
    SynthesizePhonetic(phonetic);
    SynthesizePhonetic(text);  // not a phonetic text at all
  }
  // The callback refers to the local counter, while the audio object belongs to the fixture and
  // outlives it.
  audio.set_on_write(nullptr);
  EXPECT_GT(heard, 0u);
}

}  // namespace
}  // namespace zf_test
