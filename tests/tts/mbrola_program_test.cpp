// The MBROLA entry points over a program: pipes without deadlock, errors, reaping.
#include "platform/posix/mbrola_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/mbrola.h"
#include "tests/tts/tts_support.h"
#include "tts/mbrola.h"

namespace {

bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

class MbrolaProgramTest : public testing::Test {
 protected:
  void SetUp() override { platform::SetMbrola(&platform::MbrolaProgram()); }
  void TearDown() override {
    UnloadMbrola();
    platform::SetMbrolaProgramPath("/usr/bin/mbrola");
    platform::SetMbrola(nullptr);
  }
  std::string Database() {
    const std::string path = tts_test::TempPath("fake-voice");
    std::ofstream(path, std::ios::binary) << "VOICE!";  // even length: whole samples
    return path;
  }
};

TEST_F(MbrolaProgramTest, MissingProgramOrVoiceFailsCleanly) {
  platform::SetMbrolaProgramPath("/no/such/mbrola");
  EXPECT_FALSE(LoadMbrola());
  platform::SetMbrolaProgramPath("/bin/cat");
  ASSERT_TRUE(LoadMbrola());
  EXPECT_LT(init_MBR("/no/such/voice"), 0);
  EXPECT_NE(lastError_MBR(), 0);
  platform::SetMbrolaProgramPath("/bin/false");  // a program that refuses every voice
  ASSERT_TRUE(LoadMbrola());
  EXPECT_LT(init_MBR(Database().c_str()), 0);
  EXPECT_TRUE(NoChildLeft());
}

// cat stands in for the synthesizer: what it reads comes back as "samples". A megabyte of
// lines cannot pass through the pipes unless the output is drained while writing.
TEST_F(MbrolaProgramTest, LongInputDoesNotDeadlockAndEveryByteComesBack) {
  platform::SetMbrolaProgramPath("/bin/cat");
  ASSERT_TRUE(LoadMbrola());
  ASSERT_EQ(init_MBR(Database().c_str()), 0);
  reset_MBR();
  const std::string line(998, 'x');
  size_t received = 0;
  static short buffer[16000];
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(write_MBR((line + "\r\n").c_str()), 0);
    ASSERT_EQ(lastError_MBR(), 0);
    int n;
    while ((n = read_MBR(buffer, 16000)) > 0) received += 2 * static_cast<size_t>(n);
    ASSERT_GE(n, 0);
  }
  flush_MBR();
  int n;
  while ((n = read_MBR(buffer, 16000)) > 0) received += 2 * static_cast<size_t>(n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(lastError_MBR(), 0);
  EXPECT_EQ(received, 6u + 1000u * 1000u);  // the "voice" file, then every line
  EXPECT_TRUE(NoChildLeft());
}

// The process holds no descriptor of ours: with "ls -l /proc/self/fd" as the synthesizer's
// output there is nothing beyond its standard handles (and the one ls opens to list them).
TEST_F(MbrolaProgramTest, ChildGetsOnlyItsStandardHandles) {
  if (access("/proc/self/fd", R_OK) != 0) GTEST_SKIP() << "no /proc";
  const int stray = dup(1);  // not close-on-exec
  ASSERT_GE(stray, 3);
  platform::SetMbrolaProgramPath(ZF_MISBEHAVING_MBROLA);
  ASSERT_TRUE(LoadMbrola());
  ASSERT_EQ(init_MBR(Database().c_str()), 0);
  setenv("ZF_FAKE_MBROLA_MODE", "fds", 1);
  reset_MBR();
  ASSERT_EQ(write_MBR("x\n"), 0);
  flush_MBR();
  static short buffer[16000];
  std::string listed;
  int n;
  while ((n = read_MBR(buffer, 16000)) > 0) {
    listed.append(reinterpret_cast<const char*>(buffer), 2 * static_cast<size_t>(n));
  }
  unsetenv("ZF_FAKE_MBROLA_MODE");
  close(stray);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(listed.substr(0, 6), "0 1 2 ") << listed;
  EXPECT_EQ(listed.find(" " + std::to_string(stray) + " "), std::string::npos) << listed;
}

TEST_F(MbrolaProgramTest, ResetKillsAndReapsARunningProcess) {
  platform::SetMbrolaProgramPath("/bin/cat");
  ASSERT_TRUE(LoadMbrola());
  ASSERT_EQ(init_MBR(Database().c_str()), 0);
  ASSERT_EQ(write_MBR("a 100\r\n"), 0);
  reset_MBR();
  EXPECT_TRUE(NoChildLeft());
  static short buffer[16];
  EXPECT_EQ(read_MBR(buffer, 16), 0);
  close_MBR();
  EXPECT_LT(write_MBR("a 100\r\n"), 0);  // closed: no database
}

// A process that crashes, or that stops making progress, shows as a failed read and an error,
// never as a hang; it is reaped either way.
// Only the hanging process meets the short no-progress limit: one that works is never judged
// by it, however loaded the machine.
TEST_F(MbrolaProgramTest, CrashAndHangAreReportedNotWaitedFor) {
  platform::SetMbrolaProgramPath(ZF_MISBEHAVING_MBROLA);
  ASSERT_TRUE(LoadMbrola());
  ASSERT_EQ(init_MBR(Database().c_str()), 0);
  static short buffer[16000];
  for (const char* mode : {"crash", "hang"}) {
    setenv("ZF_FAKE_MBROLA_MODE", mode, 1);
    platform::SetMbrolaProgramTimeout(std::string(mode) == "hang" ? 300 : 20000);
    reset_MBR();
    ASSERT_EQ(write_MBR("a 100\r\n"), 0);
    flush_MBR();
    int n;
    while ((n = read_MBR(buffer, 16000)) > 0) {
    }
    EXPECT_LT(n, 0) << mode;
    EXPECT_NE(lastError_MBR(), 0) << mode;
    EXPECT_TRUE(NoChildLeft()) << mode;
  }
  unsetenv("ZF_FAKE_MBROLA_MODE");
  platform::SetMbrolaProgramTimeout(20000);
  reset_MBR();
  ASSERT_EQ(write_MBR("a 1000\r\n"), 0);
  flush_MBR();
  EXPECT_EQ(read_MBR(buffer, 16000), 4);  // "a 1000\r\n" back as four samples
  EXPECT_EQ(read_MBR(buffer, 16000), 0);
  EXPECT_EQ(lastError_MBR(), 0);
  platform::SetMbrolaProgramTimeout(20000);
}

// The engine's wait test (a key) ends a wait for a stalled synthesizer at once: the process
// is killed and reaped, the read fails as interrupted, not as timed out.
int g_wait_tests = 0;
bool InterruptOnThirdAsk() { return ++g_wait_tests >= 3; }

TEST_F(MbrolaProgramTest, TheWaitTestStopsAStalledSynthesizer) {
  platform::SetMbrolaProgramPath(ZF_MISBEHAVING_MBROLA);
  platform::SetMbrolaProgramTimeout(60000);  // far longer than the test may take
  ASSERT_TRUE(LoadMbrola());
  ASSERT_EQ(init_MBR(Database().c_str()), 0);
  setenv("ZF_FAKE_MBROLA_MODE", "hang", 1);
  reset_MBR();
  ASSERT_EQ(write_MBR("a 100\r\n"), 0);
  flush_MBR();
  g_wait_tests = 0;
  platform::SetMbrolaWaitTest(&InterruptOnThirdAsk);
  static short buffer[16000];
  int n;
  while ((n = read_MBR(buffer, 16000)) > 0) {
  }
  platform::SetMbrolaWaitTest(nullptr);
  unsetenv("ZF_FAKE_MBROLA_MODE");
  platform::SetMbrolaProgramTimeout(20000);
  EXPECT_LT(n, 0);
  EXPECT_EQ(lastError_MBR(), platform::kMbrolaInterrupted);
  EXPECT_EQ(g_wait_tests, 3);
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(MbrolaProgramTest, AFailingProcessShowsInTheReadAndTheError) {
  if (access("/usr/bin/mbrola", X_OK) != 0 || access("/usr/share/mbrola/br4/br4", R_OK) != 0) {
    GTEST_SKIP() << "needs the Debian packages mbrola mbrola-br4";
  }
  ASSERT_TRUE(LoadMbrola());
  ASSERT_EQ(init_MBR("/usr/share/mbrola/br4/br4"), 0);
  // Without setNoError_MBR an unknown pair ends the program with an error.
  reset_MBR();
  ASSERT_EQ(write_MBR("_ 50\r\nx 80\r\nrr 80\r\n_ 50\r\n"), 0);
  flush_MBR();
  static short buffer[16000];
  int n;
  while ((n = read_MBR(buffer, 16000)) > 0) {
  }
  EXPECT_LT(n, 0);
  EXPECT_NE(lastError_MBR(), 0);
  char text[256];
  EXPECT_GT(lastErrorStr_MBR(text, sizeof text), 0);
  reset_MBR();
  EXPECT_EQ(lastError_MBR(), 0);
  // The voice folder names the voice file inside it.
  ASSERT_EQ(init_MBR("/usr/share/mbrola/br4/"), 0) << [] {
    char why[512];
    lastErrorStr_MBR(why, sizeof why);
    return std::string(why);
  }();
  // With setNoError_MBR, the pair is only a warning.
  setNoError_MBR(1);
  ASSERT_EQ(write_MBR("_ 50\r\nx 80\r\nrr 80\r\n_ 50\r\n"), 0);
  flush_MBR();
  size_t samples = 0;
  while ((n = read_MBR(buffer, 16000)) > 0) samples += static_cast<size_t>(n);
  EXPECT_EQ(n, 0);
  EXPECT_GT(samples, 16u * 200u);
  EXPECT_NE(platform::MbrolaProgramMessages().find("x-rr unknown"), std::string::npos);
  EXPECT_TRUE(NoChildLeft());
}

}  // namespace
