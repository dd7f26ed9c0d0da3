// Braille six-key entry through the window procedure: chords typed on F D S J K L and the space
// bar, in both modes, and the mode switches.
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/console/extras_fixture.h"

namespace {

using platform::kModAlt;
using platform::kModCtrl;

// A letter's virtual-key code is its upper-case ASCII code, so 'F' names both; the space bar needs
// a mark of its own because blanks separate the tokens.
uint8_t KeyOf(char c) { return c == '_' ? uint8_t{platform::VK_SPACE} : static_cast<uint8_t>(c); }

class BrailleTest : public ConsoleExtrasTest {
 protected:
  // Plays a script of blank-separated tokens:
  //   FD     a chord: F then D pressed (each with its typed character), then released in order;
  //          "_" is the space bar
  //   +F -F  one key-down or key-up
  //   ^-F    a key-up with Ctrl held;  @-F  a key-up with Alt held (a system key-up)
  //   ^C     Ctrl+C typed;  ret  ENTER typed;  blur  the window loses and regains the focus
  void Play(const std::string& script) {
    // The special forms are told apart by length and prefix before the last branch, which takes
    // whatever is left as a chord; a misspelt token is therefore played as keys, not reported.
    std::istringstream in(script);
    std::string token;
    while (in >> token) {
      if (token == "ret") {
        ws.PressKey(platform::VK_RETURN, 0, 13);
      } else if (token == "^C") {
        ws.PressKey('C', kModCtrl, 3);
      } else if (token == "blur") {
        ws.SetFocus(false);
        ws.SetFocus(true);
      } else if (token.size() == 2 && token[0] == '+') {
        ws.KeyDown(KeyOf(token[1]));
      } else if (token.size() == 2 && token[0] == '-') {
        ws.KeyUp(KeyOf(token[1]));
      } else if (token.size() == 3 && token[0] == '^' && token[1] == '-') {
        ws.KeyUp(KeyOf(token[2]), kModCtrl);
      } else if (token.size() == 3 && token[0] == '@' && token[1] == '-') {
        ws.KeyUp(KeyOf(token[2]), kModAlt);
      } else {
        // Every key goes down before the first goes up, so the whole token forms one chord. Each
        // key also brings its typed character ('F' gives 'f'); the expected strings lack these, so
        // the window procedure must swallow them while a Braille mode is on.
        for (char c : token) {
          ws.KeyDown(KeyOf(c));
          ws.Char(c == '_' ? ' ' : static_cast<uint8_t>(c - 'A' + 'a'));
        }
        for (char c : token) ws.KeyUp(KeyOf(c));
      }
    }
  }
};

struct ChordCase {
  const char* name;
  uint8_t mode;
  const char* script;
  std::string expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChordCase; a failure then shows the row's name instead of the struct's bytes.
void PrintTo(const ChordCase& c, std::ostream* os) { *os << c.name; }

// F, D, S are dots 1, 2, 3 and J, K, L are dots 4, 5, 6. Mode 1 queues the sign characters
// themselves; mode 2 consumes them and changes what follows, so "JL SJKL F DJK" gives 1 and 0 in
// spite of the capital sign. A key-up with Ctrl or Alt takes only that key out of the chord: "+F
// +D ^-F -D" leaves dot 2, a comma. Literals such as "A\x01" "a" are split because \x01a would be
// read as a single hex escape.
const ChordCase kChordCases[] = {
    {"F_is_a", 1, "F", "a"},
    {"FD_is_b", 1, "FD", "b"},
    {"DF_is_b_whatever_the_order", 1, "+D +F -D -F", "b"},
    {"space_alone_is_blank", 1, "_", " "},
    {"a_with_space_is_ctrl_a", 1, "F_", "\x01"},
    {"dots_2_3_4_are_s", 1, "DSJ", "s"},
    {"all_six_dots", 1, "FDSJKL", "\xE9"},
    {"dots_3_4_are_i_acute", 1, "SJ", "\xED"},
    {"capital_sign_is_a_character", 1, "JL", "{"},
    {"number_sign_is_a_character", 1, "SJKL", "#"},
    {"dot_3_is_apostrophe", 1, "S", "'"},
    {"u_circumflex_stays", 1, "FKL", "\xFB"},
    {"chord_waits_for_its_last_key", 1, "+F +D -F", ""},
    {"chord_ends_with_its_last_key", 1, "+F +D -F -D", "b"},
    {"non_chord_letter_alone_is_blank", 1, "+A -A", " "},
    {"dots_1_2_4_6_with_space_give_nothing", 1, "FDJL_ F", "a"},
    {"repeated_key_downs_change_nothing", 1, "+F +F +D +D -D +F +F -F", "b"},
    {"ctrl_key_up_drops_a_held_key", 1, "+F ^-F D", ","},
    {"ctrl_key_up_leaves_other_held_keys", 1, "+F +D ^-F -D", ","},
    {"system_key_up_drops_a_held_key", 1, "+F @-F D", ","},
    {"focus_loss_drops_the_chord", 1, "+F +D blur F", "a"},
    {"number_sign_makes_digits", 2, "SJKL F FD", "12"},
    {"j_is_zero", 2, "SJKL DJK", "0"},
    {"tilde_ends_digits", 2, "SJKL F K F", "1~a"},
    {"space_chord_ends_digits", 2, "SJKL F _ F", "1 a"},
    {"capital_sign_for_one_letter", 2, "JL F F", "Aa"},
    {"number_sign_after_capital_sign", 2, "JL SJKL F DJK", "10"},
    {"two_capital_signs_lock", 2, "JL JL F FD F", "ABA"},
    {"lock_ends_with_space_chord", 2, "JL JL F _ F", "A a"},
    {"lock_ends_with_control_chord", 2, "JL JL F F_ F",
     "A\x01"
     "a"},
    {"lock_ends_with_ctrl_key_up", 2, "JL JL F ^C F",
     "A\x03"
     "a"},
    {"lock_ends_with_non_letter_key_up", 2, "JL JL F ret F", "A\ra"},
    {"dot_3_is_period", 2, "S", "."},
    {"u_circumflex_is_at", 2, "FKL", "@"},
    {"capitals_leave_accented_letters", 2, "JL FDSJKL", "\xE9"},
};

class BrailleChordTest : public BrailleTest, public ::testing::WithParamInterface<ChordCase> {};

TEST_P(BrailleChordTest, QueuesTheChordsCharacters) {
  const ChordCase& c = GetParam();
  SetBrailleMode(c.mode);
  Play(c.script);
  EXPECT_EQ(TakeAllKeys(), c.expected) << c.script;
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Chords, BrailleChordTest, ::testing::ValuesIn(kChordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrailleTest, ModeOffTypesLettersAndIgnoresChords) {
  ws.PressKey('F', 0, 'f');
  ws.PressKey(platform::VK_SPACE, 0, ' ');
  EXPECT_EQ(TakeAllKeys(), "f ");
}

TEST_F(BrailleTest, CtrlLetterIsNoChordKey) {
  SetBrailleMode(1);
  ws.PressKey('F', kModCtrl, 6);
  EXPECT_EQ(TakeAllKeys(), "\x06");
  // D alone is dot 2, a comma. Had Ctrl+F left F held, this chord would come out as b.
  Play("D");
  EXPECT_EQ(TakeAllKeys(), ",");
}

TEST_F(BrailleTest, FullQueueDropsTheChord) {
  SetBrailleMode(1);
  for (int i = 0; i < kConsoleKeyBufferSize; ++i) PushKey('x');
  Play("F");
  EXPECT_EQ(TakeAllKeys(), std::string(kConsoleKeyBufferSize, 'x'));
  // The refused chord is lost, not kept for later: once the queue has been emptied, only the new
  // chord's letter arrives.
  Play("FD");
  EXPECT_EQ(TakeAllKeys(), "b");
}

TEST_F(BrailleTest, TableHasEveryCharacterOnce) {
  std::vector<int> seen(256, 0);
  for (uint8_t c : BrailleTable) ++seen[c];
  // The bound is at most one, so this rules out two chords giving the same character; a character
  // that no chord gives passes.
  for (int c = 0; c < 256; ++c) EXPECT_LE(seen[c], 1) << c;
  EXPECT_EQ(BrailleTable[0], ' ');
  // Dot n adds 2^(n-1) to the index: dots 4 and 6 give 8 + 32 = 40, and dots 3 to 6 give 4 + 8 +
  // 16 + 32 = 60.
  EXPECT_EQ(BrailleTable[40], '{');  // dots 4 6
  EXPECT_EQ(BrailleTable[60], '#');  // dots 3 4 5 6
}

struct ModeCase {
  const char* name;
  uint8_t from;
  uint8_t key;  // VK_F11 or VK_F12 with Ctrl and Alt
  uint8_t mode_after;
  std::vector<int> tones;  // Hz, 200 ms each
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// F11 turns Braille on and then alternates between modes 1 and 2; F12 turns it off from either.
// The second tone tells which mode was entered, high for 1 and low for 2, and F12 with Braille
// already off makes no sound.
const ModeCase kModeCases[] = {
    {"off_to_plain", 0, platform::VK_F11, 1, {800, 1600}},
    {"plain_to_signs", 1, platform::VK_F11, 2, {800, 400}},
    {"signs_back_to_plain", 2, platform::VK_F11, 1, {800, 1600}},
    {"plain_off", 1, platform::VK_F12, 0, {100}},
    {"signs_off", 2, platform::VK_F12, 0, {100}},
    {"off_stays_silent", 0, platform::VK_F12, 0, {}},
};

// The pitch of the looping tone: its image holds about one second of square wave, so the
// number of rises from below to above the middle level is close to the frequency.
int ToneFrequency(const std::vector<uint8_t>& image) {
  constexpr size_t kHeader = 44;
  int rises = 0;
  // Starts one past the first sample because each step looks back one; samples are unsigned bytes
  // with 128 as the middle level.
  for (size_t i = kHeader + 1; i < image.size(); ++i) {
    if (image[i - 1] < 128 && image[i] > 128) ++rises;
  }
  return rises;
}

class BrailleModeTest : public BrailleTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(BrailleModeTest, CtrlAltFunctionKeysSwitchModesWithTones) {
  const ModeCase& c = GetParam();
  SetBrailleMode(c.from);
  std::vector<int> tones;
  // Each tone loops while the clock sleeps, so it has to be measured inside the sleep: by the time
  // the switch is done, the loop has stopped. The callback is installed after the starting mode is
  // set, which keeps that setup out of the list.
  clock.set_on_sleep([&](uint32_t ms) {
    EXPECT_EQ(ms, 200u);
    EXPECT_TRUE(audio.looping());
    tones.push_back(ToneFrequency(audio.looped_image()));
  });
  ws.PressKey(c.key, kModCtrl | kModAlt);
  EXPECT_EQ(TakeAllKeys(), "");
  // The callback refers to this test's locals, and the fixture's TearDown sets the mode again,
  // which can sleep; it must be gone by then.
  clock.set_on_sleep(nullptr);
  EXPECT_EQ(BrailleMode, c.mode_after);
  EXPECT_FALSE(audio.looping());
  ASSERT_EQ(tones.size(), c.tones.size());
  for (size_t i = 0; i < tones.size(); ++i) {
    // Allows 2% plus 2, since the image is only about a second long: 800 Hz may be off by 18, 100
    // Hz by 4.
    EXPECT_NEAR(tones[i], c.tones[i], c.tones[i] / 50 + 2) << "tone " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BrailleModeTest, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrailleTest, KeyPressedDuringTheOffToneLeavesNothingBehind) {
  SetBrailleMode(1);
  // The key goes down while the closing tone sounds and comes up after Braille is off. If it
  // stayed in the chord, D in the new session would give b, not a comma.
  clock.set_on_sleep([&](uint32_t) { ws.KeyDown('F'); });
  SetBrailleMode(0);
  clock.set_on_sleep(nullptr);
  ws.KeyUp('F');
  EXPECT_EQ(TakeAllKeys(), "");
  SetBrailleMode(1);
  Play("D");
  EXPECT_EQ(TakeAllKeys(), ",");
}

TEST_F(BrailleTest, ModeThreeMeansPlain) {
  SetBrailleMode(3);
  EXPECT_EQ(BrailleMode, 1);
}

TEST_F(BrailleTest, SwitchingOffForgetsChordAndSigns) {
  SetBrailleMode(2);
  Play("JL JL SJKL +F");
  // Besides showing that nothing was queued, this runs the waiting key messages, so the capital
  // lock, the number sign and the held F are all in place before the mode goes off.
  EXPECT_EQ(TakeAllKeys(), "");
  SetBrailleMode(0);
  SetBrailleMode(2);
  Play("F");
  // A surviving number sign would make this 1, and a surviving capital lock A.
  EXPECT_EQ(TakeAllKeys(), "a");
}

}  // namespace
