// The earlier build's diphone synthesizer: its folders come from the system folder's settings
// file, and the letters folder has the installed one as its default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fake/fake_system.h"
#include "platform/system.h"
#include "speech/kxtradut.h"
#include "tests/wave/wave_fixture.h"

namespace zf_test {
namespace {

using ClassicSynthesizerTest = WaveFixture;

TEST_F(ClassicSynthesizerTest, LettersFolderDefaultsToTheInstalledOne) {
  const char* stage = std::getenv("ZF_STAGE_DIR");
  ASSERT_NE(stage, nullptr);
  // The installed data lies beside the program: an installation of the test's own.
  platform::FakeSystem system;
  platform::System* const previous = platform::SetSystem(&system);
  system.set_program_path((dir_ / "bin/zentaflux").string());
  const std::filesystem::path letters = dir_ / "share/zentaflux/letras";
  std::filesystem::create_directories(letters);
  EXPECT_EQ(platform::InstalledDataFolder() + "/letras", letters.string());
  settings_home.Write("QUILAR.INI", "[TRADUTOR]\r\nDIRDIFONES=" + std::string(stage) +
                                        "/share/zentaflux/difones\r\n");
  DiphoneDatabaseName = "DIFONES2";
  EXPECT_EQ(OpenDiphoneSynthesizer(), 0);
  EXPECT_EQ(SynthLettersFolder, letters.string() + "/");
  CloseDiphoneSynthesizer();
  platform::SetSystem(previous);
}

}  // namespace
}  // namespace zf_test
