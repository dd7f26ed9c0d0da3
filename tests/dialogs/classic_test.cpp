// The dialogs as the classic build has them: Ctrl+B is no ending key and Ctrl+F11 ends the
// editing, and the menu offers no screen review.
#include "speech/dialogs/kxedit.h"
#include "speech/dialogs/kxpopup.h"
#include "tests/dialogs/dialog_fixture.h"

namespace zf_test {
namespace {

using ClassicDialogsTest = DialogFixture;

TEST_F(ClassicDialogsTest, EditorKeys) {
  std::string text;
  Type("a").Ctrl('B').Type("b").Enter();
  EXPECT_EQ(EditLineSpoken(text, 1, 3, 20, 20, true), 13);
  EXPECT_EQ(text, "ab");
  Key(0x7A, platform::kModCtrl);  // Ctrl+F11
  EXPECT_EQ(EditLineSpoken(text, 1, 3, 20, 20, true), 104);
}

TEST_F(ClassicDialogsTest, TheMenuHasNoScreenReview) {
  Key(0x78, platform::kModCtrl | platform::kModAlt).Enter();
  OpenPopupMenu(1, 1, 20, 3, 1);
  AddPopupItem("", "Um");
  ClearTrace();
  EXPECT_EQ(RunPopupMenu(), 1);
  EXPECT_EQ(Said(), (Trace{"text:Um", "text:Um"}));  // announced again, no review's beeps
}

}  // namespace
}  // namespace zf_test
