// The program's entry: installs the window system and starts the units in dependency order.
#include <iostream>
#include <string>

#include "console/kxcrt.h"
#include "console/kxmouse.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window.h"

int main() {
  platform::SdlWindowSystem window_system;
  if (!window_system.Initialize()) {
    std::cerr << "zentaflux: no display could be opened: " << window_system.error() << "\n";
    return 1;
  }
  platform::SetWindowSystem(&window_system);
  // Opened at the first sound; a silent stand-in takes its place when no device opens.
  platform::SdlAudioSystem audio_system;
  platform::SetAudioSystem(&audio_system);
  InitializeConsole();
  InitializeMouseKeys();

  SetConsoleTitle("Zentaflux");
  ClearConsole();
  std::cout << "Zentaflux: digite; cada tecla aparece aqui. Feche a janela para sair.\r\n";
  for (;;) {
    const uint8_t key = WaitForKey();
    if (key == 0) {
      const uint8_t code = WaitForKey();
      std::cout << "[0," << static_cast<int>(code) << "]";
    } else if (key == 13) {
      std::cout << "\r\n";
    } else {
      std::cout << static_cast<char>(key);
    }
  }
}
