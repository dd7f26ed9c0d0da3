// The burner's command line and the tools' argument vectors for every job.
#include "burner/burn_jobs.h"

#include <gtest/gtest.h>

namespace burner {
namespace {

using Args = std::vector<std::string>;

// A refused line is reported with the parser's error text but does not stop the test, so the
// request still comes back and the comparisons after it run too.
BurnRequest Parse(const Args& args) {
  BurnRequest request;
  std::string error;
  EXPECT_TRUE(ParseBurnArguments(args, request, error)) << error;
  return request;
}

TEST(BurnArgumentsTest, EveryJobAsTheDiscMenuAsksForIt) {
  // The builder is held as a function pointer, so one loop can check jobs whose commands share
  // nothing but the signature.
  const struct {
    Args args;
    Argv (*command)(const BurnRequest&);
    Argv expected;
  } cases[] = {
      {{"--erase", "-device:/dev/sr1"},
       &EraseCommand,
       {"xorriso", "-abort_on", "FAILURE", "-outdev", "/dev/sr1", "-blank", "as_needed"}},
      {{"--eject", "-device:stdio:/tmp/d.img"},
       &EjectCommand,
       {"xorriso", "-outdev", "stdio:/tmp/d.img", "-eject", "all"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.command(Parse(c.args)), c.expected);
  }

  // The file name has a space and a leading dash in its last part: it must stay one argument,
  // unquoted and unsplit. "-close" adds no word here; it shows only as the absence of "-multi".
  const BurnRequest iso = Parse(
      {"-burn-iso", "-device:/dev/sr0", "-file:/a b/-x.iso", "-speed", "4", "-close", "-eject"});
  EXPECT_EQ(iso.verb, Verb::kBurnImage);
  EXPECT_EQ(iso.file, "/a b/-x.iso");
  EXPECT_EQ(DataImageCommand(iso, "/a b/-x.iso"),
            (Argv{"xorriso", "-as", "cdrecord", "-v", "dev=/dev/sr0", "speed=4", "-eject",
                  "/a b/-x.iso"}));
  EXPECT_EQ(CueImageCommand(iso, "/a b/x.cue"), (Argv{"cdrskin", "-v", "dev=/dev/sr0", "speed=4",
                                                      "-eject", "-sao", "cuefile=/a b/x.cue"}));

  // Only the "-name:" prefix is cut off, so a volume name that itself begins with a dash reaches
  // "-volid" whole.
  const BurnRequest data = Parse({"-burn-data", "-device:/dev/sr0", "-file:/tmp/zfAbc123",
                                  "-name:-MEU DISCO", "-speed", "4", "-close", "-eject"});
  // xorriso carries out its commands in the order given. The folder is mapped to the disc's root
  // before its mode is set, "--" ends the list of paths for "-chmod", and "-eject" has to follow
  // "-commit", which does the writing.
  EXPECT_EQ(
      DataDiscCommand(data, "/tmp/zfAbc123"),
      (Argv{"xorriso",       "-abort_on", "FAILURE", "-outdev", "/dev/sr0", "-volid", "-MEU DISCO",
            "-joliet",       "on",        "-speed",  "4",       "-close",   "on",     "-map",
            "/tmp/zfAbc123", "/",         "-chmod",  "0755",    "/",        "--",     "-commit",
            "-eject",        "all"}));

  // The speed is joined by a colon here and a separate argument above; both forms must parse. The
  // name leaves no trace in the audio command.
  const BurnRequest audio = Parse({"--burn-audio", "-device:/dev/sr0", "-file:/tmp/zfA", "-name:CD",
                                   "-speed:8", "-close", "-eject"});
  EXPECT_EQ(audio.verb, Verb::kBurnAudio);
  EXPECT_EQ(AudioDiscCommand(audio, {"/t/track001.wav", "/t/track002.wav"}),
            (Argv{"cdrskin", "-v", "dev=/dev/sr0", "speed=8", "-eject", "-sao", "-audio", "-pad",
                  "/t/track001.wav", "/t/track002.wav"}));
  // Audio CDs hold 44100 Hz, 16-bit stereo, hence the fixed conversion. "0:a:0" takes the first
  // audio stream, so a cover picture in the file is left aside.
  EXPECT_EQ(TrackToWaveCommand("ffmpeg", "/m/-a.mp3", "/t/track001.wav"),
            (Argv{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", "/m/-a.mp3",
                  "-map", "0:a:0", "-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le", "-f", "wav",
                  "-y", "/t/track001.wav"}));
  // With a length of zero and the null output nothing is converted or written; the mapping alone
  // makes ffmpeg fail on a file without an audio stream.
  EXPECT_EQ(AudioProbeCommand("ffmpeg", "/m/a.mp3"),
            (Argv{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", "/m/a.mp3",
                  "-map", "0:a:0", "-t", "0", "-f", "null", "-"}));
}

TEST(BurnArgumentsTest, WhatIsLeftOutIsLeftOut) {
  // Without -close a disc stays open for more sessions; without -eject it stays in; without a
  // speed the drive chooses; without a name xorriso names it.
  const BurnRequest plain = Parse({"-burn-data", "-device:/dev/sr0", "-file:/s"});
  EXPECT_EQ(DataDiscCommand(plain, "/s"),
            (Argv{"xorriso", "-abort_on", "FAILURE", "-outdev", "/dev/sr0", "-joliet", "on",
                  "-close", "off", "-map", "/s", "/", "-chmod", "0755", "/", "--", "-commit"}));
  // The path comes from the second argument, not from the request, whose file is "/s". Leaving out
  // "-close" becomes "-multi" here, where the data disc command says "-close off".
  EXPECT_EQ(DataImageCommand(plain, "/i.iso"),
            (Argv{"xorriso", "-as", "cdrecord", "-v", "dev=/dev/sr0", "-multi", "/i.iso"}));
}

TEST(BurnArgumentsTest, RefusesWhatItDoesNotUnderstand) {
  const Args cases[] = {
      {},
      {"--erase"},                                      // no drive: never the tools' default
      {"--erase", "-device:sr0"},                       // not a device path
      {"--erase", "-device:stdio:relative.img"},        // stdio: needs an absolute path
      {"--erase", "-device:/dev/"},                     // no device at all
      {"--erase", "--eject", "-device:/dev/sr0"},       // two jobs
      {"-burn-iso", "-device:/dev/sr0"},                // no image
      {"-burn-data", "-device:/dev/sr0", "-file:"},     // an empty file
      {"--erase", "-device:/dev/sr0", "-speed", "4x"},  // not digits
      {"--erase", "-device:/dev/sr0", "-speed"},        // no value
      {"--erase", "-device:/dev/sr0", "/dev/sr1"},      // a stray argument
      {"--erase", "-device:/dev/sr0", "-blank=all"},    // an option of some tool
  };
  for (const Args& args : cases) {
    // Both are made anew for each row; an error text kept from the row before would satisfy the
    // check for a message.
    BurnRequest request;
    std::string error;
    EXPECT_FALSE(ParseBurnArguments(args, request, error)) << ::testing::PrintToString(args);
    EXPECT_FALSE(error.empty());
  }
}

TEST(BurnArgumentsTest, DataImagesAreKnownByTheirVolumeDescriptors) {
  // 32768 is sector 16 of 2048 bytes, where the volume descriptors start. The identifier follows a
  // type byte, hence at + 1, and the 4096 bytes after `at` leave room for two descriptors.
  auto image = [](const std::string& id, size_t at = 32768) {
    std::string bytes(at + 4096, '\0');
    bytes.replace(at + 1, id.size(), id);
    return bytes;
  };
  EXPECT_TRUE(LooksLikeDataImage(image("CD001")));
  std::string udf = image("BEA01");
  // The second descriptor, one sector on: its identifier starts at byte 34817.
  udf.replace(32768 + 2048 + 1, 5, "NSR03");
  EXPECT_TRUE(LooksLikeDataImage(udf));
  EXPECT_FALSE(LooksLikeDataImage(image("BEA01")));  // a recognition area without a volume
  EXPECT_FALSE(LooksLikeDataImage(image("CD001", 0)));
  // Ends two bytes into the first descriptor, so the five-byte identifier at 32769 does not fit.
  EXPECT_FALSE(LooksLikeDataImage(std::string(32770, '\0')));
  EXPECT_FALSE(LooksLikeDataImage(""));
}

}  // namespace
}  // namespace burner
