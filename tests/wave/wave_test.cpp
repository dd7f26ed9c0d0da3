/*
 * Drives the wave output against a fake sound device, clock and window, and checks the exact
 * blocks the device was handed. Tests feed it WAVE files on disk, images in memory or raw pieces,
 * then read the blocks, opens, closes and resets that the fake recorded. The fixture makes the
 * device finish blocks at once; tests about a filling queue or a stop turn that off and finish
 * blocks by hand. Tests with several cases clear the records between them, because blocks are read
 * by index. CompressSpeechBlock and ParseWaveImage are called directly on buffers, with no device.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/byteorder.h"
#include "tests/wave/wave_fixture.h"

namespace zf_test {
namespace {

using WaveOutputTest = WaveFixture;

TEST_F(WaveOutputTest, ShortAndFullPiecesArePaddedAndEndOnSilence) {
  struct Case {
    uint32_t n;
    uint32_t queued_length;
  };
  for (const Case c :
       {Case{100, 256}, Case{1, 256}, Case{0, 256}, Case{8191, 8191}, Case{8192, 8192}}) {
    SCOPED_TRACE(c.n);
    audio.ClearRecords();
    ASSERT_EQ(SetWaveFormat(11025, 8, 1), 0u);
    const std::vector<uint8_t> piece = Ramp(c.n);
    ASSERT_TRUE(QueueWaveBlock(piece.data(), c.n));
    ASSERT_EQ(audio.blocks().size(), 1u);
    const std::vector<uint8_t>& bytes = audio.blocks()[0].bytes;
    ASSERT_EQ(bytes.size(), c.queued_length);
    // The comparison leaves out the last sample, because a piece shorter than 8192 bytes has it
    // overwritten with 128, the 8-bit silence. Only the full piece keeps its own last byte: 8191
    // bytes are not padded, yet end on 128.
    for (uint32_t i = 0; i + 1 < c.n; ++i) ASSERT_EQ(bytes[i], piece[i]) << i;
    if (c.n == 8192) {
      EXPECT_EQ(bytes[8191], piece[8191]);
    } else if (c.n > 0) {
      EXPECT_EQ(bytes[c.n - 1], 128);
    }
    for (uint32_t i = c.n; i < c.queued_length; ++i) ASSERT_EQ(bytes[i], 128) << i;
    EXPECT_FALSE(IsWavePlaying());
  }
}

TEST_F(WaveOutputTest, SixteenBitShortPieceIsPaddedWithItsSilence) {
  ASSERT_EQ(SetWaveFormat(16000, 16, 1), 0u);
  const std::vector<uint8_t> piece = Ramp(100);
  ASSERT_TRUE(QueueWaveBlock(piece.data(), 100));
  const std::vector<uint8_t>& bytes = audio.blocks()[0].bytes;
  ASSERT_EQ(bytes.size(), 256u);
  // Unlike an 8-bit piece, all 100 bytes survive here, and the padding is 0 because 16-bit samples
  // are signed.
  EXPECT_TRUE(std::equal(piece.begin(), piece.end(), bytes.begin()));
  EXPECT_TRUE(std::all_of(bytes.begin() + 100, bytes.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(WaveOutputTest, FileDataIsSplitSoThatNoLastPieceIsShort) {
  struct Case {
    uint32_t size;
    std::vector<uint32_t> pieces;
  };
  // A full first block of 8300 bytes would leave 108, less than the 256 minimum, so the first
  // block gives up 256 bytes: 7936, then 364. With 8448 bytes the rest is exactly 256, so the
  // first block stays full.
  for (const Case& c : {Case{8300, {7936, 364}}, Case{16384, {8192, 8192}}, Case{8448, {8192, 256}},
                        Case{300, {300}}}) {
    SCOPED_TRACE(c.size);
    audio.ClearRecords();
    const std::string file = WriteFile("piece.wav", Wave(11025, 8, 1, Ramp(c.size)));
    EXPECT_EQ(PlayWaveFile(file), 0);
    EXPECT_EQ(BlockLengths(), c.pieces);
  }
}

TEST_F(WaveOutputTest, QuickModeRaisesTheRateAndAFormatChangeReopens) {
  const std::string file = WriteFile("quick.wav", Wave(11025, 8, 1, Ramp(500)));
  // The mode is read at each play, so changing the global between plays is enough to change the
  // rate.
  WaveQuickMode = 1;
  EXPECT_EQ(PlayWaveFile(file), 0);
  WaveQuickMode = 0;
  EXPECT_EQ(PlayWaveFile(file), 0);
  EXPECT_EQ(PlayWaveFile(file), 0);  // same format: the device stays open
  ASSERT_EQ(audio.opens().size(), 2u);
  // Quick mode plays at one and a half times the rate, rounded down: 11025 * 3 / 2 is 16537.
  EXPECT_EQ(audio.opens()[0].format.rate, 16537u);
  EXPECT_EQ(audio.opens()[0].window, ConsoleWindow);
  EXPECT_EQ(audio.opens()[0].device, platform::kWaveMapper);
  EXPECT_EQ(audio.opens()[1].format.rate, 11025u);
  ASSERT_EQ(audio.closes().size(), 1u);
  // The handle of the quick format is the one closed; a new rate needs the device opened again.
  EXPECT_EQ(audio.closes()[0], audio.opens()[0].handle);

  WaveQuickMode = 1;
  const std::vector<uint8_t> image = Wave(16000, 16, 1, Ramp(600));
  // An image in memory gets the same raise as a file, 16000 to 24000.
  PlayWaveImage(image.data(), image.size());
  EXPECT_EQ(audio.opens().back().format.rate, 24000u);
}

TEST_F(WaveOutputTest, CutModeTurnsSixteenBitMonoIntoEightBit) {
  // 2000 samples whose high byte is 0x30: 8-bit 0xB0. Flat, so each peak search finds the
  // start of its window: 800 stay, 1120..1440 are kept, then the tail from 1440.
  std::vector<uint8_t> samples;
  for (int i = 0; i < 2000; ++i) {
    samples.push_back(static_cast<uint8_t>(i));
    samples.push_back(0x30);
  }
  const std::vector<uint8_t> image = Wave(16000, 16, 1, samples);
  const std::vector<uint8_t> before = image;
  WaveCutMode = 1;
  PlayWaveImage(image.data(), image.size());
  EXPECT_EQ(image, before) << "the caller's image is left as it was";
  ASSERT_EQ(audio.opens().size(), 1u);
  EXPECT_EQ(audio.opens()[0].format.rate, 16000u);
  EXPECT_EQ(audio.opens()[0].format.bits, 8);
  // 1120 to 1440 counts both ends, which gives 321, and the tail from 1440 to 1999 gives 560.
  // Together with the first 800 that makes 1681 bytes out of 2000 samples, one byte for each
  // sample kept.
  ASSERT_EQ(BlockLengths(), std::vector<uint32_t>{800 + 321 + 560});
  const std::vector<uint8_t>& bytes = audio.blocks()[0].bytes;
  // The high byte 0x30 plus 0x80 gives 0xB0, moving a signed sample to the unsigned 8-bit range.
  // The last byte is left out because it is overwritten with silence.
  for (size_t i = 0; i + 1 < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0xB0) << i;

  // Fewer than 1000 samples: converted, nothing dropped.
  audio.ClearRecords();
  const std::vector<uint8_t> small = Wave(16000, 16, 1, std::vector<uint8_t>(1500, 0x40));
  PlayWaveImage(small.data(), small.size());
  // 1500 bytes are 750 samples of 16 bits, and each becomes one byte.
  ASSERT_EQ(BlockLengths(), std::vector<uint32_t>{750});
}

// A sawtooth from 100 to 220 with one peak per period; the middle of period k holds the marker
// k (below 100), so that the kept periods can be told.
std::vector<uint8_t> Periodic(size_t n, int period) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    out[i] = static_cast<uint8_t>(100 + (i % period) * 120 / period);
    // Markers must stay below 100 to differ from the sawtooth, so n / period has to stay below 100
    // too. The largest case here, 8192 bytes with period 100, ends on marker 81.
    if (static_cast<int>(i % period) == period / 2) out[i] = static_cast<uint8_t>(i / period);
  }
  return out;
}

// Collects the markers of Periodic in order. Passing the compressed length as n keeps out what is
// left in the buffer behind it.
std::vector<int> Markers(const uint8_t* data, size_t n) {
  std::vector<int> markers;
  for (size_t i = 0; i < n; ++i) {
    if (data[i] < 100) markers.push_back(data[i]);
  }
  return markers;
}

TEST(CompressSpeechBlockTest, DropsEveryOtherPeriod) {
  struct Case {
    uint16_t rate;
    int period;
  };
  for (const Case c : {Case{11025, 100}, Case{16000, 400}, Case{16537, 400}}) {
    SCOPED_TRACE(c.rate);
    std::vector<uint8_t> block = Periodic(8192, c.period);
    const std::vector<uint8_t> original = block;
    // The block is shortened in place and the new length returned; bytes past n no longer belong
    // to the result.
    const uint16_t n = CompressSpeechBlock(block.data(), 8192, 8, c.rate);
    // About half must remain, with some periods of slack for the uncut start and the tail: for
    // period 100 between 3896 and 4496 bytes.
    EXPECT_GT(n, 8192 / 2 - 2 * c.period);
    EXPECT_LT(n, 8192 / 2 + 4 * c.period);
    // The first three periods stay (the first peak is at the end of the third); then every
    // other period is dropped.
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 3 * c.period - 1, original.begin()));
    const std::vector<int> markers = Markers(block.data(), n);
    // An assertion rather than an expectation, since the lines below index the first markers.
    ASSERT_GE(markers.size(), 10u);
    EXPECT_EQ(markers[0], 0);
    EXPECT_EQ(markers[1], 1);
    EXPECT_EQ(markers[2], 2);
    // The expected run is 0, 1, 2, 4, 6 and so on. A step of 1 would mean a period kept too many,
    // a step of 3 one dropped too many.
    for (size_t i = 3; i < markers.size(); ++i) EXPECT_EQ(markers[i] - markers[i - 1], 2) << i;
  }
}

TEST(CompressSpeechBlockTest, ShortBlocksAndSixteenBitConversion) {
  std::vector<uint8_t> block(1998);
  for (size_t i = 0; i < block.size(); i += 2) {
    block[i] = 0xFF;
    block[i + 1] = 0x12;
  }
  // 1998 bytes are 999 samples, one short of the 1000 from which periods are dropped, so this only
  // converts.
  EXPECT_EQ(CompressSpeechBlock(block.data(), 1998, 16, 16000), 999);
  // 0x12FF becomes 0x12 + 0x80 = 0x92: the low byte is cut off, not rounded up.
  EXPECT_EQ(block[0], 0x92);
  EXPECT_EQ(block[998], 0x92);
  std::vector<uint8_t> small(999, 200);
  EXPECT_EQ(CompressSpeechBlock(small.data(), 999, 8, 11025), 999);
  uint8_t one[2] = {0x00, 0x80};
  // One byte holds no whole 16-bit sample, so the result is empty.
  EXPECT_EQ(CompressSpeechBlock(one, 1, 16, 16000), 0);
}

TEST(CompressSpeechBlockTest, TailStopsAfterTheFirstQuietSampleItCopies) {
  // Too short for the period loop: the tail copy from the first peak stops at a quiet sample.
  std::vector<uint8_t> block(1000, 200);
  block[900] = 250;  // the peak of the first window (800 ..)
  block[950] = 130;  // quiet: within 20 of 128
  // Indexes 0 to 950 remain, which is 951 bytes: the quiet sample at 950 is still copied and the
  // 49 after it are dropped.
  EXPECT_EQ(CompressSpeechBlock(block.data(), 1000, 8, 16000), 951);
}

TEST_F(WaveOutputTest, RapidoRecordingIsPreferredInCutMode) {
  const std::string normal = WriteFile("msg.wav", Wave(11025, 8, 1, Ramp(5000)));
  const std::vector<uint8_t> quick_samples = Periodic(5000, 100);
  WriteFile("rapido/msg.wav", Wave(22050, 8, 1, quick_samples));
  WaveCutMode = 1;
  EXPECT_EQ(PlayWaveFile(normal), 0);
  // The caller's cut mode must survive the play, even though this recording was played without
  // compression.
  EXPECT_EQ(WaveCutMode, 1);
  ASSERT_EQ(audio.opens().size(), 1u);
  // The rate tells which file was opened: 22050 is the one in the rapido folder, 11025 the normal
  // one.
  EXPECT_EQ(audio.opens()[0].format.rate, 22050u);
  ASSERT_EQ(audio.blocks().size(), 1u);
  const std::vector<uint8_t>& bytes = audio.blocks()[0].bytes;
  ASSERT_EQ(bytes.size(), 5000u);  // not compressed
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end() - 1, quick_samples.begin()));

  // Without the rapido file, the recording itself is compressed.
  std::filesystem::remove_all(dir_ / "rapido");
  audio.ClearRecords();
  // The recording is now a sawtooth with clear periods, so compression has something to drop; 5000
  // samples must come out below 4000.
  WriteFile("msg.wav", Wave(11025, 8, 1, Periodic(5000, 100)));
  EXPECT_EQ(PlayWaveFile(normal), 0);
  ASSERT_EQ(audio.blocks().size(), 1u);
  EXPECT_LT(audio.blocks()[0].bytes.size(), 4000u);
}

TEST_F(WaveOutputTest, KeyWaitingAtTheStartPlaysNothingAndStaysQueued) {
  const std::string file = WriteFile("key.wav", Wave(11025, 8, 1, Ramp(3000)));
  PushKey('a');
  // The result is 0, the same as for a file played to its end, so the return value does not tell
  // that a key kept it silent.
  EXPECT_EQ(PlayWaveFile(file), 0);
  EXPECT_TRUE(audio.blocks().empty());
  EXPECT_TRUE(IsKeyWaiting());
  EXPECT_EQ(WaitForKey(), 'a');
}

TEST_F(WaveOutputTest, KeyDuringPlaybackStopsAtOnce) {
  audio.set_complete_at_once(false);
  // Twenty full blocks are more than the 16 the queue holds, and none completes by itself, so
  // playback has to sleep while it waits for room.
  const std::string file = WriteFile("long.wav", Wave(11025, 8, 1, Ramp(8192 * 20)));
  int sleeps = 0;
  clock.set_on_sleep([&](uint32_t) {
    if (++sleeps == 3) PushKey('x');
  });
  EXPECT_EQ(PlayWaveFile(file), 0);
  clock.set_on_sleep(nullptr);
  // Only the 16 blocks queued before the wait reached the device; the last four were never handed
  // over. The single reset then gives all of them back, which leaves nothing pending.
  EXPECT_EQ(audio.blocks().size(), 16u);
  EXPECT_EQ(audio.reset_count(), 1);
  EXPECT_EQ(audio.pending_count(), 0u);
  EXPECT_FALSE(IsWavePlaying());
  EXPECT_EQ(WaitForKey(), 'x');
  // No further sleep after the one in which the key arrived.
  EXPECT_EQ(sleeps, 3);
}

TEST_F(WaveOutputTest, ForeignAndOddChunksBetweenFormatAndDataAreSkipped) {
  const std::vector<uint8_t> samples = Ramp(700);
  // 60 is even, 61 brings a padding byte that must be skipped as well, and 9000 is longer than one
  // 8192-byte block.
  for (size_t foreign : {60u, 61u, 9000u}) {
    SCOPED_TRACE(foreign);
    audio.ClearRecords();
    const std::string file =
        WriteFile("foreign.wav", RiffFile({{"fmt ", FormatBody(11025, 8, 1)},
                                           {"LIST", std::vector<uint8_t>(foreign, 7)},
                                           {"data", samples}}));
    EXPECT_EQ(PlayWaveFile(file), 0);
    ASSERT_EQ(audio.blocks().size(), 1u);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end() - 1, audio.blocks()[0].bytes.begin()));
  }
  // An odd-length format chunk is followed by its padding byte too.
  std::vector<uint8_t> format = FormatBody(11025, 8, 1);
  // The body is now 17 bytes, so RiffFile adds a padding byte before the data chunk.
  format.push_back(0);
  audio.ClearRecords();
  const std::string file = WriteFile("oddfmt.wav", RiffFile({{"fmt ", format}, {"data", samples}}));
  EXPECT_EQ(PlayWaveFile(file), 0);
  EXPECT_EQ(audio.blocks().size(), 1u);
}

TEST_F(WaveOutputTest, MalformedFilesReturnMinusOneWithoutHanging) {
  const std::vector<uint8_t> good = Wave(11025, 8, 1, Ramp(400));
  std::vector<uint8_t> huge_data = good;
  // The data size lies at offset 40: 12 bytes of RIFF header, 8 of chunk header, 16 of format and
  // 4 of the id "data".
  huge_data[40] = huge_data[41] = huge_data[42] = huge_data[43] = 0xFF;
  std::vector<uint8_t> huge_chunk =
      RiffFile({{"fmt ", FormatBody(11025, 8, 1)}, {"junk", {1, 2, 3, 4}}, {"data", Ramp(400)}});
  // Here the chunk after the format is "junk", so the same offset holds its size instead.
  huge_chunk[40] = huge_chunk[41] = huge_chunk[42] = huge_chunk[43] = 0xFF;
  std::vector<uint8_t> short_format =
      RiffFile({{"fmt ", std::vector<uint8_t>(8, 1)}, {"data", Ramp(400)}});
  std::vector<uint8_t> long_format =
      RiffFile({{"fmt ", std::vector<uint8_t>(9000, 1)}, {"data", Ramp(400)}});
  std::vector<uint8_t> not_riff = good;
  not_riff[0] = 'X';
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t blocks;
  };
  const std::vector<Case> cases = {
      {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 10), 0},
      {"truncated format", std::vector<uint8_t>(good.begin(), good.begin() + 30), 0},
      {"no data chunk", RiffFile({{"fmt ", FormatBody(11025, 8, 1)}}), 0},
      {"not riff", not_riff, 0},
      {"format too short", short_format, 0},
      {"format too long", long_format, 0},
      {"huge foreign chunk", huge_chunk, 0},
      {"huge data size", huge_data, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    audio.ClearRecords();
    // A data size larger than the file still queues one block before the play fails; the other
    // cases must fail before anything reaches the device.
    EXPECT_EQ(PlayWaveFile(WriteFile("bad.wav", c.bytes)), -1);
    EXPECT_EQ(audio.blocks().size(), c.blocks);
  }
  EXPECT_EQ(PlayWaveFile((dir_ / "missing.wav").string()), -1);
  EXPECT_FALSE(IsWavePlaying());
}

TEST_F(WaveOutputTest, FullQueueDropsThePieceAfterFortyWaits) {
  audio.set_complete_at_once(false);
  ASSERT_EQ(SetWaveFormat(11025, 8, 1), 0u);
  const std::vector<uint8_t> piece = Ramp(1000);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(QueueWaveBlock(piece.data(), 1000)) << i;
  const uint64_t slept = clock.total_slept();
  EXPECT_FALSE(QueueWaveBlock(piece.data(), 1000));
  // Each of the 40 waits sleeps 50, so 2000 passes on the fake clock before the piece is given up.
  EXPECT_EQ(clock.total_slept() - slept, 40u * 50u);
  EXPECT_EQ(audio.blocks().size(), 16u);
  // Blocks used in turn: 1 to 16.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(audio.blocks()[i].user_data, uintptr_t(i + 1));

  // A block finished during the waits makes room.
  int waits = 0;
  clock.set_on_sleep([&](uint32_t) {
    if (++waits == 5) audio.CompleteBlocks(1);
  });
  EXPECT_TRUE(QueueWaveBlock(piece.data(), 1000));
  clock.set_on_sleep(nullptr);
  // The fifth wait frees a block, and the piece is queued right then instead of after all 40
  // waits.
  EXPECT_EQ(waits, 5);
  EXPECT_EQ(audio.blocks().back().user_data, 1u);  // after 16 comes 1
  EXPECT_TRUE(IsWavePlaying());
  audio.CompleteBlocks();
  EXPECT_FALSE(IsWavePlaying());
}

TEST_F(WaveOutputTest, BlockTheDeviceRefusesIsNotCountedAsQueued) {
  ASSERT_EQ(SetWaveFormat(11025, 8, 1), 0u);
  const std::vector<uint8_t> piece = Ramp(300);
  audio.FailNextPrepare(platform::MMSYSERR_NOMEM);
  // No done message comes for a block the device did not accept. If it were counted, IsWavePlaying
  // would stay true and a caller waiting for the end would never get there. Refusal at the prepare
  // step and at the write step are tried in turn.
  EXPECT_FALSE(QueueWaveBlock(piece.data(), 300));
  audio.FailNextWrite(platform::MMSYSERR_NOMEM);
  EXPECT_FALSE(QueueWaveBlock(piece.data(), 300));
  EXPECT_FALSE(IsWavePlaying());
}

TEST_F(WaveOutputTest, FailedOpenIsReturnedAndNothingPlays) {
  audio.FailNextOpen(platform::MMSYSERR_ALLOCATED);
  const std::string file = WriteFile("open.wav", Wave(11025, 8, 1, Ramp(300)));
  // The device's own error code comes back, unlike the -1 for a file that cannot be read.
  EXPECT_EQ(PlayWaveFile(file), static_cast<int32_t>(platform::MMSYSERR_ALLOCATED));
  EXPECT_TRUE(audio.blocks().empty());
  EXPECT_EQ(PlayWaveFile(file), 0);  // the next play opens it
}

TEST_F(WaveOutputTest, StopReturnsEveryQueuedBlockAndKeepsTheDeviceOpen) {
  audio.set_complete_at_once(false);
  const std::vector<uint8_t> image = Wave(11025, 8, 1, Ramp(8192 * 3));
  PlayWaveImage(image.data(), image.size());
  EXPECT_EQ(audio.pending_count(), 3u);
  EXPECT_TRUE(IsWavePlaying());
  StopWavePlayback();
  EXPECT_FALSE(IsWavePlaying());
  // One reset returns all three blocks together, and the open handle remains for the next play.
  EXPECT_EQ(audio.reset_count(), 1);
  EXPECT_TRUE(audio.closes().empty());
  EXPECT_NE(audio.open_handle(), 0u);
}

TEST_F(WaveOutputTest, FailedReleaseWritesTheDeviceMessageAndWaitsForEnter) {
  struct Case {
    uint32_t code;
    const char* text;
  };
  for (const Case& c :
       {Case{5, "Specified device handle is invalid."},
        Case{33, "The data block pointed to by the pwh parameter is still in queue"},
        Case{1, ""}}) {
    SCOPED_TRACE(c.code);
    ClearConsole();
    ASSERT_EQ(SetWaveFormat(11025, 8, 1), 0u);
    audio.set_complete_at_once(false);
    const std::vector<uint8_t> piece = Ramp(300);
    ASSERT_TRUE(QueueWaveBlock(piece.data(), 300));
    // The failure must be set before the block completes, because releasing a finished block is
    // what triggers it.
    audio.FailNextUnprepare(c.code);
    audio.CompleteBlocks();
    // ENTER has to be in the queue before IsWavePlaying is called: that call handles the done
    // message, shows the text and waits for the key.
    ws.PressKey(platform::VK_RETURN, 0, 13);
    EXPECT_FALSE(IsWavePlaying());  // counted done either way
    std::string row;
    for (int column = 1; column <= 80; ++column) row += static_cast<char>(GetScreenChar(column, 1));
    // Trailing blanks are cut. On an empty row find_last_not_of gives npos, and npos + 1 wraps to
    // 0, so the row becomes "" and matches the code that has no text.
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.text);
    EXPECT_FALSE(IsKeyWaiting()) << "ENTER was taken by the wait";
  }
}

TEST_F(WaveOutputTest, LateDoneMessageForAForeignHeaderIsIgnored) {
  // Two blocks on the device; done messages for a header that is none of ours (and for none)
  // must not count as one of them.
  audio.set_complete_at_once(false);
  // 9192 bytes are cut into one block of 8192 and one of 1000.
  const std::vector<uint8_t> image = Wave(11025, 8, 1, Ramp(8192 + 1000));
  PlayWaveImage(image.data(), image.size());
  ASSERT_EQ(audio.pending_count(), 2u);
  platform::WaveHeader stranger;
  // The message carries a pointer to the finished header. Were both false messages counted, the
  // two real blocks would already seem done.
  HandleWaveOutDone(ConsoleWindow, 0, reinterpret_cast<platform::LParam>(&stranger));
  HandleWaveOutDone(ConsoleWindow, 0, 0);
  EXPECT_TRUE(IsWavePlaying());
  audio.CompleteBlocks(1);
  EXPECT_TRUE(IsWavePlaying()) << "one block is still on the device";
  audio.CompleteBlocks(1);
  EXPECT_FALSE(IsWavePlaying());
}

TEST(ParseWaveImageTest, FindsFormatAndDataWithinTheImageAndItsRiffSize) {
  const std::vector<uint8_t> samples = Ramp(101);
  const std::vector<uint8_t> image =
      RiffFile({{"fmt ", FormatBody(16000, 16, 1)}, {"odd_", {1, 2, 3}}, {"DATA", samples}});
  uint32_t total = 0, size = 0;
  const uint8_t* format = nullptr;
  const uint8_t* data = nullptr;
  ASSERT_TRUE(ParseWaveImage(image.data(), image.size(), total, format, data, size));
  // 12 bytes of RIFF header and 8 of chunk header precede the format body, and the pointer goes to
  // the body.
  EXPECT_EQ(format, image.data() + 20);
  // The odd chunk's pad byte is stepped over.
  EXPECT_EQ(data, image.data() + 20 + 16 + 8 + 4 + 8);
  EXPECT_EQ(size, 101u);
  // The total ends at the last sample: 56 + 101 = 157, without the padding byte that follows the
  // odd-sized data. The chunk was found although its id is written "DATA".
  EXPECT_EQ(total, static_cast<uint32_t>(data - image.data()) + 101);

  std::vector<uint8_t> no_data = RiffFile({{"fmt ", FormatBody(16000, 16, 1)}});
  // The RIFF size was set before these bytes were added, so a data chunk that is present in memory
  // but outside that size must not be found.
  no_data.insert(no_data.end(), {'d', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4});  // past RIFF size
  EXPECT_FALSE(ParseWaveImage(no_data.data(), no_data.size(), total, format, data, size));
  std::vector<uint8_t> bad = image;
  // Byte 12 is the first letter of the "fmt " id, so the image no longer has a format chunk.
  bad[12] = 'x';
  EXPECT_FALSE(ParseWaveImage(bad.data(), bad.size(), total, format, data, size));
  EXPECT_FALSE(ParseWaveImage(nullptr, 0, total, format, data, size));
  // The data chunk beyond the bytes given is not found, however large the RIFF size says it is.
  EXPECT_FALSE(ParseWaveImage(image.data(), 20 + 16 + 8 + 4, total, format, data, size));
}

TEST(ParseWaveImageTest, SizesInTheHeaderNeverReachPastTheImage) {
  // The header claims 200000 bytes of samples; the image holds 3000.
  std::vector<uint8_t> image = Wave(11025, 8, 1, Ramp(3000));
  platform::StoreLe32(image.data() + 4, 200036);
  platform::StoreLe32(image.data() + 40, 200000);
  uint32_t total = 0, size = 0;
  const uint8_t* format = nullptr;
  const uint8_t* data = nullptr;
  ASSERT_TRUE(ParseWaveImage(image.data(), image.size(), total, format, data, size));
  // The claimed 200000 is cut to what follows the 44-byte header, 3044 - 44 = 3000.
  EXPECT_EQ(size, 3000u);
  EXPECT_EQ(total, image.size());
  // Given fewer bytes than it has, only those count.
  ASSERT_TRUE(ParseWaveImage(image.data(), 44 + 500, total, format, data, size));
  EXPECT_EQ(size, 500u);
}

TEST_F(WaveOutputTest, AnImageClaimingMoreThanItHoldsPlaysOnlyWhatItHolds) {
  std::vector<uint8_t> image = Wave(11025, 8, 1, Ramp(3000));
  platform::StoreLe32(image.data() + 4, 200036);
  platform::StoreLe32(image.data() + 40, 200000);
  PlayWaveImage(image.data(), image.size());
  // Sizing the play by the header would read far past the vector; the single block of 3000 shows
  // that the real length counts.
  ASSERT_EQ(BlockLengths(), std::vector<uint32_t>{3000});
  EXPECT_TRUE(std::equal(image.begin() + 44, image.end() - 1, audio.blocks()[0].bytes.begin()));
}

TEST_F(WaveOutputTest, DevicesAreListedTrimmedAndFoundByName) {
  audio.set_device_names({" Alpha Card ", "beta\t", "Gama"});
  std::vector<std::string> names = {"stale"};
  // The old content of the list is replaced, and spaces and tabs around the names are removed.
  ListWaveOutDevices(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha Card", "beta", "Gama"}));
  int32_t index = -1;
  EXPECT_TRUE(FindWaveOutDevice("BETA", index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(FindWaveOutDevice("alpha card", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(FindWaveOutDevice("Delta", index));
  // Looking a device up does not select it.
  EXPECT_EQ(GetWaveOutDeviceId(), platform::kWaveMapper);
}

TEST_F(WaveOutputTest, DeviceNamedInTheSettingsIsSelectedAtStart) {
  audio.set_device_names({"Alpha Card", "USB Headset"});
  settings_home.Write("Quilar/Quilar.ini", "[TRADUTOR]\r\nSAIDADEAUDIO= usb headset\r\n");
  // The setting is read when the output starts, so a changed file needs this stop and start. Its
  // value is matched without regard to case or the leading blank.
  FinalizeWaveOutput();
  InitializeWaveOutput();
  EXPECT_EQ(GetWaveOutDeviceId(), 1);
  ASSERT_EQ(SetWaveFormat(11025, 8, 1), 0u);
  EXPECT_EQ(audio.opens().back().device, 1);

  // A name no device has: the default device.
  settings_home.Write("Quilar/Quilar.ini", "[TRADUTOR]\r\nSAIDADEAUDIO=Gama\r\n");
  FinalizeWaveOutput();
  InitializeWaveOutput();
  EXPECT_EQ(GetWaveOutDeviceId(), platform::kWaveMapper);
}

TEST_F(WaveOutputTest, FinalizeClosesOnlyAnOpenDevice) {
  FinalizeWaveOutput();
  EXPECT_TRUE(audio.closes().empty());
  InitializeWaveOutput();
  ASSERT_EQ(SetWaveFormat(11025, 8, 1), 0u);
  FinalizeWaveOutput();
  EXPECT_EQ(audio.closes().size(), 1u);
  // TearDown finalizes once more, so the output is started again for it.
  InitializeWaveOutput();
}

}  // namespace
}  // namespace zf_test
