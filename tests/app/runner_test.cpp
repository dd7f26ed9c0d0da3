// The converter's runner and the player on stand-in children (small scripts named ffmpeg and
// ffplay): success, a failing exit, cancelling, the progress keys, the tick's period, another
// process of the same name left alone, and the program's end stopping what it started; every
// job that makes a file leaving an older one of that name as it was until the new one is whole.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/zfcfg.h"
#include "app/zfconvert.h"
#include "app/zfdvdconv.h"
#include "app/zfformats.h"
#include "app/zfrunner.h"
#include "app/zfsplit.h"
#include "app/zfutils.h"
#include "app/zfvars.h"
#include "platform/clock.h"
#include "platform/fake/fake_system.h"
#include "platform/files.h"
#include "platform/window.h"
#include "tests/app/disc_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

// The stand-in converter: its last argument is the output. $MODE (from the script's folder)
// chooses what it does; a file "release" in its folder ends a waiting one. Asked to check a file
// (its output "-"), it finds media in what a run converted or had written when cut short.
constexpr char kStandIn[] = R"sh(#!/bin/sh
here=$(dirname "$0")
for last; do :; done
if [ "$last" = "-" ]; then
  while [ $# -gt 1 ]; do [ "$1" = "-i" ] && in=$2; shift; done
  case "$(head -c 7 "$in")" in convert|partial) exit 0 ;; esac
  exit 1
fi
mode=$(cat "$here/mode")
printf '%s\n' "$@" > "$here/argv"
case "$mode" in
  ok) printf 'converted' > "$last"; exit 0 ;;
  fail) printf 'broken' > "$last"; exit 1 ;;
  cut) printf 'partial' > "$last"; exit 1 ;;
  empty) : > "$last"; exit 0 ;;
  nomedia) printf 'noise' > "$last"; exit 0 ;;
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
)sh";

class RunnerTest : public DiscFixture {
 protected:
  void SetUp() override {
    DiscFixture::SetUp();
    tools_ = (dir_ / "tools").string();
    fs::create_directories(tools_);
    WriteScript(tools_ + "/ffmpeg");
    WriteScript(tools_ + "/ffplay");
    FfmpegPath = tools_ + "/ffmpeg";
    FfplayPath = tools_ + "/ffplay";
    out_ = (dir_ / "saida").string();
    fs::create_directories(out_);
    output_ = out_ + "/saida.mp3";
    TickWhileWaiting = false;
  }
  void TearDown() override {
    TickWhileWaiting = false;
    System().set_write_problem(nullptr);
    System().set_make_folder(nullptr);
    AppFixture::TearDown();
  }

