// The disc burner's jobs: what its command line asks for, and the argument vectors of the
// tools (xorriso, cdrskin, ffmpeg) that carry each job out. Pure: the program around it looks
// at the files and runs the tools.
#ifndef ZENTAFLUX_BURNER_BURN_JOBS_H_
#define ZENTAFLUX_BURNER_BURN_JOBS_H_

#include <string>
#include <vector>

#include "burner/burner_status.h"

namespace burner {

enum class Verb { kNone, kErase, kEject, kBurnImage, kBurnData, kBurnAudio };

struct BurnRequest {
  Verb verb = Verb::kNone;
  std::string device;  // /dev/srN, or stdio: and a file standing in for a drive
  std::string file;    // the image, or the folder to burn
  std::string name;    // the disc's name
  std::string speed;   // digits; empty: the drive's own choice
  bool close = false;  // close the disc so that nothing more can be added
  bool eject = false;  // eject when done
};

// Reads the arguments: one verb (--erase, --eject, -burn-iso, -burn-data, --burn-audio) and
// -device:DEV, -file:PATH, -name:NAME, -speed N (or -speed:N), -close, -eject, each value one
// argument. False with a reason for anything else, a missing device or file, a device that is
// neither /dev/... nor stdio: and an absolute path, or a speed that is not digits.
bool ParseBurnArguments(const std::vector<std::string>& args, BurnRequest& request,
                        std::string& error);

// What an image file holds, from its first bytes and its neighbours.
enum class ImageKind { kDataImage, kBinWithCue, kUnsupported };

using Argv = std::vector<std::string>;

Argv EraseCommand(const BurnRequest& request);
Argv EjectCommand(const BurnRequest& request);
// A data image (ISO 9660 or UDF; a BIN that is really one is burned as one).
Argv DataImageCommand(const BurnRequest& request, const std::string& image);
// A BIN image through its cue sheet.
Argv CueImageCommand(const BurnRequest& request, const std::string& cue);
// A data disc of the folder's contents, its root open to all (0755) whatever the folder's mode.
Argv DataDiscCommand(const BurnRequest& request, const std::string& folder);
// Whether ffmpeg finds an audio stream it can decode in `file`.
Argv AudioProbeCommand(const std::string& ffmpeg, const std::string& file);
// One track to CD audio: 44.1 kHz, stereo, 16-bit WAV.
Argv TrackToWaveCommand(const std::string& ffmpeg, const std::string& file,
                        const std::string& wave);
// An audio disc of the tracks, in order.
Argv AudioDiscCommand(const BurnRequest& request, const std::vector<std::string>& waves);

// Whether the first bytes (at least 40 KiB, or the whole file) are those of an ISO 9660 or UDF
// volume.
bool LooksLikeDataImage(const std::string& head);

}  // namespace burner

#endif  // ZENTAFLUX_BURNER_BURN_JOBS_H_
