/*
 * Compares Sprintf's result with literal texts, first for arguments that suit their verbs and then
 * for ones that do not, where the complaint becomes part of the returned text.
 */
#include "sdk/tarvenn/terminal/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace sdk::tarvenn::terminal {
namespace {

TEST(SprintfTest, FormatsTheCommonVerbs) {
  EXPECT_EQ(Sprintf("%s=%d (%v, %v, %v)", "a", -3, true, 1.5, "t"), "a=-3 (true, 1.5, t)");
  EXPECT_EQ(Sprintf("[%5s|%-5s|%05d|%x|%X|%o]", "ab", "cd", 42, 255, 255, 8),
            "[   ab|cd   |00042|ff|FF|10]");
  // For %c, 0x4E2D is a code point and comes out as its three UTF-8 bytes, while -1 is none and
  // gives the replacement character U+FFFD.
  EXPECT_EQ(Sprintf("%.2f %e %.3s %c%c", 3.14159, 1500.0, "abcdef", 0x4E2D, -1),
            "3.14 1.500000e+03 abc \xe4\xb8\xad\xef\xbf\xbd");
  EXPECT_EQ(Sprintf("%d %v", std::numeric_limits<std::uint64_t>::max(), std::int8_t{-5}),
            "18446744073709551615 -5");
  EXPECT_EQ(Sprintf("%v %v %v %v", 100000.0, 1000000.0, 0.0001, 0.00001),
            "100000 1e+06 0.0001 1e-05");
  EXPECT_EQ(Sprintf("%x", -255), "-ff");
  EXPECT_EQ(Sprintf("100%%"), "100%");
  EXPECT_EQ(Sprintf("%v", sdk::common::Error("boom")), "boom");
}

TEST(SprintfTest, WritesMismatchesIntoTheText) {
  EXPECT_EQ(Sprintf("%d and %s", 1), "1 and %!s(MISSING)");
  EXPECT_EQ(Sprintf("%d", "x"), "%!d(string=x)");
  EXPECT_EQ(Sprintf("100%"), "100%!(NOVERB)");
  EXPECT_EQ(Sprintf("a", 1, "b"), "a%!(EXTRA int=1, string=b)");
}

}  // namespace
}  // namespace sdk::tarvenn::terminal
