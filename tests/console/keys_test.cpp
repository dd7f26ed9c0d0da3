/*
 * Checks how window key messages become bytes in the console's key queue and how programs read
 * them back. Tests post keys to the fake window system, and Pump, TakeAllKeys or a read then has
 * the window procedure handle them. An ordinary key queues one byte, an extended key a 0 followed
 * by a code, and the modifiers held are kept with it. The later tests read through WaitForKey,
 * ReadConsoleLine and std::cin, which share that queue, so its limit of 64 bytes bounds what can
 * be typed ahead.
 */
#include <string>
#include <vector>

#include "tests/support/fake_console.h"

namespace {

using platform::kModAlt;
using platform::kModCtrl;
using platform::kModShift;
using KeysTest = FakeConsoleTest;

// An empty `queued` means the key must leave nothing in the queue.
struct KeyCase {
  const char* name;
  uint8_t vk;
  uint8_t mods;
  uint8_t ch;  // the character the window system makes, 0 for none
  std::vector<uint8_t> queued;
};

TEST_F(KeysTest, ExtendedKeyTable) {
  // Function key codes run in sequence: F1 is 59, so F5 is 59 + 4 = 63; with Ctrl they start at
  // 94, so Ctrl+F5 is 98, and adding Alt changes nothing. Ctrl+Alt+0 follows 9, at 129. Alt alone
  // silences a letter but leaves the left and right arrows their plain codes. Ctrl turns
  // Backspace's 8 into 127 and Enter's 13 into 10.
  const KeyCase cases[] = {
      {"F1", 0x70, 0, 0, {0, 59}},
      {"F5", 0x74, 0, 0, {0, 63}},
      {"F12", 0x7B, 0, 0, {0, 70}},
      {"Ctrl+F5", 0x74, kModCtrl, 0, {0, 98}},
      {"Ctrl+F12", 0x7B, kModCtrl, 0, {0, 105}},
      {"Insert", platform::VK_INSERT, 0, 0, {0, 82}},
      {"Shift+Insert", platform::VK_INSERT, kModShift, 0, {0, 254}},
      {"Ctrl+Insert", platform::VK_INSERT, kModCtrl, 0, {0, 255}},
      {"Ctrl+Shift+Insert", platform::VK_INSERT, kModCtrl | kModShift, 0, {0, 255}},
      {"Delete", platform::VK_DELETE, 0, 0, {0, 83}},
      {"Ctrl+Delete", platform::VK_DELETE, kModCtrl, 0, {0, 83}},
      {"Home", platform::VK_HOME, 0, 0, {0, 71}},
      {"Ctrl+Home", platform::VK_HOME, kModCtrl, 0, {0, 119}},
      {"End", platform::VK_END, 0, 0, {0, 79}},
      {"Ctrl+End", platform::VK_END, kModCtrl, 0, {0, 117}},
      {"PgUp", platform::VK_PRIOR, 0, 0, {0, 73}},
      {"Ctrl+PgUp", platform::VK_PRIOR, kModCtrl, 0, {0, 132}},
      {"PgDn", platform::VK_NEXT, 0, 0, {0, 81}},
      {"Ctrl+PgDn", platform::VK_NEXT, kModCtrl, 0, {0, 118}},
      {"Up", platform::VK_UP, 0, 0, {0, 72}},
      {"Ctrl+Up", platform::VK_UP, kModCtrl, 0, {0, 113}},
      {"Down", platform::VK_DOWN, 0, 0, {0, 80}},
      {"Ctrl+Down", platform::VK_DOWN, kModCtrl, 0, {0, 114}},
      {"Left", platform::VK_LEFT, 0, 0, {0, 75}},
      {"Ctrl+Left", platform::VK_LEFT, kModCtrl, 0, {0, 115}},
      {"Right", platform::VK_RIGHT, 0, 0, {0, 77}},
      {"Ctrl+Right", platform::VK_RIGHT, kModCtrl, 0, {0, 116}},
      {"Alt+Left", platform::VK_LEFT, kModAlt, 0, {0, 75}},
      {"Alt+Right", platform::VK_RIGHT, kModAlt, 0, {0, 77}},
      {"Ctrl+Alt+A", 'A', kModCtrl | kModAlt, 0, {0, 30}},
      {"Ctrl+Alt+N", 'N', kModCtrl | kModAlt, 0, {0, 49}},
      {"Ctrl+Alt+Z", 'Z', kModCtrl | kModAlt, 0, {0, 44}},
      {"Ctrl+Alt+1", '1', kModCtrl | kModAlt, 0, {0, 120}},
      {"Ctrl+Alt+0", '0', kModCtrl | kModAlt, 0, {0, 129}},
      {"Ctrl+Alt+F9", 0x78, kModCtrl | kModAlt, 0, {0, 102}},
      {"Alt+A alone", 'A', kModAlt, 0, {}},
      {"F10 alone", 0x79, 0, 0, {}},
      {"a", 'A', 0, 'a', {'a'}},
      {"Ctrl+Backspace", platform::VK_BACK, kModCtrl, 8, {127}},
      {"Backspace", platform::VK_BACK, 0, 8, {8}},
      {"Ctrl+Enter", platform::VK_RETURN, kModCtrl, 13, {10}},
      {"Enter", platform::VK_RETURN, 0, 13, {13}},
      {"Esc", platform::VK_ESCAPE, 0, 27, {27}},
      {"accented", 'A', 0, 0xE1, {0xE1}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ws.PressKey(c.vk, c.mods, c.ch);
    const std::string keys = TakeAllKeys();
    // Compared as unsigned bytes, because char may be signed and 0xE1 would then print and compare
    // as a negative number.
    EXPECT_EQ(std::vector<uint8_t>(keys.begin(), keys.end()), c.queued);
  }
}

TEST_F(KeysTest, FullQueueDropsWhatDoesNotFitAndNeverSplitsAPair) {
  // One place is left of 64. The arrow needs two, so both its bytes are dropped; a lone 0 would
  // make the reader take the following b as an extended key's code.
  for (int i = 0; i < 63; ++i) PushKey('x');
  ws.PressKey(platform::VK_UP);  // 63 waiting: no room for a pair
  ws.PressKey('B', 0, 'b');      // but a character still fits
  ws.PressKey('C', 0, 'c');      // and then the queue is full
  Pump();
  EXPECT_EQ(KeyQueueCount(), 64);
  std::string keys = TakeAllKeys();
  EXPECT_EQ(keys, std::string(63, 'x') + "b");
}

TEST_F(KeysTest, EachQueuedKeyKeepsTheModifiersItWasTypedWith) {
  // Typed ahead, all before the first read: each key must still tell its own modifiers.
  ws.PressKey(platform::VK_RIGHT, kModShift);
  ws.PressKey(platform::VK_RIGHT);
  // Has no rows in the expected list: had it queued a pair, every later comparison would be out of
  // step.
  ws.PressKey(platform::VK_F1, kModAlt);  // a system key-down: queues nothing
  ws.PressKey(0x78, kModCtrl | kModAlt);  // Ctrl+Alt+F9
  ws.PressKey('A', kModShift, 'A');
  ws.PressKey(0x78, kModCtrl);  // Ctrl+F9 without Alt
  Pump();
  struct Expected {
    uint8_t byte;
    bool shift, ctrl, alt;
  };
  // An extended key takes two rows, as both its bytes must report the same modifiers. LastKeyHeld
  // answers for the byte WaitForKey returned last, not for the keyboard's present state.
  const Expected expected[] = {
      {0, true, false, false},   {77, true, false, false}, {0, false, false, false},
      {77, false, false, false}, {0, false, true, true},   {102, false, true, true},
      {'A', true, false, false}, {0, false, true, false},  {102, false, true, false}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(static_cast<int>(e.byte));
    EXPECT_EQ(WaitForKey(), e.byte);
    EXPECT_EQ(LastKeyHeld(platform::VK_SHIFT), e.shift);
    EXPECT_EQ(LastKeyHeld(platform::VK_CONTROL), e.ctrl);
    EXPECT_EQ(LastKeyHeld(platform::VK_MENU), e.alt);
  }
  // A key queued outside any message (the program's own PushKey) carries none.
  PushKey('k');
  EXPECT_EQ(WaitForKey(), 'k');
  EXPECT_FALSE(LastKeyHeld(platform::VK_SHIFT));
}

// A reader asleep waiting for window messages would not notice a key put straight into the queue;
// the posted message is what wakes it.
TEST_F(KeysTest, PushKeyPostsTheWakeUpMessage) {
  Pump();
  PushKey('k');
  bool woken = false;
  for (const auto& m : ws.posted()) woken |= m.message == kKeyWakeUpMessage;
  EXPECT_TRUE(woken);
}

TEST_F(KeysTest, WaitForKeyReturnsAtOnceWithoutTheCaretWhenAKeyWaits) {
  ws.TypeText("k");
  EXPECT_EQ(WaitForKey(), 'k');
  EXPECT_FALSE(ws.caret_visible());
}

TEST_F(KeysTest, WaitForKeyShowsTheCaretWhileItSleeps) {
  bool caret_seen = false;
  // The idle callback runs when no message is left, which is when WaitForKey sleeps. The caret has
  // to be noted here, as it is hidden again on return, and the typed z is what ends the wait.
  ws.set_on_idle([&] {
    caret_seen = ws.caret_visible() && ConsoleReading;
    ws.TypeText("z");
  });
  EXPECT_EQ(WaitForKey(), 'z');
  EXPECT_TRUE(caret_seen);
  EXPECT_FALSE(ws.caret_visible());
  EXPECT_FALSE(ConsoleReading);
}

TEST_F(KeysTest, ReadLineEchoesEditsAndEndsWithCrLf) {
  // The first backspace meets an empty line and does nothing; the second removes the x. The
  // literal is split after each \x08 because the letters a, b and c would be read as more hex
  // digits.
  ws.TypeText(
      "\x08"
      "abx\x08"
      "c\r");
  uint8_t buf[128];
  const uint16_t n = ReadConsoleLine(buf, sizeof(buf));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), "abc\r\n");
  EXPECT_EQ(ws.RowText(0), "abc");
  // Cursor rows count from 1 while RowText counts from 0, so this is the line below the echoed
  // text.
  EXPECT_EQ(GetCursorRow(), 2);
}

