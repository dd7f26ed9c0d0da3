// The program's entry: installs the platform's window system, sound device, system services,
// optical drives, MBROLA and the voices, then runs the application.
#include <iostream>

#include "app/zfmain.h"
#include "platform/espeak/espeak_voices.h"
#include "platform/posix/end_signals.h"
#include "platform/posix/mbrola_program.h"
#include "platform/posix/posix_drives.h"
#include "platform/posix/posix_system.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window.h"

namespace {

platform::SdlAudioSystem* g_audio_system = nullptr;
platform::SdlWindowSystem* g_window_system = nullptr;

bool NoRealSoundDevice() { return !g_audio_system->HasRealDevice(); }

// A signal that asks the program to end (SIGTERM, SIGHUP, SIGINT, SIGUSR1...: end_signals.h)
// ends it the way closing its window does, with the status that tells which signal it was.
void CloseOnEndSignal(int signal) {
  g_window_system->RequestClose(platform::EndSignalExitStatus(signal));
}

}  // namespace

int main() {
  platform::PosixSystem system;
  platform::SetSystem(&system);
  platform::SetMbrola(&platform::MbrolaProgram());
  platform::SdlWindowSystem window_system;
  if (!window_system.Initialize()) {
    std::cerr << "zentaflux: no display could be opened: " << window_system.error() << "\n";
    return 1;
  }
  platform::SdlAudioSystem audio_system;
  platform::SetWindowSystem(&window_system);
  g_window_system = &window_system;
  platform::WatchEndSignals(&CloseOnEndSignal);
  platform::SetAudioSystem(&audio_system);
  platform::PosixDriveSystem drive_system;
  platform::SetDriveSystem(&drive_system);
  platform::EspeakVoiceSystem voices;
  platform::SetVoiceSystem(&voices);
  g_audio_system = &audio_system;
  SoundDeviceMissing = &NoRealSoundDevice;
  MainBlock();
}
