// The earlier build's diphone synthesizer: its folders come from the system folder's settings
// file, and the letters folder has the installed one as its default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/system.h"
#include "speech/kxtradut.h"
#include "tests/speech/wave_fixture.h"

namespace zf_test {
namespace {

using ClassicSynthesizerTest = WaveFixture;

TEST_F(ClassicSynthesizerTest, LettersFolderDefaultsToTheInstalledOne) {
  const char* stage = std::getenv("ZF_STAGE_DIR");
  ASSERT_NE(stage, nullptr);
  // The installed data lies beside the program; make its letters folder for this run only.
  const std::filesystem::path letters =
      std::filesystem::path(platform::InstalledDataFolder()) / "letras";
  std::filesystem::path made;  // the outermost folder this test makes, removed at the end
  for (auto folder = letters; !std::filesystem::exists(folder); folder = folder.parent_path()) {
    made = folder;
  }
  std::error_code error;
  std::filesystem::create_directories(letters, error);
  settings_home.Write("QUILAR.INI", "[TRADUTOR]\r\nDIRDIFONES=" + std::string(stage) +
                                        "/share/zentaflux/difones\r\n");
  DiphoneDatabaseName = "DIFONES2";
  EXPECT_EQ(OpenDiphoneSynthesizer(), 0);
  EXPECT_EQ(SynthLettersFolder, letters.string() + "/");
  CloseDiphoneSynthesizer();
  if (!made.empty()) std::filesystem::remove_all(made, error);
}

}  // namespace
}  // namespace zf_test
