/*
 * Checks the conversion between Windows-1252 and UTF-8 both ways, with bytes and characters that
 * have no counterpart on the other side.
 */
#include "platform/cp1252.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp1252, RoundTripsEveryByte) {
  std::string all;
  // Zero is left out; bytes Windows-1252 leaves undefined, such as 0x81, must come back too.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, ConvertsAccentsAndTheEuroSign) {
  // The literal is split because a hex escape would swallow the "d" of "dia" as a digit.
  EXPECT_EQ(Cp1252ToUtf8("multim\xED"
                         "dia \x80"),
            "multimídia €");
  EXPECT_EQ(Utf8ToCp1252("ação €"), "a\xE7\xE3o \x80");
}

TEST(Cp1252, UnmappableAndBrokenInput) {
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // a CJK character
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a\xC3");     // cut sequence kept as a byte
}

}  // namespace
}  // namespace platform
