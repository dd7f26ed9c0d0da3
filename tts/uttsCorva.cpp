#include "tts/uttsCorva.h"

#include <cstdio>
#include <cstring>

#include "console/kxcrt.h"
#include "console/minireg.h"
#include "platform/mbrola.h"
#include "platform/system.h"
#include "tts/mbrola.h"
#include "tts/uttsExcessoes.h"
#include "tts/uttsInic.h"
#include "tts/uttsPortug.h"
#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"
#include "wave/kxwav.h"

namespace {

constexpr int kSampleRate = 16000;
constexpr int kBufferSamples = 16000;
constexpr uint32_t kPlayLimit = 16000;  // bytes collected before a chunk is played
constexpr uint32_t kMinimumChunk = 256;

std::string g_output_file_name;
bool g_file_mode = false;
std::FILE* g_output_file = nullptr;
std::string g_open_file_name;  // the name the output file was created under
double g_duration_factor = 1.0;
double g_pitch_factor = 1.0;
bool g_ready = false;  // the last opening succeeded: MBROLA and every data file are loaded

int16_t g_samples[kBufferSamples];
uint8_t g_play_image[kWaveHeaderSize + 2 * kBufferSamples];
uint32_t g_pending = 0;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Rewrites the header of the output file with its final sizes and closes it.
void CompleteOutputFile() {
  if (g_output_file == nullptr) return;
  std::fclose(g_output_file);
  g_output_file = nullptr;
  std::FILE* f = std::fopen(g_open_file_name.c_str(), "r+b");
  if (f == nullptr) return;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    if (size >= static_cast<long>(kWaveHeaderSize)) {
      uint8_t header[kWaveHeaderSize];
      BuildWaveHeader(header, kSampleRate, 16, 1, static_cast<uint32_t>(size) - kWaveHeaderSize);
      if (std::fseek(f, 0, SEEK_SET) == 0) std::fwrite(header, 1, kWaveHeaderSize, f);
    }
  }
  std::fclose(f);
}

void PlayPending() {
  BuildWaveHeader(g_play_image, kSampleRate, 16, 1, g_pending);
  PlayWaveImage(g_play_image);
  g_pending = 0;
}

// Set when a key stopped a wait for MBROLA: the text is abandoned, as every sound stops at a
// key, and that is no failure of the synthesizer.
bool g_interrupted = false;

bool KeyStopsTheWait() {
  if (!g_interrupted && IsKeyWaiting()) g_interrupted = true;
  return g_interrupted;
}

// One read of MBROLA's output, in bytes; false when the read failed (the error is handled: a
// failure is one only when MBROLA reports an error).
bool ReadAudio(uint32_t& bytes, bool& result) {
  const int samples = read_MBR(g_samples, kBufferSamples);
  if (samples < 0) {
    if (lastError_MBR() != 0) {
      reset_MBR();
      if (!g_interrupted) result = false;
    }
    bytes = 0;
    return false;
  }
  bytes = static_cast<uint32_t>(samples > kBufferSamples ? kBufferSamples : samples) * 2;
  return true;
}

}  // namespace

void BuildWaveHeader(uint8_t* destination, uint32_t sample_rate, uint16_t bits_per_sample,
                     uint16_t channels, uint32_t data_size) {
  uint8_t* h = g_play_image;
  const auto block_align = static_cast<uint16_t>(bits_per_sample / 8 * channels);
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, data_size + 36);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, channels);
  Put32(h + 24, sample_rate);
  Put32(h + 28, sample_rate * block_align);
  Put16(h + 32, block_align);
  Put16(h + 34, bits_per_sample);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_size);
  if (destination != h) std::memcpy(destination, h, kWaveHeaderSize);
}

void SetTtsOutputFile(const std::string& file_name) { g_output_file_name = file_name; }