  static platform::FakeSystem& System() {
    return static_cast<platform::FakeSystem&>(platform::CurrentSystem());
  }
  // The output's place answers `problem` once a converter has run (it notes its arguments),
  // as a disk the converter filled up does; before that it is as it is.
  void PlaceFailsOnceConverted(platform::WriteProblem problem) {
    fs::remove(tools_ + "/argv");
    System().set_write_problem(
        [this, problem](const std::string&, uint64_t) -> std::optional<platform::WriteProblem> {
          if (problem == platform::WriteProblem::kNone || !fs::exists(tools_ + "/argv")) {
            return std::nullopt;
          }
          return problem;
        });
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
    const auto burst = ws.Burst();  // also typed from beside the running program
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
  RunResult RunActingWhenReady(const ConverterJob& job, const std::function<void()>& action,
                               RunReport* report = nullptr) {
    RunResult result = RunResult::kFailed;
    DoActingWhenReady([&] { result = RunConverter(job, report); }, action);
    return result;
  }
  RunResult RunTypingWhenReady(const ConverterJob& job, const std::string& keys,
                               RunReport* report = nullptr) {
    return RunActingWhenReady(
        job, [&] { Keys(keys); }, report);
  }
  // The names in the output folder: a temporary file left behind shows here.
  std::set<std::string> OutputNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  bool Said(const std::string& text) const { return Count("text:" + text) > 0; }

  std::string tools_, out_, output_;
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
  // The converter is told to read no keys, say no banner and overwrite, and writes a hidden
  // file beside the output with the output's extension (so the same format).
  const std::string argv = Read(tools_ + "/argv");
  const std::string start =
      "-nostdin\n-hide_banner\n-loglevel\nerror\n-y\n-i\n" + (dir_ / "entrada.wav").string() + "\n";
  ASSERT_EQ(argv.substr(0, start.size()), start);
  const fs::path written = argv.substr(start.size(), argv.size() - start.size() - 1);
  EXPECT_EQ(written.parent_path(), out_);
  EXPECT_EQ(written.filename().string().substr(0, 10), ".saida.zf-");
  EXPECT_EQ(written.extension(), ".mp3");
}

TEST_F(RunnerTest, ANameAsLongAsTheSystemTakesStillConverts) {
  // 255 bytes, the most a name may have: the temporary beside it keeps less of it.
  output_ = out_ + "/" + std::string(251, 'a') + ".mp3";
  Mode("ok");
  EXPECT_EQ(RunConverter(Job()), RunResult::kSucceeded);
  EXPECT_EQ(Read(output_), "converted");
  EXPECT_EQ(OutputNames().size(), 1u);
}

// A hidden temporary of the output's own form that a killed program left behind goes when the
// output is next made; one still under way, and every file of another form, stay.
TEST_F(RunnerTest, ATemporaryLeftBehindGoesWhenTheSameOutputIsNextMade) {
  const std::string elsewhere = (dir_ / "alheio.mp3").string();
  std::ofstream(elsewhere) << "not ours";
  const std::set<std::string> others = {
      ".saida.zf-Ab12C.mp3",   // five characters
      ".saida.zf-Ab12C-.mp3",  // not a letter or digit
      ".saida.zf-Ab12Cd.mp3.bak", ".saida.zf-Ab12Cd.wav",
      "saida.zf-Ab12Cd.mp3",   // not hidden
      ".outra.zf-Ab12Cd.mp3",  // another output's
      ".saida.zf-Lnk123.mp3",  // a link to a file elsewhere
  };
  for (const std::string& name : others) {
    if (name != ".saida.zf-Lnk123.mp3") std::ofstream(out_ + "/" + name) << "user";
  }
  fs::create_symlink(elsewhere, out_ + "/.saida.zf-Lnk123.mp3");
  std::ofstream(out_ + "/.saida.zf-Ab12Cd.mp3") << "left by a killed run";
  // Another replacement of the same output, under way.
  platform::ReplacementFile under_way;
  ASSERT_TRUE(under_way.BeginOnDisk(output_, platform::TemporaryName::kHiddenKeepingExtension));
  const std::string its_temporary = fs::path(under_way.temporary_path()).filename().string();

  Mode("ok");
  EXPECT_EQ(RunConverter(Job()), RunResult::kSucceeded);
  std::set<std::string> expected = others;
  expected.insert("saida.mp3");
  expected.insert(its_temporary);
  EXPECT_EQ(OutputNames(), expected);
  EXPECT_EQ(Read(elsewhere), "not ours");
  for (const std::string& name : others) {
    EXPECT_EQ(Read(out_ + "/" + name), name == ".saida.zf-Lnk123.mp3" ? "not ours" : "user");
  }
}

// Every way a run ends, over an older file of the output's name: only a run that ended well
// with media replaces it, a capture also with the media it holds when cut short by the user or
// its stream; otherwise the older file stays byte for byte. Whatever the converter's status, a
// run the output's place stopped (the converter may end with 0 when the disk refused it) is a
// failure with that cause. No temporary file is left beside it.
TEST_F(RunnerTest, AnOlderOutputStaysAsItWasUntilAWholeOneReplacesIt) {
  using platform::WriteProblem;
  const struct {
    const char* mode;
    bool cancel;         // ESC and S once the converter is under way
    bool capture;        // keeps what it has when cut short
    WriteProblem place;  // what the output's folder answers once the converter has run
    RunResult result;
    RunFailure failure;
    const char* left;
  } cases[] = {
      {"ok", false, false, WriteProblem::kNone, RunResult::kSucceeded, RunFailure::kNone,
       "converted"},
      {"fail", false, false, WriteProblem::kNone, RunResult::kFailed, RunFailure::kConverter,
       "old"},
      {"cut", false, false, WriteProblem::kNone, RunResult::kFailed, RunFailure::kConverter, "old"},
      {"empty", false, false, WriteProblem::kNone, RunResult::kFailed, RunFailure::kEmptyResult,
       "old"},
      {"nomedia", false, false, WriteProblem::kNone, RunResult::kFailed, RunFailure::kEmptyResult,
       "old"},
      {"wait", true, false, WriteProblem::kNone, RunResult::kCancelled, RunFailure::kNone, "old"},
      {"fail", false, true, WriteProblem::kNone, RunResult::kFailed, RunFailure::kConverter, "old"},
      {"cut", false, true, WriteProblem::kNone, RunResult::kFailed, RunFailure::kConverter,
       "partial"},
      {"wait", true, true, WriteProblem::kNone, RunResult::kCancelled, RunFailure::kNone,
       "partial ended"},
      // Stopped by the output's place.
      {"ok", false, false, WriteProblem::kNoRoom, RunResult::kFailed, RunFailure::kDiskFull, "old"},
      {"fail", false, false, WriteProblem::kNoPermission, RunResult::kFailed,
       RunFailure::kNoPermission, "old"},
      {"ok", false, true, WriteProblem::kNoRoom, RunResult::kFailed, RunFailure::kDiskFull, "old"},
      {"cut", false, true, WriteProblem::kNoRoom, RunResult::kFailed, RunFailure::kDiskFull, "old"},
      {"cut", false, true, WriteProblem::kFolderGone, RunResult::kFailed, RunFailure::kFolderGone,
       "old"},
      {"wait", true, true, WriteProblem::kNoRoom, RunResult::kCancelled, RunFailure::kDiskFull,
       "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.capture ? " capture" : "") + " place " +
                 std::to_string(static_cast<int>(c.place)));
    std::ofstream(output_) << "old";
    Mode(c.mode);
    PlaceFailsOnceConverted(c.place);
    ConverterJob job = Job();
    job.keep_partial_output = c.capture;
    RunReport report;
    const RunResult result =
        c.cancel ? RunTypingWhenReady(job, "\x1bS", &report) : RunConverter(job, &report);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(report.failure, c.failure);
    EXPECT_EQ(Read(output_), c.left);
    EXPECT_EQ(report.output_placed, std::string(c.left) != "old");
    EXPECT_EQ(OutputNames(), std::set<std::string>{"saida.mp3"});
  }
}

TEST_F(RunnerTest, AnOutputFolderThatIsGoneIsSaidAndNothingStarts) {
  fs::remove_all(out_);
  Mode("ok");
  RunReport report;
  EXPECT_EQ(RunConverter(Job(), &report), RunResult::kFailed);
  EXPECT_EQ(report.failure, RunFailure::kFolderGone);
  EXPECT_FALSE(fs::exists(tools_ + "/argv"));
  ClearConsole();
  SayRunFailure(report.failure);
  EXPECT_EQ(ws.RowText(0), "O diret\xF3rio de destino n\xE3o existe mais.");
}

TEST_F(RunnerTest, CancelAsksTheConverterToFinishThenDeletesWhatThisRunMade) {
  Mode("wait");
  EXPECT_EQ(RunTypingWhenReady(Job(), "\x1bS"), RunResult::kCancelled);
  EXPECT_EQ(Read(tools_ + "/signal"), "term\n");  // asked, not killed outright
  EXPECT_FALSE(fs::exists(output_));              // removed once the converter was gone
  EXPECT_EQ(ws.RowText(2), "Confirma o cancelamento da opera\xE7\xE3o atual?");
  EXPECT_EQ(ws.RowText(3), "Opera\xE7\xE3o cancelada.");

  // A capture keeps what it has written.
  ConverterJob capture = Job();
  capture.keep_partial_output = true;
  EXPECT_EQ(RunTypingWhenReady(capture, "\x1bs"), RunResult::kCancelled);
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

TEST_F(RunnerTest, ClosingTheWindowStopsTheConverterThenRemovesItsTemporaryFile) {
  std::ofstream(output_) << "old";
  Mode("wait");
  ClearConsole();  // the window exists
  ConverterJob capture = Job();
  capture.keep_partial_output = true;  // not even a capture keeps a part when the program ends
  EXPECT_THROW(
      RunActingWhenReady(capture, [&] { ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0); }),
      platform::HaltRequested);
  // Asked to end, the converter appends to its file as it goes: had the file been removed before
  // the converter was gone, that would have made it again.
  EXPECT_EQ(Read(tools_ + "/signal"), "term\n");
  EXPECT_EQ(Read(output_), "old");
  EXPECT_EQ(OutputNames(), std::set<std::string>{"saida.mp3"});
}

// Every job that makes a file with the converter, over an older file of its output's name:
// the older file stays byte for byte until a whole new one replaces it, success is said only
// then, and no temporary file is left in the output folder.
class EveryJobTest : public RunnerTest {
 protected:
  struct JobCase {
    const char* job;
    std::function<void()> keys;
    std::function<void()> run;
    std::set<std::string> names;  // the output folder afterwards, the output first
    const char* success;          // said only when the output is in place
    const char* failure;          // said when the converter fails
    bool capture;                 // a capture keeps what it has when cancelled
  };
  void SetUp() override {
    RunnerTest::SetUp();
    input_ = (dir_ / "entrada.wav").string();
    std::ofstream(input_) << "sound";
    const fs::path disc = dir_ / "FILME";
    fs::create_directories(disc / "VIDEO_TS");
    std::ofstream(disc / "VIDEO_TS" / "VTS_01_1.VOB") << "title";
    UseFolderDrive(disc);
    StoreOutputFolder(out_);
    AudioOptions = AudioOptionTexts{};
  }
  std::vector<JobCase> Jobs() {
    const auto options = [this] { Enter().Enter().Enter().Enter(); };
    return {
        {"C",
         [=, this] {
           Type(input_).Enter().Enter();
           Enter().Enter();  // Áudio, MP3
           options();
         },
         ConvertFile,
         {"entrada.mp3"},
         "Convers\xE3o conclu\xED"
         "da com sucesso.",
         "Erro na convers\xE3o",
         false},
        {"S",
         [=, this] {
           Type(input_).Enter().Type("00:00:00").Enter().Type("00:00:01").Enter();
           Enter().Enter();
           options();
         },
         SplitFile,
         {"entrada.mp3"},
         "Opera\xE7\xE3o foi conclu\xED"
         "da.",
         "Erro na divis\xE3o.",
         false},
        {"R",
         [this] {
           Type("http://radio.example/fluxo").Enter().Type("entrada").Enter();
           Enter().Enter();
           Type("n");  // not listening
         },
         CaptureStream,
         {"entrada.mp3"},
         "Streaming capturado com sucesso.",
         "Erro na captura.",
         true},
        {"F",
         [=, this] {
           Enter().Enter();
           options();
           Enter();  // the disc's name
         },
         ConvertVideoDisc,
         {"FILME.MP3", "FILME.VOB"},
         nullptr,
         "Erro na convers\xE3o do disco.",
         false},
    };
  }
  // A fresh output folder holding only an older file of the job's output name.
  std::string OlderOutput(const JobCase& job) {
    const std::string output = out_ + "/" + *job.names.begin();
    fs::remove_all(out_);
    fs::create_directories(out_);
    std::ofstream(output) << "old";
    return output;
  }

