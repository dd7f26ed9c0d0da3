// Shared by the benchmarks that speak: the console, the fake sound device and the family voice
// from the build's staged data, started as the program starts them.
#ifndef ZENTAFLUX_BENCH_SPEAKING_BACKEND_H_
#define ZENTAFLUX_BENCH_SPEAKING_BACKEND_H_

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/kxcrt.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_window.h"
#include "speech/kxfala.h"
#include "speech/kxsapi.h"
#include "speech/kxtradut.h"
#include "wave/kxwav.h"

namespace zfbench {

using Clock = std::chrono::steady_clock;

// The console, the sound device and the family voice, on the fake backend.
struct SpeakingBackend {
  SpeakingBackend() {
    namespace fs = std::filesystem;
    const std::string share = std::string(ZF_BENCH_STAGE_DIR) + "/share/zentaflux";
    home = fs::temp_directory_path() / ("zf-bench-" + std::to_string(getpid()));
    fs::create_directories(home / "Quilar");
    std::ofstream(home / "Quilar" / "Quilar.ini")
        << "[TRADUTOR]\nDIRLETRAS=" << share << "/letras\nDIRDIFONES=" << share << "/difones\n";
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    platform::SetWindowSystem(&ws);
    platform::SetAudioSystem(&audio);
    platform::SetClock(&clock);
    InitializeConsole();
    InitializeWaveOutput();
    InitializeDiphoneSynthesizer();
    InitializeSpeechEngines();
    InitializeSpeech();
    OpenConsoleWindow();
    StartSpeech(3, "");
    audio.set_complete_at_once(true);
  }
  ~SpeakingBackend() {
    audio.set_on_write(nullptr);
    ShutdownSpeech();
    FinalizeSpeech();
    FinalizeWaveOutput();
    FinalizeConsole();  // gives std::cout back before the report is printed
    platform::SetClock(nullptr);
    std::filesystem::remove_all(home);
  }
  // The first block the device receives from now on: its time goes to `at` (which must be
  // empty) and `then` is pushed as a key, which stops what is being said.
  void StopAtFirstBlock(Clock::time_point* at, uint8_t then) {
    audio.set_on_write([at, then](const platform::FakeAudioSystem::BlockRecord&) {
      if (*at == Clock::time_point{}) {
        *at = Clock::now();
        PushKey(then);
      }
    });
  }

  std::filesystem::path home;
  platform::FakeWindowSystem ws;
  platform::FakeAudioSystem audio;
  platform::FakeClock clock;
};

}  // namespace zfbench

#endif  // ZENTAFLUX_BENCH_SPEAKING_BACKEND_H_
