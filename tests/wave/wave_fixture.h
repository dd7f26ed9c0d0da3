// Shared by the wave output's tests: the fake window, sound device and clock installed, the
// console and the wave output started, and helpers that build RIFF WAVE files.
#ifndef ZENTAFLUX_TESTS_WAVE_WAVE_FIXTURE_H_
#define ZENTAFLUX_TESTS_WAVE_WAVE_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "console/kxcrt.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_window.h"
#include "tests/support/fake_console.h"
#include "wave/kxwav.h"

namespace zf_test {

struct Chunk {
  std::string id;
  std::vector<uint8_t> body;
};

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline std::vector<uint8_t> FormatBody(uint32_t rate, uint16_t bits, uint16_t channels) {
  std::vector<uint8_t> body;
  PutLe(body, 1, 2);
  PutLe(body, channels, 2);
  PutLe(body, rate, 4);
  PutLe(body, rate * channels * (bits / 8), 4);
  PutLe(body, channels * (bits / 8), 2);
  PutLe(body, bits, 2);
  return body;
}

// "RIFF" size "WAVE" then the chunks, each padded to an even length.
inline std::vector<uint8_t> RiffFile(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const Chunk& chunk : chunks) {
    out.insert(out.end(), chunk.id.begin(), chunk.id.end());
    PutLe(out, static_cast<uint32_t>(chunk.body.size()), 4);
    out.insert(out.end(), chunk.body.begin(), chunk.body.end());
    if (chunk.body.size() & 1) out.push_back(0);
  }
  const uint32_t riff_size = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riff_size >> (8 * i));
  return out;
}

inline std::vector<uint8_t> Wave(uint32_t rate, uint16_t bits, uint16_t channels,
                                 const std::vector<uint8_t>& samples) {
  return RiffFile({{"fmt ", FormatBody(rate, bits, channels)}, {"data", samples}});
}

// Distinct, non-silent sample values, so that copies can be told apart.
inline std::vector<uint8_t> Ramp(size_t count, uint8_t first = 1) {
  std::vector<uint8_t> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(first + i % 100);
  return out;
}

// The recordings heard, in order, from the blocks the device was given, where each test
// recording's samples all have one value that `names` maps to its name; "~" for sound that is
// none of them (synthesized speech, clicks), "beep" for the beep.
inline std::vector<std::string> RecordingTrace(const platform::FakeAudioSystem& audio,
                                               const std::map<int, std::string>& names) {
  std::vector<std::string> trace;
  for (const auto& block : audio.blocks()) {
    if (block.bytes.size() >= 512 && block.bytes[0] == 128 && block.bytes[1] == 112 &&
        block.bytes[4] == 64) {
      trace.push_back("beep");
      continue;
    }
    int last = -1;
    for (uint8_t b : block.bytes) {
      if (b == 128 || b == last) continue;
      last = b;
      auto it = names.find(b);
      const std::string name = it != names.end() ? it->second : "~";
      if (name == "~" && !trace.empty() && trace.back() == "~") continue;
      trace.push_back(name);
    }
  }
  return trace;
}

// A new folder under the temporary folder: tests run in parallel processes.
inline std::filesystem::path UniqueTempFolder(const std::string& prefix) {
  std::random_device random;
  for (;;) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    if (std::filesystem::create_directory(path)) return path;
  }
}

class WaveFixture : public FakeConsoleTest {
 protected:
  void SetUp() override {
    FakeConsoleTest::SetUp();
    OpenConsoleWindow();
    InitializeWaveOutput();
    audio.set_complete_at_once(true);
    dir_ = UniqueTempFolder("zf-wave-");
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    clock.set_on_sleep(nullptr);
    audio.set_complete_at_once(true);
    audio.CompleteBlocks();
    while (IsWavePlaying()) {
    }
    TakeAllKeys();
    FinalizeWaveOutput();
    FakeConsoleTest::TearDown();
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
  }

  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // What the device was given, one entry per play. The wave output cuts a play into blocks of
  // 8192 bytes, so a shorter block ends one (a play of a multiple of 8192 bytes runs on into
  // the next). A play shorter than 256 bytes arrives as 256, the device's smallest block.
  struct Play {
    platform::WaveFormat format;
    std::vector<uint8_t> samples;
  };
  std::vector<Play> Plays() const {
    std::vector<Play> plays;
    bool open = false;
    for (const auto& block : audio.blocks()) {
      if (!open) plays.push_back({block.format, {}});
      plays.back().samples.insert(plays.back().samples.end(), block.bytes.begin(),
                                  block.bytes.end());
      open = block.bytes.size() == 8192;
    }
    return plays;
  }
  // Every byte the device was given, block after block.
  std::vector<uint8_t> AllSamples() const {
    std::vector<uint8_t> all;
    for (const auto& block : audio.blocks()) {
      all.insert(all.end(), block.bytes.begin(), block.bytes.end());
    }
    return all;
  }

  std::vector<uint32_t> BlockLengths() const {
    std::vector<uint32_t> lengths;
    for (const auto& block : audio.blocks()) lengths.push_back(block.bytes.size());
    return lengths;
  }

  std::filesystem::path dir_;
};

}  // namespace zf_test

#endif  // ZENTAFLUX_TESTS_WAVE_WAVE_FIXTURE_H_
