// The disc burner's jobs and the tools' argument vectors.
#include "burner/burn_jobs.h"

#include <algorithm>

namespace burner {
namespace {

// An option matches only as a prefix, and everything after it is the value, so spaces and further
// colons survive. "-name:" alone matches with an empty value. On a mismatch value keeps what it
// held.
bool TakeValue(const std::string& arg, const std::string& option, std::string& value) {
  if (arg.compare(0, option.size(), option) != 0) return false;
  value = arg.substr(option.size());
  return true;
}

bool IsDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks the form only and opens nothing. The size tests demand something after the prefix:
// "/dev/" and "stdio:/" alone are refused, and so is "stdio:disc.iso", whose path is not absolute.
bool IsValidDevice(const std::string& device) {
  if (device.compare(0, 5, "/dev/") == 0) return device.size() > 5;
  return device.compare(0, 7, "stdio:/") == 0 && device.size() > 7;
}

// cdrecord's own form of options that carry a value.
void AddCdrecordCommon(Argv& argv, const BurnRequest& request) {
  argv.push_back("-v");
  argv.push_back("dev=" + request.device);
  if (!request.speed.empty()) argv.push_back("speed=" + request.speed);
  if (request.eject) argv.push_back("-eject");
  // The flag is the inverse of close: these tools close the disc unless told -multi.
  if (!request.close) argv.push_back("-multi");
}

}  // namespace

bool ParseBurnArguments(const std::vector<std::string>& args, BurnRequest& request,
                        std::string& error) {
  // Starts from defaults, so nothing from an earlier parse survives. After a failure the request
  // may be partly filled.
  request = BurnRequest();
  auto set_verb = [&](Verb verb) {
    // Any second verb is refused, even the same one given twice.
    if (request.verb != Verb::kNone) {
      error = "only one of --erase, --eject, -burn-iso, -burn-data and --burn-audio";
      return false;
    }
    request.verb = verb;
    return true;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    if (arg == "--erase") {
      if (!set_verb(Verb::kErase)) return false;
    } else if (arg == "--eject") {
      if (!set_verb(Verb::kEject)) return false;
    } else if (arg == "-burn-iso") {
      if (!set_verb(Verb::kBurnImage)) return false;
    } else if (arg == "-burn-data") {
      if (!set_verb(Verb::kBurnData)) return false;
    } else if (arg == "--burn-audio") {
      if (!set_verb(Verb::kBurnAudio)) return false;
    } else if (TakeValue(arg, "-device:", value)) {
      request.device = value;
    } else if (TakeValue(arg, "-file:", value)) {
      request.file = value;
    } else if (TakeValue(arg, "-name:", value)) {
      request.name = value;
    } else if (arg == "-speed" && i + 1 < args.size()) {
      // Consumes the next argument too, so the loop does not read it as an option. A trailing
      // "-speed" has none to take and ends as an unknown argument.
      request.speed = args[++i];
    } else if (TakeValue(arg, "-speed:", value)) {
      request.speed = value;
    } else if (arg == "-close") {
      request.close = true;
    } else if (arg == "-eject") {
      // One dash asks for an eject after the burn; "--eject" with two is a job of its own.
      request.eject = true;
    } else {
      error = "unknown argument: " + arg;
      return false;
    }
  }
  // The checks wait until the loop has ended because arguments may come in any order. A repeated
  // value option keeps its last value.
  if (request.verb == Verb::kNone) {
    error = "no job given";
    return false;
  }
  if (!IsValidDevice(request.device)) {
    error = "the drive must be named: -device:/dev/srN or -device:stdio:/path";
    return false;
  }
  const bool needs_file = request.verb == Verb::kBurnImage || request.verb == Verb::kBurnData ||
                          request.verb == Verb::kBurnAudio;
  if (needs_file && request.file.empty()) {
    error = "no -file: given";
    return false;
  }
  // An empty speed is allowed, but IsDigits refuses empty text, hence the separate test.
  if (!request.speed.empty() && !IsDigits(request.speed)) {
    error = "the speed must be a number";
    return false;
  }
  return true;
}

Argv EraseCommand(const BurnRequest& request) {
  // xorriso carries out its commands in order, so the abort threshold is set before the drive is
  // acquired.
  return {"xorriso", "-abort_on", "FAILURE", "-outdev", request.device, "-blank", "as_needed"};
}

Argv EjectCommand(const BurnRequest& request) {
  return {"xorriso", "-outdev", request.device, "-eject", "all"};
}

Argv DataImageCommand(const BurnRequest& request, const std::string& image) {
  // "-as cdrecord" makes xorriso read what follows as cdrecord options, which lets it share
  // AddCdrecordCommon with cdrskin.
  Argv argv = {"xorriso", "-as", "cdrecord"};
  AddCdrecordCommon(argv, request);
  argv.push_back(image);
  return argv;
}

Argv CueImageCommand(const BurnRequest& request, const std::string& cue) {
  Argv argv = {"cdrskin"};
  AddCdrecordCommon(argv, request);
  argv.push_back("-sao");
  argv.push_back("cuefile=" + cue);
  return argv;
}

Argv DataDiscCommand(const BurnRequest& request, const std::string& folder) {
  Argv argv = {"xorriso", "-abort_on", "FAILURE", "-outdev", request.device};
  if (!request.name.empty()) {
    argv.push_back("-volid");
    argv.push_back(request.name);
  }
  argv.insert(argv.end(), {"-joliet", "on"});
  if (!request.speed.empty()) {
    argv.push_back("-speed");
    argv.push_back(request.speed);
  }
  // The root takes the folder's mode with its contents: a private staging folder would make a
  // disc that only its burner's owner may open where Rock Ridge modes are honoured. A disc's root
  // is an ordinary folder, open to all ("--" ends -chmod's list of paths).
  argv.insert(argv.end(), {"-close", request.close ? "on" : "off", "-map", folder, "/", "-chmod",
                           "0755", "/", "--", "-commit"});
  // Comes after -commit, so the session is written before the disc is ejected.
  if (request.eject) argv.insert(argv.end(), {"-eject", "all"});
  return argv;
}

// Mapping 0:a:0 fails when there is no audio stream, which gives a nonzero exit status. "-t 0"
// with the null output keeps the probe short and writes no file.
Argv AudioProbeCommand(const std::string& ffmpeg, const std::string& file) {
  return {ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-i",   file,
          "-map", "0:a:0",    "-t",           "0",         "-f",    "null", "-"};
}

Argv TrackToWaveCommand(const std::string& ffmpeg, const std::string& file,
                        const std::string& wave) {
  return {ffmpeg,      "-nostdin", "-hide_banner", "-loglevel", "error", "-i",    file,
          "-map",      "0:a:0",    "-ac",          "2",         "-ar",   "44100", "-c:a",
          "pcm_s16le", "-f",       "wav",          "-y",        wave};
}

Argv AudioDiscCommand(const BurnRequest& request, const std::vector<std::string>& waves) {
  Argv argv = {"cdrskin"};
  AddCdrecordCommon(argv, request);
  // The track options must stand before the files they apply to; the order of waves is the track
  // order.
  argv.insert(argv.end(), {"-sao", "-audio", "-pad"});
  argv.insert(argv.end(), waves.begin(), waves.end());
  return argv;
}

bool LooksLikeDataImage(const std::string& head) {
  // The volume recognition area begins at byte 32768 with one 2048-byte descriptor after
  // another: "CD001" for ISO 9660, "BEA01"/"NSR02"/"NSR03" for UDF.
  for (size_t offset = 32768; offset + 6 <= head.size() && offset < 32768 + 8 * 2048;
       offset += 2048) {
    // Byte 0 of a descriptor is its type and bytes 1 to 5 its identifier. At most eight are read,
    // at offsets 32768 to 47104; a head shorter than 32774 bytes yields false.
    const std::string id = head.substr(offset + 1, 5);
    if (id == "CD001" || id == "NSR02" || id == "NSR03") return true;
    // These identifiers may precede the deciding one, so the search goes on: BEA01 at 32768, then
    // NSR02 at 34816, gives true. Anything else ends the area.
    if (id != "BEA01" && id != "TEA01" && id != "BOOT2" && id != "CDW02") break;
  }
  return false;
}

}  // namespace burner