  std::string input_;
};

TEST_F(EveryJobTest, AnOlderFileStaysAsItWasUntilTheOutputIsWhole) {
  for (const JobCase& job : Jobs()) {
    for (const char* way : {"ok", "fail", "cancel"}) {
      SCOPED_TRACE(std::string(job.job) + " " + way);
      const std::string output = OlderOutput(job);
      ClearTrace();
      const bool cancel = std::string(way) == "cancel";
      Mode(cancel ? "wait" : way);
      job.keys();
      if (std::string(job.job) == "C" && std::string(way) == "ok") Type("n");  // not played
      if (cancel) {
        DoActingWhenReady(job.run, [&] { Keys("\x1bS"); });
      } else {
        job.run();
      }
      const bool replaced = std::string(way) == "ok" || (cancel && job.capture);
      EXPECT_EQ(Read(output), replaced ? (cancel ? "partial ended" : "converted") : "old");
      EXPECT_EQ(OutputNames(), job.names);
      if (job.success != nullptr) {
        EXPECT_EQ(Said(job.success), replaced);
      }
      if (cancel) {
        EXPECT_TRUE(Said("Opera\xE7\xE3o cancelada."));
        // Said as a cancel only, and once.
        EXPECT_FALSE(Said(job.failure));
        EXPECT_EQ(Count("text:Opera\xE7\xE3o cancelada."), 1);
      } else {
        EXPECT_EQ(Said(job.failure), std::string(way) == "fail");
      }
    }
  }
}

// An output folder the user may not write is said as such, and nothing in it changes.
TEST_F(EveryJobTest, AnOutputFolderThatMayNotBeWrittenIsSaid) {
  for (const JobCase& job : Jobs()) {
    if (std::string(job.job) == "F") continue;  // its join is refused first, by name
    SCOPED_TRACE(job.job);
    const std::string output = OlderOutput(job);
    ClearTrace();
    Mode("ok");
    job.keys();
    {
      ReadOnlyFolder locked(out_);
      if (!locked.works()) GTEST_SKIP() << "the folder cannot be made read-only here";
      job.run();
    }
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(Said(job.failure));
    EXPECT_TRUE(Said("Sem permiss\xE3o para gravar no diret\xF3rio de destino."));
    EXPECT_EQ(Read(output), "old");
    EXPECT_EQ(OutputNames(), job.names);
  }
}

// An output folder removed before the job (a disk unmounted from under it): said as gone, and
// never made again, nor anything written where it was.
TEST_F(EveryJobTest, AnOutputFolderGoneIsSaidAndNeverMade) {
  for (const JobCase& job : Jobs()) {
    SCOPED_TRACE(job.job);
    fs::remove_all(out_);
    ClearTrace();
    Mode("ok");
    job.keys();
    job.run();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(Count("text:O diret\xF3rio de destino n\xE3o existe mais."), 1);
    EXPECT_FALSE(fs::exists(out_));
    if (job.success != nullptr) {
      EXPECT_FALSE(Said(job.success));
    }
  }
}

// The folder conversion (key D) on the stand-in converter.
class FolderRunTest : public EveryJobTest {
 protected:
  void SetUp() override {
    EveryJobTest::SetUp();
    tree_ = (dir_ / "musicas").string();
    fs::create_directories(tree_);
    mirror_ = out_ + tree_;
  }
  // The folder, Áudio and WAV as the source, Áudio and MP3 as the target, the proposed options
  // and the folder's name.
  void FolderKeys() {
    Type(tree_).Enter();
    Enter().Key(platform::VK_DOWN).Enter();
    Enter().Enter();
    Enter().Enter().Enter().Enter();
    Enter();
  }
  void Source(const std::string& name) { std::ofstream(tree_ + "/" + name) << name; }

