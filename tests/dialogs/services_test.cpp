// The editor's services: dial tones on the fake sound device, the battery from a power supply
// folder written by the test, and opening a word with real programs (small scripts that write
// down the arguments they were given).
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <thread>

#include "platform/launch.h"
#include "platform/power.h"
#include "speech/dialogs/kxedserv.h"
#include "tests/dialogs/dialog_fixture.h"
#include "wave/kxwav.h"

namespace zf_test {
namespace {

class ServicesTest : public DialogFixture {
 protected:
  ServicesTest() {
    // A "browser" and a "viewer" that write their arguments, one a line, beside themselves
    // (whole: written aside, then renamed).
    for (const char* name : {"browser", "viewer", "bin/xdg-open"}) {
      const std::string script = programs.Write(
          name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
      chmod(script.c_str(), 0755);
    }
    // Every program is started through setsid, which here first notes its arguments: once the
    // service has returned, what it started is known.
    const std::string setsid = platform::FindProgram("setsid");
    const std::string noting = programs.Write(
        "bin/setsid", "#!/bin/sh\necho \"$*\" >> \"$0.log\"\nexec '" + setsid + "' \"$@\"\n");
    chmod(noting.c_str(), 0755);
    more_settings_ = "[QUILAR]\nPROG.HTM=" + (programs / "browser") +
                     "\nPROG.TXT=" + (programs / "viewer") +
                     "\nPROG.DOC=" + (programs / "missing-program") + "\n";
    // The desktop's opener is the test's own.
    env.Set("PATH", (programs / "bin") + ":" + std::getenv("PATH"));
  }
  void TearDown() override {
    platform::SetPowerSupplyFolder("");
    std::filesystem::current_path(saved_folder_);
    DialogFixture::TearDown();
  }

  // What the program received, once it has written it (it runs on its own, however slowly).
  std::string ArgumentsOf(const std::string& program) {
    const std::string file = programs / (program + ".args");
    const std::string all = zftest::ReadWhenWritten(file);
    std::filesystem::remove(file);
    return all;
  }
  bool Started(const std::string& program) {
    return std::filesystem::exists(programs / (program + ".args"));
  }
  // What was started so far, one program's arguments a line.
  std::string Launched() {
    std::ifstream in(programs / "bin/setsid.log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  zftest::TempFolder programs;
  zftest::TempFolder files;
  std::filesystem::path saved_folder_ = std::filesystem::current_path();
};

TEST_F(ServicesTest, DialTonesSoundEachKeyAndPauseAtCommas) {
  // Tone recordings of their own, each of one sample value, so the blocks tell them apart.
  const std::string keys = "0123456789#X";
  for (size_t i = 0; i < keys.size(); ++i) {
    WriteFile("t/dtmf_" + std::string(1, keys[i]) + ".wav",
              Wave(11025, 8, 1, std::vector<uint8_t>(50, static_cast<uint8_t>(10 + i))));
  }
  SynthLettersFolder = (dir_ / "t").string() + "/";
  auto heard = [&] {
    std::string out;
    for (const auto& block : audio.blocks()) {
      for (uint8_t b : block.bytes) {
        if (b >= 10 && b < 10 + keys.size() && (out.empty() || out.back() != keys[b - 10])) {
          out += keys[b - 10];
        }
      }
    }
    return out;
  };
  WaveQuickMode = 1;
  const uint64_t slept = clock.total_slept();
  PlayDialTones("12,#*a9");
  EXPECT_EQ(heard(), "12#X9");
  EXPECT_EQ(clock.total_slept() - slept, 5 * 100 + 1000u);
  EXPECT_EQ(WaveQuickMode, 1);

  // A key during the first tone silences the rest, but every pause is still made; the key
  // stays queued.
  audio.ClearRecords();
  std::vector<uint32_t> pauses;
  clock.set_on_sleep([&](uint32_t ms) { pauses.push_back(ms); });
  audio.set_on_write([](const platform::FakeAudioSystem::BlockRecord&) {
    if (KeyQueueCount() == 0) PushKey('k');
  });
  PlayDialTones("555,555");
  audio.set_on_write(nullptr);
  clock.set_on_sleep(nullptr);
  EXPECT_EQ(heard(), "5");
  EXPECT_EQ(pauses, (std::vector<uint32_t>{100, 100, 100, 1000, 100, 100, 100}));
  ASSERT_EQ(KeyQueueCount(), 1);
  EXPECT_EQ(WaitForKey(), 'k');
}

TEST_F(ServicesTest, TheBatteryIsSpokenWhenItIsKnown) {
  struct Supply {
    std::string name;
    std::map<std::string, std::string> files;
  };
  const struct {
    const char* name;
    std::vector<Supply> supplies;
    Trace said;
  } cases[] = {
      {"no supply at all", {}, {"wave:_SEMBAT"}},
      {"a battery on mains",
       {{"BAT0", {{"type", "Battery"}, {"capacity", "57"}, {"status", "Charging"}}},
        {"AC", {{"type", "Mains"}, {"online", "1"}}}},
       {"text:57%"}},
      {"off mains",
       {{"BAT0", {{"type", "Battery"}, {"capacity", "8"}, {"status", "Discharging"}}},
        {"AC", {{"type", "Mains"}, {"online", "0"}}}},
       {"text:8%", "wave:_SEMENER"}},
      {"no mains supply: the battery's state tells",
       {{"BAT0", {{"type", "Battery"}, {"capacity", "90"}, {"status", "Discharging"}}}},
       {"text:90%", "wave:_SEMENER"}},
      {"a charge nobody knows is not spoken",
       {{"BAT0", {{"type", "Battery"}, {"status", "Unknown"}}},
        {"AC", {{"type", "Mains"}, {"online", "1"}}}},
       {}},
      {"a mouse's battery is no system battery",
       {{"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "70"}}},
        {"AC", {{"type", "Mains"}, {"online", "1"}}}},
       {"wave:_SEMBAT"}},
      {"an empty battery slot",
       {{"BAT1", {{"type", "Battery"}, {"present", "0"}}}},
       {"wave:_SEMBAT"}},
      {"two batteries by their energy",
       {{"BAT0",
         {{"type", "Battery"}, {"energy_now", "30"}, {"energy_full", "100"}, {"capacity", "30"}}},
        {"BAT1",
         {{"type", "Battery"}, {"energy_now", "50"}, {"energy_full", "50"}, {"capacity", "100"}}}},
       {"text:53%"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = files / ("power" + std::to_string(++n));
    std::filesystem::create_directories(root);
    for (const Supply& supply : c.supplies) {
      for (const auto& [file, value] : supply.files) {
        files.Write("power" + std::to_string(n) + "/" + supply.name + "/" + file, value + "\n");
      }
    }
    platform::SetPowerSupplyFolder(root);
    ClearTrace();
    SpeakBatteryStatus();
    EXPECT_EQ(Said(), c.said);
  }
}

TEST_F(ServicesTest, AWebAddressGoesWholeToTheBrowser) {
  // One argument, as typed: nothing in it is read by a shell.
  const std::string address = "https://example.com/a?b=1;c=$(touch x)&d='e' f";
  OpenUrlOrFile(address);
  EXPECT_EQ(ArgumentsOf("browser"), address + "\n");
  OpenUrlOrFile("www.example.com");
  EXPECT_EQ(ArgumentsOf("browser"), "www.example.com\n");
  // The prefix is compared with its case: this one goes by its extension, and is no file.
  OpenUrlOrFile("HTTP://example.org");
  EXPECT_EQ(Count("beep"), 1);
  EXPECT_FALSE(Started("browser"));
}

TEST_F(ServicesTest, AFileOpensWithTheProgramOfItsExtension) {
  const std::string notes = files.Write("notas.TXT", "texto");
  OpenUrlOrFile(notes);
  EXPECT_EQ(ArgumentsOf("viewer"), notes + "\n");
  // A name that could be read as an option is given as a path.
  std::filesystem::current_path(files.path());
  files.Write("-v.txt", "texto");
  OpenUrlOrFile("-v.txt");
  EXPECT_EQ(ArgumentsOf("viewer"), "./-v.txt\n");
  // Without a program in the settings, the desktop's opener.
  const std::string picture = files.Write("foto.png", "png");
  OpenUrlOrFile(picture);
  EXPECT_EQ(ArgumentsOf("bin/xdg-open"), picture + "\n");
  EXPECT_EQ(Count("beep"), 0);
}

TEST_F(ServicesTest, AnExecutableFileNamedByTheWordRunsOnItsOwn) {
  std::filesystem::current_path(files.path());
  // Whatever its extension; by a path from the current folder or from the root; a name that
  // begins with "-" is not read as an option by the script's interpreter.
  zftest::WriteRunRecorder(files, "run.txt");
  zftest::WriteRunRecorder(files, "-x");
  zftest::WriteRunRecorder(files, "sub/prog");
  const std::string absolute = zftest::WriteRunRecorder(files, "sub/abs");
  const struct {
    std::string word, ran;
  } cases[] = {
      {"run.txt", "./run.txt 0\n"},
      {"-x", "./-x 0\n"},
      {"sub/prog", "sub/prog 0\n"},
      {absolute, absolute + " 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    ClearTrace();
    OpenUrlOrFile(c.word);
    const std::string script = c.word[0] == '/' ? c.word : files / c.word;
    EXPECT_EQ(zftest::ReadWhenWritten(script + ".ran"), c.ran);
    EXPECT_EQ(Said(), Trace{});
  }
  EXPECT_FALSE(Started("viewer"));  // run, not opened as a text
}

TEST_F(ServicesTest, WordsThatNameNoExecutableFileRunNothingAndFailuresBeep) {
  std::filesystem::current_path(files.path());
  files.Write("setup.exe", "MZ");
  files.Write("carta.doc", "doc");
  std::filesystem::create_directories(files / "pasta");
  const char* refused[] = {
      "setup.exe",  // a program's name that is no executable file here, existing or not
      "FORMAT.COM",
      "ls",         // not looked for in PATH
      "pasta",      // a folder
      "nada.txt",   // no such file
      "carta.doc",  // its program cannot be started
      "www",        // not a web address
  };
  for (const char* word : refused) {
    SCOPED_TRACE(word);
    ClearTrace();
    OpenUrlOrFile(word);
    EXPECT_EQ(Said(), Trace{"beep"});
  }
  // Nothing was started at all, so nothing can still be on its way.
  EXPECT_EQ(Launched(), "");
  EXPECT_FALSE(Started("viewer"));
  EXPECT_FALSE(Started("bin/xdg-open"));
}

}  // namespace
}  // namespace zf_test
