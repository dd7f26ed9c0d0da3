// The classic build's file chooser: its own search (F5 by prefix, Ctrl+F5 by any part, always a
// new text, always from the first entry, no match leaving the position after the last entry)
// and no magnifier.
#include <cstdlib>

#include "speech/dialogs/kxfilechooser.h"
#include "tests/dialogs/file_dialog_fixture.h"

namespace zf_test {
namespace {

using platform::VK_DOWN;
using platform::VK_END;

class ClassicFileChooserTest : public FileDialogFixture {
 protected:
  void SetUp() override {
    // The classic build reads its settings from QUILAR.INI in the system folder and names its
    // diphone database for each speed.
    const char* stage = std::getenv("ZF_STAGE_DIR");
    const std::string share = std::string(stage != nullptr ? stage : "") + "/share/zentaflux";
    settings_home.Write("QUILAR.INI", "[TRADUTOR]\nDIRLETRAS=" + share + "/letras\nDIRDIFONES=" +
                                          share + "/difones\n[SINTETIZADOR]\nDIFONES3=DIFONES2\n");
    FileDialogFixture::SetUp();
  }
  std::string Choose() {
    std::string result = "unset";
    SelectFileFromList(3, 5, 80, 14, "", 32, 0, result);
    EXPECT_TRUE(ScriptDone()) << "keys left over";
    return result;
  }
};

TEST_F(ClassicFileChooserTest, SearchesStartFromTheFirstEntryWithANewText) {
  for (const char* name : {"abc.mp3", "bca.mp3", "cab.mp3"}) MakeFile(name);
  EnterFilesFolder();
  // F5 by prefix, from the first entry whatever the position.
  Key(VK_END);
  Key(kVkF5);
  Type("b");
  Enter();
  Then([&] {
    EXPECT_EQ(Said(), (Trace{"text:abc.mp3", "text:cab.mp3", "wave:_BUSCAR", "char:b",
                             "wave:_ACHEI", "text:bca.mp3"}));
    ClearTrace();
  });
  // Ctrl+F5 asks again and finds any part: "ab" is first in abc.mp3.
  Key(kVkF5, platform::kModCtrl);
  Type("ab");
  Enter();
  Then([&] {
    EXPECT_EQ(Said(), (Trace{"wave:_BUSCAR", "char:a", "char:b", "wave:_ACHEI", "text:abc.mp3"}));
    ClearTrace();
  });
  // No match: the position after the last entry, where the step beeps; ENTER chooses nothing.
  Key(kVkF5);
  Type("z");
  Enter();
  Then([&] { EXPECT_EQ(Said(), (Trace{"wave:_BUSCAR", "char:z", "wave:_NAOACH", "beep"})); });
  Enter();
  EXPECT_EQ(Choose(), "");
}

TEST_F(ClassicFileChooserTest, TypingTheTextAndLeavingIt) {
  for (const char* name : {"abc.mp3", "bca.mp3"}) MakeFile(name);
  EnterFilesFolder();
  // Backspace on nothing beeps; a key without a meaning (an extended one too) beeps three
  // times; ESC leaves the search without a word and the position unchanged.
  Key(VK_DOWN);
  Key(kVkF5);
  Key(platform::VK_BACK, 0, 8);
  Key(platform::VK_LEFT);
  Type("a");
  Key(platform::VK_BACK, 0, 8);
  Esc();
  Then([&] {
    EXPECT_EQ(Said(), (Trace{"text:abc.mp3", "text:bca.mp3", "wave:_BUSCAR", "beep", "beep", "beep",
                             "beep", "char:a", "wave:_DEL", "char:a", "text:bca.mp3"}));
  });
  Enter();
  EXPECT_EQ(Choose(), "bca.mp3");
}

}  // namespace
}  // namespace zf_test
