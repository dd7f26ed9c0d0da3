#include "tts/uttsCorva.h"

#include <cstring>

#include "console/kxcrt.h"
#include "console/minireg.h"
#include "platform/mbrola.h"
#include "platform/riff.h"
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

const platform::WaveFormat kEngineFormat{kSampleRate, 16, 1};

std::string g_output_file_name;
bool g_file_mode = false;
platform::WaveFileWriter g_output_file;  // open from a file-mode opening until closing
double g_duration_factor = 1.0;
double g_pitch_factor = 1.0;
bool g_ready = false;  // the last opening succeeded: MBROLA and every data file are loaded

int16_t g_samples[kBufferSamples];
uint8_t g_play_image[kWaveHeaderSize + 2 * kBufferSamples];
uint32_t g_pending = 0;

// Completes the output file: its header gets the sizes of the file as it is on disk. False when
// that could not be done.
bool CompleteOutputFile() { return !g_output_file.is_open() || g_output_file.Complete(); }

void PlayPending() {
  BuildWaveHeader(g_play_image, kSampleRate, 16, 1, g_pending);
  PlayWaveImage(g_play_image, kWaveHeaderSize + g_pending);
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
  platform::StoreWaveHeader(destination, {sample_rate, bits_per_sample, channels}, data_size);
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
  // The header says data size 0 until the file is completed.
  if (!g_output_file.Create(g_output_file_name, kEngineFormat)) {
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
        if (!g_output_file.Append(g_samples, n)) result = false;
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
  if (g_file_mode && !g_output_file.Flush()) result = false;
  WaveQuickMode = quick;
  WaveCutMode = cut;
  return result;
}

void StopTtsSpeech() {
  if (!g_file_mode) StopWavePlayback();
}

bool IsTtsSpeaking() { return g_file_mode ? false : IsWavePlaying(); }

bool CloseTtsEngine() {
  const bool completed = CompleteOutputFile();
  FreePortugueseDatabase();
  FreeDiphoneList();
  if (IsMbrolaLoaded()) {
    close_MBR();
    UnloadMbrola();
  }
  g_ready = false;
  return completed;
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
