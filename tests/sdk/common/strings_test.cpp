#include "sdk/common/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace sdk::common {
namespace {

TEST(StringsTest, TrimTakesOnlyTheGivenBytesAtBothEnds) {
  struct Case {
    std::string_view text;
    std::string_view characters;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {" \t\v\f\r\n a b \n", kAsciiSpace, "a b"},
      {"\v{}\f", kJsonSpace, "\v{}\f"},  // JSON knows no vertical tab or form feed
      {" \t de-DE \t", " \t", "de-DE"},
      {"   ", kAsciiSpace, ""},
      {"", kAsciiSpace, ""},
      {"x", kAsciiSpace, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Trim(c.text, c.characters), c.trimmed);
    EXPECT_EQ(IsBlank(c.text, c.characters), c.trimmed.empty());
  }
}

TEST(StringsTest, TrimUnicodeSpaceKeepsTheBytesInBetween) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"\xC2\xA0 answer\xE3\x80\x80", "answer"},         // no-break and ideographic space
      {"\xE2\x80\x8A\t\xE2\x80\xAFx y\xC2\x85", "x y"},  // hair, narrow no-break, next line
      {"\xE2\x80\x8B"
       "x",
       "\xE2\x80\x8B"
       "x"},                          // zero width space is no white space
      {" \xFF\xE3\x80\x80", "\xFF"},  // invalid bytes stay as typed
      {"\xC3\xA9", "\xC3\xA9"},       // é ends in no space byte
      {"\xE3\x80\x80\xC2\xA0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TrimUnicodeSpace(c.text), c.trimmed);
  }
}

TEST(StringsTest, LowerAsciiChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(LowerAscii("Zh_HANS.All.JSON \xC3\x89"), "zh_hans.all.json \xC3\x89");
  EXPECT_EQ(LowerAscii('Q'), 'q');
  EXPECT_EQ(LowerAscii('['), '[');
  EXPECT_TRUE(EqualIgnoringAsciiCase("CF-Community", "cf-community"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("CF-Community", "cf-communit"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("\xC3\x89", "\xC3\xA9"));  // É and é: not ASCII
}

}  // namespace
}  // namespace sdk::common