  std::string tree_, mirror_;
};

// A full disk fails every later file too: the run ends at its first failure, says the cause
// once and how many files were left, and never says success. The older file stays.
TEST_F(FolderRunTest, AFullDiskEndsTheRunAndIsSaidOnce) {
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) Source(name);
  fs::create_directories(mirror_);
  std::ofstream(mirror_ + "/a.mp3") << "old";
  Mode("ok");  // ends with status 0 whatever the disk did, as the real one may
  PlaceFailsOnceConverted(platform::WriteProblem::kNoRoom);
  FolderKeys();
  ConvertFolder();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(Read(mirror_ + "/a.mp3"), "old");
  EXPECT_FALSE(fs::exists(mirror_ + "/b.mp3"));
  EXPECT_FALSE(Said("Convers\xE3o bem sucedida!"));
  const std::vector<std::string> lines = {
      "0 arquivos foram convertidos e salvos em \"" + out_ + "\".",
      "Erro na convers\xE3o de 1 arquivo.",
      "O disco de destino est\xE1 cheio.",
      "A convers\xE3o foi interrompida; 2 arquivos ficaram sem converter.",
  };
  for (const std::string& line : lines) EXPECT_EQ(Count("text:" + line), 1) << line;
}

// A hidden temporary of the converter's form that a killed run left is no file to convert; a
// name of another form is the user's.
TEST_F(FolderRunTest, ATemporaryLeftBehindIsNoSource) {
  for (const char* name : {"a.wav", ".a.zf-Ab12Cd.wav", ".a.zf-Ab12C.wav"}) Source(name);
  Mode("ok");
  FolderKeys();
  ConvertFolder();
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(Said("2"));  // "Convertendo 2 arquivos"
  EXPECT_TRUE(fs::exists(mirror_ + "/a.mp3"));
  EXPECT_TRUE(fs::exists(mirror_ + "/.a.zf-Ab12C.mp3"));
  EXPECT_FALSE(fs::exists(mirror_ + "/.a.zf-Ab12Cd.mp3"));
  EXPECT_TRUE(Said("Convers\xE3o bem sucedida!"));
  EXPECT_TRUE(Said("2 arquivos foram convertidos e salvos em \"" + out_ + "\"."));
  EXPECT_TRUE(fs::exists(tree_ + "/.a.zf-Ab12Cd.wav"));
}