TEST_F(KeysTest, ReadLineKeepsAtMost126Characters) {
  const std::string typed = std::string(130, 'q') + "\r";
  size_t next = 0;
  // Typed all at once, the 131 keys would overflow the 64-byte queue and be lost there, before the
  // line's own limit was reached.
  ws.set_on_idle([&] {  // one key at a time, as a person types
    if (next < typed.size()) ws.TypeText(typed.substr(next++, 1));
  });
  uint8_t buf[128];
  const uint16_t n = ReadConsoleLine(buf, sizeof(buf));
  // 126 characters plus CR and LF fill the buffer exactly; the last four q's are neither stored
  // nor echoed, so the screen shows 80 + 46.
  ASSERT_EQ(n, 128);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 126), std::string(126, 'q'));
  EXPECT_EQ(buf[126], 13);
  EXPECT_EQ(buf[127], 10);
  EXPECT_EQ(ws.RowText(0), std::string(80, 'q'));
  EXPECT_EQ(ws.RowText(1), std::string(46, 'q'));
}

TEST_F(KeysTest, ReadLineTakesTheCodeOfAnExtendedKeyAsALetter) {
  ws.PressKey(platform::VK_UP);
  ws.TypeText("\r");
  uint8_t buf[16];
  const uint16_t n = ReadConsoleLine(buf, sizeof(buf));
  // The arrow queues 0 and 72; the 0 is left out of the line and 72 is the letter H.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), "H\r\n");
}

TEST_F(KeysTest, CtrlBreakEndsTheProgram) {
  ws.PressKey(platform::VK_CANCEL, kModCtrl);
  EXPECT_THROW(Pump(), platform::HaltRequested);
  // Here the window is gone once the program halts, whereas the classic build keeps it open with a
  // new title.
  EXPECT_FALSE(ws.window_exists());
}

TEST_F(KeysTest, StandardInputReadsConsoleLinesEndingInLineFeeds) {
  ws.TypeText("linha um\rlinha dois\r");
  std::string line;
  std::getline(std::cin, line);
  // A CR left in the stream would show up at the end of this string.
  EXPECT_EQ(line, "linha um");
  // The stream holds what a line feed ends, as C++ streams expect; the screen got CR LF.
  EXPECT_EQ(std::cin.get(), 'l');
  std::getline(std::cin, line);
  EXPECT_EQ(line, "inha dois");
  EXPECT_EQ(ws.RowText(1), "linha dois");
}

}  // namespace
