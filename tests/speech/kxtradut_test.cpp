#include "speech/kxtradut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "speech/kxinter.h"
#include "speech/kxnumero.h"
#include "tests/wave/wave_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;
using Runs = std::vector<std::pair<int, int>>;  // (sample value, count); noise as value -1

void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A recording of `count` samples of `value`; with `extra_chunk` bytes of another chunk between
// the format and the data (padded to an even length, as RIFF wants).
std::vector<uint8_t> UnitWave(size_t count, uint8_t value, size_t extra_chunk = 0) {
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
  Put(b, 0, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put(b, 16, 4);
  Put(b, 1, 2);
  Put(b, 1, 2);
  Put(b, 11025, 4);
  Put(b, 11025, 4);
  Put(b, 1, 2);
  Put(b, 8, 2);
  if (extra_chunk > 0) {
    b.insert(b.end(), {'L', 'I', 'S', 'T'});
    Put(b, static_cast<uint32_t>(extra_chunk), 4);
    b.insert(b.end(), extra_chunk + (extra_chunk & 1), 0);
  }
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put(b, static_cast<uint32_t>(count), 4);
  b.insert(b.end(), count, value);
  return b;
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

Runs Merge(const Runs& in) {
  Runs runs;
  for (const auto& r : in) {
    if (!runs.empty() && runs.back().first == r.first) {
      runs.back().second += r.second;
    } else {
      runs.push_back(r);
    }
  }
  return runs;
}

// Noise bursts (88..167) count as one value, also where they happen to hit 128.
Runs ToRuns(const std::vector<uint8_t>& samples) {
  Runs runs;
  for (uint8_t s : samples) runs.push_back({(s >= 88 && s < 168 && s != 128) ? -1 : s, 1});
  runs = Merge(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    bool beside_noise =
        (i > 0 && runs[i - 1].first == -1) || (i + 1 < runs.size() && runs[i + 1].first == -1);
    if (runs[i].first == 128 && runs[i].second < 5 && beside_noise) runs[i].first = -1;
  }
  return Merge(runs);
}

std::vector<std::pair<std::string, bool>> g_requests;
void RecordRequest(const std::string& name, bool found) { g_requests.push_back({name, found}); }

// The synthesizer plays through the speech front and the real wave output, on the fake sound
// device.
class DiphoneSynthesizerTest : public WaveFixture {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("zf_kxtradut_" + std::to_string(std::random_device{}()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "config/Quilar");
    fs::create_directories(root_ / "difones");
    fs::create_directories(root_ / "letras");
    // The units, each a run of one sample value.
    const std::map<std::string, std::pair<uint16_t, uint8_t>> units = {
        {"$KAZ", {1000, 10}},   {"$A", {500, 11}},      {"$P", {800, 12}},
        {"$OCIRC", {600, 13}},  {"$ACIRC", {700, 14}},  {"$NN", {400, 15}},
        {"$LONGA", {1200, 16}}, {"$SHORTA", {800, 17}}, {"$BIGA", {65000, 18}},
    };
    std::vector<uint8_t> ind, dif;
    for (const auto& [name, unit] : units) {
      ind.push_back(static_cast<uint8_t>(name.size()));
      for (size_t i = 0; i < 8; ++i) ind.push_back(i < name.size() ? name[i] : 'x');
      Put(ind, unit.first, 2);
      Put(ind, static_cast<uint32_t>(dif.size()), 4);
      dif.insert(dif.end(), unit.first, unit.second);
    }
    ind.push_back(3);  // a trailing partial record is ignored
    Write(root_ / "difones/DIFONES2.IND", ind);
    Write(root_ / "difones/DIFONES2.DIF", dif);
    std::ofstream(root_ / "difones/portug.exc") << "";
    Write(root_ / "letras/_65.wav", UnitWave(500, 65, 60));
    Write(root_ / "letras/_68.wav", UnitWave(400, 68, 61));
    Write(root_ / "letras/_66.wav", UnitWave(70000, 66));
    Write(root_ / "letras/_67.wav", {'R', 'I', 'F', 'F', 0, 0});
    WriteSettings(true);
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  static void WriteSettings(bool with_letters) {
    std::ofstream ini(root_ / "config/Quilar/Quilar.ini");
    ini << "[TRADUTOR]\nDIRDIFONES=" << (root_ / "difones").string() << "\n";
    if (with_letters) ini << "dirLetras=" << (root_ / "letras").string() << "\n";
  }

  void SetUp() override {
    WaveFixture::SetUp();
    env.Set("XDG_CONFIG_HOME", (root_ / "config").string());
    WriteSettings(true);
    std::ofstream(root_ / "difones/regras.rgr") << "";
    ASSERT_EQ(OpenDiphoneSynthesizer(), 0);
    SetDiphoneTrim(0, 0, 0);
    audio.ClearRecords();
    g_requests.clear();
    SetDiphoneRequestHook(RecordRequest);
  }

  void TearDown() override {
    SetDiphoneRequestHook(nullptr);
    CloseDiphoneSynthesizer();
    InitializeDiphoneSynthesizer();
    WaveFixture::TearDown();
  }

  // The samples heard since the last clear. The wave output ends every play on silence (its
  // last sample becomes 128); that sample counts here with the one before it, so that a run of
  // one value counts whole.
  std::vector<uint8_t> Heard() const {
    std::vector<uint8_t> all;
    for (Play play : Plays()) {
      if (play.samples.size() >= 2) play.samples.back() = play.samples[play.samples.size() - 2];
      all.insert(all.end(), play.samples.begin(), play.samples.end());
    }
    return all;
  }

  Runs Speak(const std::string& phonetic) {
    audio.ClearRecords();
    SynthesizePhonetic(phonetic);
    return ToRuns(Heard());
  }

  static fs::path root_;
};

fs::path DiphoneSynthesizerTest::root_;

TEST_F(DiphoneSynthesizerTest, OpeningResults) {
  CloseDiphoneSynthesizer();
  WriteSettings(false);
  EXPECT_EQ(OpenDiphoneSynthesizer(), 1);  // no letters folder
  CloseDiphoneSynthesizer();
  WriteSettings(true);
  fs::remove(root_ / "difones/regras.rgr");
  EXPECT_EQ(OpenDiphoneSynthesizer(), 2);  // the database opens, the rules do not
  CloseDiphoneSynthesizer();
  CloseDiphoneSynthesizer();     // closing twice closes nothing more
  SynthesizePhonetic("[kaza]");  // closed: nothing happens
  EXPECT_TRUE(audio.blocks().empty());
  std::ofstream(root_ / "difones/regras.rgr") << "";
  EXPECT_EQ(OpenDiphoneSynthesizer(), 0);
  EXPECT_EQ(DiphoneDatabaseName, "DIFONES2");
}

TEST_F(DiphoneSynthesizerTest, FoldersWithAccentedNamesAndNumberWords) {
  CloseDiphoneSynthesizer();
  const fs::path accented = root_ / "s\xC3\xA3o";  // "são" on disk, in UTF-8
  fs::create_directories(accented);
  fs::copy(root_ / "difones", accented / "difones", fs::copy_options::recursive);
  fs::copy(root_ / "letras", accented / "letras", fs::copy_options::recursive);
  Write(accented / "letras/_um.wav", UnitWave(300, 70));
  {
    std::ofstream ini(root_ / "config/Quilar/Quilar.ini");
    const std::string folder = root_.string() + "/s\xE3o";  // in the settings: Windows-1252
    ini << "[TRADUTOR]\nDIRDIFONES=" << folder << "/difones\ndirLetras=" << folder << "/letras\n";
  }
  ASSERT_EQ(OpenDiphoneSynthesizer(), 0);
  EXPECT_EQ(Speak("[kaza][ /_A]"), (Runs{{10, 900}, {11, 500}, {65, 500}}));
  audio.ClearRecords();
  PlayNumberWords("um", false);
  EXPECT_EQ(ToRuns(Heard()), (Runs{{70, 300}}));
  CloseDiphoneSynthesizer();
  fs::remove_all(accented);
  WriteSettings(true);
  ASSERT_EQ(OpenDiphoneSynthesizer(), 0);
}

// Folders keep their bytes from the settings to the file system, whatever their names and
// lengths: names Windows-1252 cannot hold, a byte that is not UTF-8, a deep install prefix; and
// the settings home itself may be named so.
TEST_F(DiphoneSynthesizerTest, FoldersOfAnyNameAndLength) {
  const struct {
    std::string on_disk;   // the folder's name
    std::string settings;  // as the settings file names it
  } cases[] = {
      {"\xD0\xAE\xD1\x80\xD0\xB8\xD0\xB9", "\xD0\xAE\xD1\x80\xD0\xB8\xD0\xB9"},  // Cyrillic
      {"s\xE3o", "s\xE3o"},                            // a Latin-1 byte, not UTF-8
      {"s\xC3\xA3o", "s\xC3\xA3o"},                    // UTF-8, as an editor writes it
      {std::string(230, 'p'), std::string(230, 'p')},  // deeper than any fixed buffer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.on_disk.size());
    CloseDiphoneSynthesizer();
    const fs::path folder = root_ / c.on_disk;
    const fs::path home = folder / "config";
    fs::create_directories(home / "Quilar");
    fs::copy(root_ / "difones", folder / "difones", fs::copy_options::recursive);
    fs::copy(root_ / "letras", folder / "letras", fs::copy_options::recursive);
    Write(folder / "letras/_um.wav", UnitWave(300, 71));
    {
      std::ofstream ini(home / "Quilar/Quilar.ini", std::ios::binary);
      const std::string named = root_.string() + "/" + c.settings;
      ini << "[TRADUTOR]\nDIRDIFONES=" << named << "/difones\ndirLetras=" << named << "/letras\n";
    }
    env.Set("XDG_CONFIG_HOME", home.string());
    ASSERT_EQ(OpenDiphoneSynthesizer(), 0);
    EXPECT_EQ(SynthLettersFolder, (folder / "letras").string() + "/");
    EXPECT_EQ(Speak("[kaza][ /_A]"), (Runs{{10, 900}, {11, 500}, {65, 500}}));
    audio.ClearRecords();
    PlayNumberWords("um", false);
    EXPECT_EQ(ToRuns(Heard()), (Runs{{71, 300}}));
    CloseDiphoneSynthesizer();
    fs::remove_all(folder);
  }
  env.Set("XDG_CONFIG_HOME", (root_ / "config").string());
  ASSERT_EQ(OpenDiphoneSynthesizer(), 0);
}

TEST_F(DiphoneSynthesizerTest, Fallbacks) {
  const struct {
    std::string phonetic;
    Runs runs;
  } cases[] = {
      {"[kaza]", {{10, 900}, {11, 500}}},  // $kaza: $kaz at 0.9, then $a
      {"[p^]", {}},                        // $pCIRC: six characters, nothing
      {"[po^]", {{12, 720}, {13, 600}}},   // $poCIRC: $p at 0.9, $oCIRC
      {"[a~]", {{14, 630}, {15, 360}}},    // $aTIL: $aCIRC at 0.9, $nn at 0.9
      {"[s]", {{-1, 300}}},                // a missing short unit is noise
      {"[ /_A]", {{65, 500}}},             // a letter recording
      {"[ /_D]", {{68, 400}}},             // past an odd chunk and its pad byte
      {"[ /_B]", {{66, 63956}}},           // cut to an empty buffer's room
      {"[ /_C]", {}},                      // not a wave: nothing
      {"[ /_\x05]", {{-1, 300}}},          // missing recording of code 5: noise
      {"[ /_Z]", {}},                      // missing recording: nothing
  };
  for (const auto& c : cases) EXPECT_EQ(Speak(c.phonetic), c.runs) << c.phonetic;
}

TEST_F(DiphoneSynthesizerTest, RequestsFollowTheCuttingRules) {
  Speak("[kaza]");
  const std::vector<std::pair<std::string, bool>> expected = {
      {"$kaza", false}, {"$kaz", true}, {"$a", true}};
  EXPECT_EQ(g_requests, expected);
  g_requests.clear();
  SynthesizeWord("pay", 1.0);   // a final semivowel after a vowel
  SynthesizeWord("pa~w", 1.0);  // after a nasal mark
  SynthesizeWord("pras", 1.0);  // two consonants, then a final consonant
  std::vector<std::string> names;
  for (const auto& r : g_requests) names.push_back(r.first);
  const std::vector<std::string> want = {
      "$pa",     "$p",  "$a",     "$ay",    "$a",      "$y",                   // pay
      "$paCIRC", "$p",  "$aCIRC", "$awTIL", "$awCIRC", "$a", "$wCIRC", "$nn",  // pa~w
      "$p",      "$ra", "$r",     "$a",     "$s"};                             // pras
  EXPECT_EQ(names, want);
}

TEST_F(DiphoneSynthesizerTest, Trims) {
  SetDiphoneTrim(400, 1000, 0);
  EXPECT_EQ(Speak("[longa]"), (Runs{{16, 1000}}));
  EXPECT_EQ(Speak("[shorta]"), (Runs{{17, 800}}));
  EXPECT_EQ(Speak("[lOnga]"), (Runs{{16, 1200}}));  // stressed: whole
  SetDiphoneTrim(-5000, -10, 0);                    // never past the unit's end
  EXPECT_EQ(Speak("[longa]"), (Runs{{16, 1200}}));
  SetDiphoneTrim(5000, -10, 0);
  EXPECT_EQ(Speak("[longa]"), (Runs{}));
}

TEST_F(DiphoneSynthesizerTest, PausesAndWordGap) {
  SetDiphoneTrim(400, 0, 100);
  EXPECT_EQ(Speak("[a][ /_,][a]"), (Runs{{11, 500}, {128, 4200}, {11, 500}}));
  EXPECT_EQ(Speak("[a][ /_.]"), (Runs{{11, 500}, {128, 8100}}));
  EXPECT_EQ(Speak("[a][ /_;]"), (Runs{{11, 500}, {128, 6100}}));
  EXPECT_EQ(Speak("[a] a"), (Runs{{11, 500}, {128, 100}, {11, 500}}));
  EXPECT_EQ(Speak("[a a]"), (Runs{{11, 1000}}));  // a blank joins without a gap
}

TEST_F(DiphoneSynthesizerTest, FullBufferIsPlayedInParts) {
  SetDiphoneTrim(400, 0, 100);
  Speak("[biga][biga]");
  // Each unit fills the buffer, which is played when the next piece finds no room: the first
  // unit, the word gap's 100 samples (as the device's smallest block of 256), the second unit.
  const auto plays = Plays();
  ASSERT_EQ(plays.size(), 3u);
  for (const auto& play : plays) {
    EXPECT_EQ(play.format.rate, 11025u);
    EXPECT_EQ(play.format.bits, 8);
    EXPECT_EQ(play.format.channels, 1);
  }
  EXPECT_EQ(plays[0].samples.size(), 63956u);
  EXPECT_EQ(plays[0].samples[0], 18);
  EXPECT_EQ(plays[1].samples, std::vector<uint8_t>(256, 128));
  EXPECT_EQ(plays[2].samples.size(), 63956u);
  EXPECT_EQ(plays[2].samples[0], 18);
}

TEST_F(DiphoneSynthesizerTest, MalformedTextStaysInside) {
  // Unclosed, empty or odd words give what their pieces are (nothing, a found unit, noise for
  // a missing short one), every unit asked for stays within a group's 12 characters, and the
  // synthesizer speaks as before afterwards.
  const struct {
    std::string text;
    Runs runs;
  } cases[] = {
      {"_", {}},
      {"[a_", {}},
      {"[~w]", {{15, 360}, {-1, 300}}},  // the nasal mark alone: $nn, then w as noise
      {"[^y]", {{-1, 300}}},
      {"[", {}},
      {"]", {}},
      {"[ /", {}},
      {"a/b/c/d/e/f/g/h/i/j", {{-1, 600}}},
  };
  for (const auto& c : cases) {
    g_requests.clear();
    EXPECT_EQ(Speak(c.text), c.runs) << c.text;
    for (const auto& request : g_requests) EXPECT_LE(request.first.size(), 12u) << c.text;
  }
  audio.ClearRecords();
  SynthesizeWord("~w", 1.0);
  SynthesizeWord(std::string(100, 'a'), 1.0);
  SynthesizeSyllable("_", 1.0);
  FlushDiphoneBuffer();
  for (const auto& request : g_requests) EXPECT_LE(request.first.size(), 12u);
  EXPECT_EQ(Speak("[kaza]"), (Runs{{10, 900}, {11, 500}}));
}

TEST_F(DiphoneSynthesizerTest, WaveDataSize) {
  std::ifstream good(root_ / "letras/_65.wav", std::ios::binary);
  EXPECT_EQ(FindWaveDataSize(good), 500u);
  std::ifstream odd(root_ / "letras/_68.wav", std::ios::binary);
  EXPECT_EQ(FindWaveDataSize(odd), 400u);
  std::ifstream bad(root_ / "letras/_67.wav", std::ios::binary);
  EXPECT_EQ(FindWaveDataSize(bad), 0u);
}

}  // namespace
}  // namespace zf_test