bool OpenTtsEngine(const std::string& database_name, const std::string& rules_file,
                   const std::string& exceptions_file, const std::string& abbreviations_file,
                   const std::string& prosody_file, const std::string& diphone_list_file) {
  g_ready = false;
  // A file still open from an earlier opening is completed before anything else is opened.
  CompleteOutputFile();
  if (!LoadMbrola()) return false;
  std::string database = database_name.empty() ? "br4" : database_name;
  const std::string rules = rules_file.empty() ? "portug.nrl" : rules_file;
  const std::string exceptions = exceptions_file.empty() ? "portug.exc" : exceptions_file;
  const std::string abbreviations = abbreviations_file.empty() ? "portug.abr" : abbreviations_file;
  const std::string prosody = prosody_file.empty() ? "portug.pro" : prosody_file;
  const std::string diphones = diphone_list_file.empty() ? "portug.dfn" : diphone_list_file;

  std::string located = database;
  if (ReadRegistryText(RegistryRoot::kLocalMachine,
                       "SOFTWARE\\TCTS\\Mbrola\\databases\\" + database + "\\", located)) {
    database = located;
  }
  // An empty registry value: the voice shipped in the installation's own data.
  if (database.empty()) {
    database = platform::InstalledDataFolder() + platform::kPathSeparator + "corvatts" +
               platform::kPathSeparator + "br4";
  }
  if (init_MBR(database.c_str()) < 0) {
    UnloadMbrola();
    return false;
  }
  setNoError_MBR(1);
  FreePortugueseDatabase();
  FreeDiphoneList();
  if (!LoadPortugueseDatabase(rules, exceptions) || !LoadAbbreviations(abbreviations) ||
      !LoadProsody(prosody) || !LoadDiphoneList(diphones)) {
    return false;
  }
  if (g_output_file_name.empty()) {
    g_file_mode = false;
    g_ready = true;
    return true;
  }
  g_output_file = std::fopen(g_output_file_name.c_str(), "wb");
  if (g_output_file == nullptr) return false;
  g_open_file_name = g_output_file_name;
  BuildWaveHeader(g_play_image, kSampleRate, 16, 1, 0);
  if (std::fwrite(g_play_image, 1, kWaveHeaderSize, g_output_file) != kWaveHeaderSize) {
    std::fclose(g_output_file);
    g_output_file = nullptr;
    return false;
  }
  g_file_mode = true;
  g_ready = true;
  return true;
}

void SetTtsProsodyFactors(double duration_factor, double pitch_factor) {
  g_duration_factor = duration_factor;
  g_pitch_factor = pitch_factor;
}

bool SpeakTtsText(const std::string& text) {
  if (TrimText(text).empty()) return true;
  if (!g_ready || !IsMbrolaLoaded()) return false;
  bool result = true;
  const std::string normal = NormalizeText(text);
  TextLines lines;
  {
    const TextLines patterns = AssignPitchPatterns(TokenizeText(normal));
    const TextLines phonemes = BuildPhonemeList(patterns);
    lines = GeneratePhoLines(phonemes, g_duration_factor, g_pitch_factor);
  }
  const uint8_t quick = WaveQuickMode;
  const uint8_t cut = WaveCutMode;
  WaveQuickMode = 0;
  WaveCutMode = 0;
  reset_MBR();
  g_pending = 0;
  g_interrupted = false;
  // A key stops the wait for a synthesizer that is slow or stalled (on the sound card only: a
  // file is written whole).
  if (!g_file_mode) platform::SetMbrolaWaitTest(&KeyStopsTheWait);
  uint8_t* const data = g_play_image + kWaveHeaderSize;
  for (size_t i = 0; i < lines.size() && !g_interrupted; ++i) {
    const bool last = i + 1 == lines.size();
    if (lines[i].empty() && !last) continue;
    const std::string line = lines[i] + "\r\n";
    if (write_MBR(line.c_str()) < 0 || lastError_MBR() != 0) {
      reset_MBR();
      if (!g_interrupted) result = false;
    }
    if (g_interrupted) break;
    if (last) flush_MBR();
    uint32_t n = 0;
    if (!ReadAudio(n, result)) continue;
    while (n > 0) {
      if (g_file_mode) {
        if (g_output_file == nullptr || std::fwrite(g_samples, 1, n, g_output_file) != n) {
          result = false;
        }
      } else {
        if (g_pending > 0 && g_pending + n >= kPlayLimit) {
          PlayPending();
          if (KeyStopsTheWait()) break;  // the wave output stopped at the key
        }
        std::memcpy(data + g_pending, g_samples, n);
        g_pending += n;
      }
      if (!ReadAudio(n, result)) break;
    }
  }
  platform::SetMbrolaWaitTest(nullptr);
  if (g_interrupted) {
    reset_MBR();
    g_pending = 0;
  }
  if (!g_file_mode && g_pending > 0) {
    if (g_pending < kMinimumChunk) {
      std::memset(data + g_pending, 0, kMinimumChunk - g_pending);
      g_pending = kMinimumChunk;
    }
    PlayPending();
  }
  if (g_file_mode && g_output_file != nullptr && std::fflush(g_output_file) != 0) result = false;
  WaveQuickMode = quick;
  WaveCutMode = cut;
  return result;
}

void StopTtsSpeech() {
  if (!g_file_mode) StopWavePlayback();
}

bool IsTtsSpeaking() { return g_file_mode ? false : IsWavePlaying(); }

void CloseTtsEngine() {
  CompleteOutputFile();
  FreePortugueseDatabase();
  FreeDiphoneList();
  if (IsMbrolaLoaded()) {
    close_MBR();
    UnloadMbrola();
  }
  g_ready = false;
}

void InitializeTtsEngine() {
  g_output_file_name.clear();
  g_file_mode = false;
  g_duration_factor = 1.0;
  g_pitch_factor = 1.0;
  g_ready = false;
  InitializeProsody();
}

void FinalizeTtsEngine() {
  CompleteOutputFile();
  g_output_file_name.clear();
}
