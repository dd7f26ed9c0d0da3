// The converter's runner and the player on stand-in children (small scripts named ffmpeg and
// ffplay): success, a failing exit, cancelling, the progress keys, the tick's period, another
// process of the same name left alone, and the program's end stopping what it started.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/zfrunner.h"
#include "app/zfutils.h"
#include "app/zfvars.h"
#include "platform/clock.h"
#include "platform/fake/fake_system.h"
#include "platform/window.h"
#include "tests/app/app_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

// The stand-in converter: its last argument is the output. $MODE (from the script's folder)
// chooses what it does; a file "release" in its folder ends a waiting one.
constexpr char kStandIn[] = R"(#!/bin/sh
here=$(dirname "$0")
for last; do :; done
mode=$(cat "$here/mode")
printf '%s\n' "$@" > "$here/argv"
case "$mode" in
  ok) printf 'converted' > "$last"; exit 0 ;;
  fail) printf 'broken' > "$last"; exit 1 ;;
  empty) : > "$last"; exit 0 ;;
  nooutput) exit 0 ;;
  wait)
    trap 'printf " ended" >> "$last"; echo term > "$here/signal"; exit 255' TERM
    printf 'partial' > "$last"
    : > "$here/ready"
    i=0
    while [ ! -e "$here/release" ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done
    exit 0 ;;
  stubborn)
    trap '' TERM
    printf 'partial' > "$last"
    : > "$here/ready"
    i=0
    while [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done
    : > "$here/finished"
    exit 0 ;;
esac
exit 3
)";

class RunnerTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    tools_ = (dir_ / "tools").string();
    fs::create_directories(tools_);
    WriteScript(tools_ + "/ffmpeg");
    WriteScript(tools_ + "/ffplay");
    FfmpegPath = tools_ + "/ffmpeg";
    FfplayPath = tools_ + "/ffplay";
    output_ = (dir_ / "saida.mp3").string();
    TickWhileWaiting = false;
  }
  void TearDown() override {
    TickWhileWaiting = false;
    AppFixture::TearDown();
  }

  static void WriteScript(const std::string& path) {
    std::ofstream(path) << kStandIn;
    chmod(path.c_str(), 0755);
  }
  void Mode(const std::string& mode) { std::ofstream(tools_ + "/mode") << mode; }
  void Release() { std::ofstream(tools_ + "/release") << ""; }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ConverterJob Job() {
    ConverterJob job;
    job.arguments = {"-i", (dir_ / "entrada.wav").string(), output_};
    job.output_on_disk = output_;
    return job;
  }
  void Keys(const std::string& keys) {
    for (char c : keys) ws.Char(static_cast<uint8_t>(c));
  }
  // Runs the job with `action` done (posting keys or a close, as the sound device's thread
  // may) once the waiting stand-in is ready for a signal, so that no signal comes before its
  // trap is set.
  void DoActingWhenReady(const std::function<void()>& run, const std::function<void()>& action) {
    fs::remove(tools_ + "/ready");
    std::thread helper([&] {
      for (int i = 0; i < 6000 && !fs::exists(tools_ + "/ready"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      action();
    });
    struct Joiner {
      std::thread& thread;
      ~Joiner() { thread.join(); }
    } joiner{helper};
    run();
  }
  RunResult RunActingWhenReady(const ConverterJob& job, const std::function<void()>& action) {
    RunResult result = RunResult::kFailed;
    DoActingWhenReady([&] { result = RunConverter(job); }, action);
    return result;
  }
  RunResult RunTypingWhenReady(const ConverterJob& job, const std::string& keys) {
    return RunActingWhenReady(job, [&] { Keys(keys); });
  }

  std::string tools_, output_;
};

TEST_F(RunnerTest, SuccessNeedsStatusZeroAndAFileWithSomethingInIt) {
  const struct {
    const char* mode;
    RunResult result;
    bool output_left;
  } cases[] = {
      {"ok", RunResult::kSucceeded, true},
      {"fail", RunResult::kFailed, false},   // a file left by a failed run is removed
      {"empty", RunResult::kFailed, false},  // status 0 but nothing written
      {"nooutput", RunResult::kFailed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    fs::remove(output_);
    Mode(c.mode);
    EXPECT_EQ(RunConverter(Job()), c.result);
    EXPECT_EQ(fs::exists(output_), c.output_left);
  }
  // The converter is told to read no keys, say no banner and overwrite.
  EXPECT_EQ(Read(tools_ + "/argv"), "-nostdin\n-hide_banner\n-loglevel\nerror\n-y\n-i\n" +
                                        (dir_ / "entrada.wav").string() + "\n" + output_ + "\n");
}

TEST_F(RunnerTest, AFailedRunKeepsAnOutputThatWasThereBefore) {
  std::ofstream(output_) << "old";
  Mode("fail");
  EXPECT_EQ(RunConverter(Job()), RunResult::kFailed);
  EXPECT_EQ(Read(output_), "broken");  // not ours to delete
}

TEST_F(RunnerTest, CancelAsksTheConverterToFinishThenDeletesWhatThisRunMade) {
  Mode("wait");
  EXPECT_EQ(RunTypingWhenReady(Job(), "\x1bS"), RunResult::kCancelled);
  EXPECT_EQ(Read(tools_ + "/signal"), "term\n");  // asked, not killed outright
  EXPECT_FALSE(fs::exists(output_));              // removed once the converter was gone
  EXPECT_EQ(ws.RowText(2), "Confirma o cancelamento da opera\xE7\xE3o atual?");
  EXPECT_EQ(ws.RowText(3), "Opera\xE7\xE3o cancelada.");

  // An output that existed before the run is left (with what the converter made of it).
  std::ofstream(output_) << "old";
  fs::remove(tools_ + "/signal");
  EXPECT_EQ(RunTypingWhenReady(Job(), "\x1bs"), RunResult::kCancelled);
  EXPECT_EQ(Read(output_), "partial ended");

  // A capture keeps what it has written.
  fs::remove(output_);
  ConverterJob capture = Job();
  capture.keep_partial_output = true;
  EXPECT_EQ(RunTypingWhenReady(capture, "\x1bS"), RunResult::kCancelled);
  EXPECT_EQ(Read(output_), "partial ended");
}

TEST_F(RunnerTest, AnyOtherAnswerToTheCancelQuestionGoesOn) {
  Mode("wait");
  Keys("\x1bN");
  bool released = false;
  // The question has been answered when its key was spoken: then let the converter end.
  audio.set_on_write([&](const platform::FakeAudioSystem::BlockRecord&) {
    if (!released && KeyQueueCount() == 0) {
      released = true;
      Release();
    }
  });
  EXPECT_EQ(RunConverter(Job()), RunResult::kSucceeded);
  audio.set_on_write(nullptr);
  EXPECT_EQ(Read(output_), "partial");
  EXPECT_EQ(ws.RowText(2), "Confirma o cancelamento da opera\xE7\xE3o atual?");
  EXPECT_EQ(ws.RowText(3), "");
}

TEST_F(RunnerTest, AConverterThatIgnoresTheRequestIsForcedAfterTheGrace) {
  Mode("stubborn");
  EXPECT_EQ(RunTypingWhenReady(Job(), "\x1bS"), RunResult::kCancelled);
  EXPECT_FALSE(fs::exists(tools_ + "/finished"));  // it did not run to its end
  EXPECT_FALSE(fs::exists(output_));
}

TEST_F(RunnerTest, EnterTellsTheInputSizeAndSpaceSwitchesTheTick) {
  Mode("wait");
  // 5,000,000 bytes without writing them.
  const std::string input = (dir_ / "entrada.wav").string();
  std::ofstream(input) << "";
  fs::resize_file(input, 5000000);
  ConverterJob job = Job();
  job.progress_file_on_disk = input;
  job.progress_name = "entrada.wav";
  Keys("\r ");
  // Once the keys are taken (the beep of SPACE is the last sound), let the converter end.
  audio.set_on_write([&](const platform::FakeAudioSystem::BlockRecord&) {
    if (KeyQueueCount() == 0) Release();
  });
  EXPECT_EQ(RunConverter(job), RunResult::kSucceeded);
  audio.set_on_write(nullptr);
  EXPECT_EQ(ws.RowText(2), "Convertendo arquivo entrada.wav (4,7683 MB)");
  EXPECT_TRUE(TickWhileWaiting);  // kept for the next conversion

  // Without a progress file ENTER says nothing; a second SPACE turns the tick off.
  fs::remove(tools_ + "/release");
  ClearConsole();
  Keys("\r ");
  audio.set_on_write([&](const platform::FakeAudioSystem::BlockRecord&) {
    if (KeyQueueCount() == 0) Release();
  });
  EXPECT_EQ(RunConverter(Job()), RunResult::kSucceeded);
  audio.set_on_write(nullptr);
  EXPECT_FALSE(TickWhileWaiting);
  EXPECT_TRUE(Screen().empty());
}

TEST_F(RunnerTest, TheTickComesEveryTenMillisecondsBesideTheClick) {
  // A converter that runs until the test ends it, watched on the fake clock; the fake sound
  // device plays the click in no time, so the clock between two clicks is the watch's step.
  auto& system = static_cast<platform::FakeSystem&>(platform::CurrentSystem());
  system.set_scripted_processes(true);
  system.set_keep_running(true);
  struct Unscript {
    platform::FakeSystem& system;
    ~Unscript() {
      system.set_keep_running(false);
      system.set_scripted_processes(false);
    }
  } unscript{system};
  std::vector<uint32_t> clicks;
  audio.set_on_write([&](const platform::FakeAudioSystem::BlockRecord&) {
    clicks.push_back(platform::GetTickCount());
    if (clicks.size() == 6) system.EndProcess(system.starts().back().pid, 0);
  });
  TickWhileWaiting = true;
  ConverterJob job = Job();
  job.output_on_disk.clear();
  EXPECT_EQ(RunConverter(job), RunResult::kSucceeded);
  audio.set_on_write(nullptr);
  ASSERT_EQ(clicks.size(), 6u);
  for (size_t i = 1; i < clicks.size(); ++i) EXPECT_EQ(clicks[i] - clicks[i - 1], 10u) << i;
}

TEST_F(RunnerTest, AnotherProcessOfTheSameNameIsNeitherWaitedForNorStopped) {
  // Someone else's "ffmpeg", from another folder, running all along.
  const std::string other_folder = (dir_ / "other").string();
  fs::create_directories(other_folder);
  WriteScript(other_folder + "/ffmpeg");
  std::ofstream(other_folder + "/mode") << "wait";
  platform::ProcessOptions options;
  options.null_standard_handles = true;
  const platform::ProcessId other =
      platform::StartProcess({other_folder + "/ffmpeg", (dir_ / "other.mp3").string()}, options);
  ASSERT_NE(other, 0);

  Mode("ok");
  EXPECT_EQ(RunConverter(Job()), RunResult::kSucceeded);
  EXPECT_TRUE(platform::IsProcessIdRunning(other));
  Mode("wait");
  Keys("\x1bS");
  EXPECT_EQ(RunConverter(Job()), RunResult::kCancelled);
  EXPECT_TRUE(platform::IsProcessIdRunning(other));

  std::ofstream(other_folder + "/release") << "";
  EXPECT_EQ(platform::WaitProcess(other), 0);
}

TEST_F(RunnerTest, ClosingTheWindowStopsTheConverterAndRemovesItsPartialFile) {
  Mode("wait");
  ClearConsole();  // the window exists
  EXPECT_THROW(
      RunActingWhenReady(Job(), [&] { ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0); }),
      platform::HaltRequested);
  EXPECT_EQ(Read(tools_ + "/signal"), "term\n");
  EXPECT_FALSE(fs::exists(output_));
}

TEST_F(RunnerTest, ThePlayerEndsByItselfOrOnEsc) {
  // The player here is the same stand-in: "ok" ends at once, "wait" until stopped.
  Mode("ok");
  const std::string media = (dir_ / "musica.mp3").string();
  PlayMediaFile(media);
  EXPECT_EQ(Read(tools_ + "/argv"), "-autoexit\n-loglevel\nquiet\n" + media + "\n");

  Mode("wait");
  DoActingWhenReady([&] { PlayMediaFile(media); },
                    [&] {
                      ws.PressKey(platform::VK_DOWN);  // other keys are dropped
                      Keys("a\x1b");
                    });
  EXPECT_EQ(Read(tools_ + "/signal"), "term\n");
  EXPECT_FALSE(IsKeyWaiting());
}

}  // namespace
}  // namespace zf_test