// Where a folder run meets its output place. A fault of the whole place (the output folder gone
// or locked, no room even for a folder) ends the run with its cause, said once; the output
// folder is never made. A mirrored folder's own fault (a file in its way, a locked folder
// above it or the folder itself locked) fails that file only, and the run goes on.
TEST_F(FolderRunTest, TheOutputPlaceEndsTheRunAMirroredFolderOnlyItsFile) {
  const std::string gone = "O diret\xF3rio de destino n\xE3o existe mais.";
  const std::string full = "O disco de destino est\xE1 cheio.";
  const std::string locked = "Sem permiss\xE3o para gravar no diret\xF3rio de destino.";
  const std::string cannot_make =
      "text:Um erro inesperado est\xE1 impedindo a cria\xE7\xE3o do diret\xF3rio: ";
  using Arrange = std::function<std::unique_ptr<ReadOnlyFolder>()>;
  const auto lock = [](const std::string& folder) -> Arrange {
    return [folder] {
      fs::create_directories(folder);
      return std::make_unique<ReadOnlyFolder>(folder);
    };
  };
  const struct {
    const char* what;
    std::string y_source;  // y's file, below the tree
    Arrange arrange;
    size_t converted;    // of x, y and z
    std::string cause;   // said once; empty: no cause of the output place is said
    std::string unmade;  // the mirrored folder said not to be made, below the mirror
  } cases[] = {
      {"the output folder gone", "y/y.wav",
       [&] {
         fs::remove_all(out_);
         return nullptr;
       },
       0, gone, ""},
      {"the output folder locked", "y/y.wav", lock(out_), 0, locked, ""},
      {"no room for a folder", "y/y.wav",
       [&] {
         System().set_make_folder([](const std::string&) { return platform::FolderMade::kNoRoom; });
         return nullptr;
       },
       0, full, ""},
      {"a file in the way", "y/y.wav",
       [&] {
         fs::create_directories(mirror_);
         std::ofstream(mirror_ + "/y") << "the user's";
         return nullptr;
       },
       2, "", "/y"},
      {"a locked folder above", "y/fundo/y.wav", lock(mirror_ + "/y"), 2, "", "/y/fundo"},
      {"its own folder locked", "y/y.wav", lock(mirror_ + "/y"), 2, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tree_);
    fs::remove_all(out_);
    fs::create_directories(out_);
    for (const std::string& name : {std::string("x/x.wav"), c.y_source, std::string("z/z.wav")}) {
      fs::create_directories(fs::path(tree_ + "/" + name).parent_path());
      Source(name);
    }
    ClearTrace();
    Mode("ok");
    FolderKeys();
    {
      const std::unique_ptr<ReadOnlyFolder> read_only = c.arrange();
      if (read_only != nullptr && !read_only->works()) {
        GTEST_SKIP() << "a folder cannot be made read-only here";
      }
      ConvertFolder();
    }
    System().set_make_folder(nullptr);
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(Said("Convers\xE3o bem sucedida!"), false);
    EXPECT_TRUE(Said(std::to_string(c.converted) + " arquivos foram convertidos e salvos em \"" +
                     out_ + "\"."));
    EXPECT_EQ(Count("text:Erro na convers\xE3o de 1 arquivo."), 1);
    for (const std::string& cause : {gone, full, locked}) {
      EXPECT_EQ(Count("text:" + cause), cause == c.cause ? 1 : 0) << cause;
    }
    EXPECT_EQ(Said("A convers\xE3o foi interrompida; 2 arquivos ficaram sem converter."),
              !c.cause.empty());
    const Trace words = Words();
    const auto unmade_lines = std::count_if(
        words.begin(), words.end(), [&](const auto& e) { return e.rfind(cannot_make, 0) == 0; });
    EXPECT_EQ(unmade_lines, c.unmade.empty() ? 0 : 1);
    if (!c.unmade.empty()) {
      EXPECT_EQ(Count(cannot_make + mirror_ + c.unmade), 1);
    }
    if (c.cause == gone) {
      EXPECT_FALSE(fs::exists(out_));  // never made again
    } else if (c.cause.empty()) {
      EXPECT_EQ(Read(mirror_ + "/x/x.mp3"), "converted");
      EXPECT_EQ(Read(mirror_ + "/z/z.mp3"), "converted");
    } else {
      EXPECT_TRUE(fs::is_empty(out_));
    }
  }
}

// The window closed while the converter writes ends the program: the converter is stopped,
// then its temporary file removed; the older file is untouched, even by a capture. The program
// ends once per test, so each job has a test of its own.
class EveryJobClosedTest : public EveryJobTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(EveryJobClosedTest, ClosingTheWindowLeavesTheOlderFileAsItWas) {
  const JobCase job = Jobs().at(GetParam());
  const std::string output = OlderOutput(job);
  Mode("wait");
  job.keys();
  EXPECT_THROW(
      DoActingWhenReady(job.run, [&] { ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0); }),
      platform::HaltRequested);
  EXPECT_EQ(Read(tools_ + "/signal"), "term\n");
  EXPECT_EQ(Read(output), "old");
  EXPECT_EQ(OutputNames(), job.names);
}

INSTANTIATE_TEST_SUITE_P(Jobs, EveryJobClosedTest, ::testing::Range<size_t>(0, 4),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(1, "CSRF"[info.param]);
                         });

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
