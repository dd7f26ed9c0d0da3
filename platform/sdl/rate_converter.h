// Sample-rate conversion for the sound device: band-limited, so that a voice at 11025 Hz played
// on a 48 kHz device brings no mirror images of itself above its own band. Each output frame is
// a windowed-sinc low-pass (Kaiser window, about 80 dB in the stop band) of the input frames
// around its instant; the pass band ends at 83% of the lower rate's half, the stop band starts
// at that half, so every image falls into the stop band.
//
// Streaming: the caller pushes input frames as the next output frame asks for them. When the
// input runs dry, pushing silence lets the last frames ring out (the tail is a few
// milliseconds), after which the converter is idle and outputs nothing until input comes again:
// it never holds a sound back waiting for more.
#ifndef ZENTAFLUX_PLATFORM_SDL_RATE_CONVERTER_H_
#define ZENTAFLUX_PLATFORM_SDL_RATE_CONVERTER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class RateConverter {
 public:
  // Two channels are carried (a mono source gives the same samples to both).
  static constexpr int kChannels = 2;

  RateConverter();
  // A fresh stream from `in_rate` to `out_rate`; the history is silence.
  void Reset(uint32_t in_rate, uint32_t out_rate);

  // How many more input frames the next output frame needs (0: it can be made).
  int64_t FramesNeeded() const;
  // One input frame (kChannels samples, 16-bit range).
  void Push(const float frame[kChannels]);
  // A frame of silence that lets the sound pushed so far ring out.
  void PushSilence();
  // Whether the next output frames still carry sound that was pushed.
  bool Pending() const;
  // The next output frame; FramesNeeded() must be 0.
  void Next(float out[kChannels]);

  // A whole looped sound (frames interleaved, kChannels each) at the other rate, seamless
  // across its loop point.
  static std::vector<float> ConvertLoop(const std::vector<float>& frames, uint32_t in_rate,
                                        uint32_t out_rate);

 private:
  // The low-pass's value `u` lower-rate samples from its centre.
  static float Kernel(double u);

  double step_ = 1.0;           // input frames per output frame
  double scale_ = 1.0;          // min(1, out/in): the kernel's time scale in input frames
  int64_t half_width_ = 0;      // input frames on each side of an output instant
  double position_ = 0.0;       // the next output instant, in input frames
  int64_t next_input_ = 0;      // index of the next input frame pushed
  int64_t last_sound_ = -1;     // index of the last frame pushed that was not silence
  std::vector<float> history_;  // ring of the last input frames, kChannels each
  size_t mask_ = 0;             // ring size - 1 (in frames)
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_SDL_RATE_CONVERTER_H_
