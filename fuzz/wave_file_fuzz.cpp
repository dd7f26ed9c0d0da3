// A WAV file played by the wave output (chunks walked, format taken, samples converted for the
// device) on the fake sound device: from disk, then the same bytes as a WaveImage in memory,
// whose header may claim more than the image holds.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "wave/kxwav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zffuzz::SetUpFakeProgram();
  const std::string file =
      zffuzz::WriteFile("som.wav", std::string_view(reinterpret_cast<const char*>(data), size));
  PlayWaveFile(file);
  StopWavePlayback();
  PlayWaveImage(data, size);
  StopWavePlayback();
  return 0;
}
