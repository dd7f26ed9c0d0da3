#include "platform/file_mask.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FileMask, Table) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      // "*.*" and every mask made a prefix: dotted names and names without a dot.
      {"*.*", "a.mp3", true},
      {"*.*", "README", true},
      {"*.**", "README", true},
      {"abc*.*", "abc", true},
      {"abc*.*", "abcdef", true},
      {"abc*.*", "abc.d", true},
      {"abc*.*", "xabc", false},
      // A "." followed by more than stars must be there.
      {"*.mp3*", "a.mp3", true},
      {"*.mp3*", "a.mp3.part", true},
      {"*.mp3*", "amp3", false},
      {"*.mp3*", "a.wav", false},
      {"*.txt.*", "a.txt", true},
      {"*.txt.*", "a.txtb", false},
      // Letters without regard to case, in Windows-1252 too; "?" is one character.
      {"*.MP3*", "Song.mp3", true},
      {"\xC1*.*", "\xE1gua.mp3", true},  // Á matches á
      {"a?c*", "abc", true},
      {"a?c*", "ac", false},
      // The widening of the last star finds a match whenever there is one.
      {"*ab*ab*", "xxabyyab", true},
      {"*ab*ab*", "xxabyy", false},
      {"", "a", false},
      {"*", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesFileMask(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

}  // namespace
}  // namespace platform
