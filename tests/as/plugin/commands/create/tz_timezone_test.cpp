/*
 * Checks the table that maps a UTC offset to its time zone labels, and the lookup by offset. The
 * tests pin totals, prefixes and even trailing blanks, so an edit of the table has to be matched
 * by the counts and label lists here.
 */
#include "as/plugin/commands/create/tz_timezone.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace as::plugin::commands::create {
namespace {

TEST(TimeZoneTableTest, HoldsEveryKeyAndLabelInOrder) {
  std::size_t labels = 0;
  std::string previousKey;
  for (const TimeZoneOffset& offset : TimeZoneTable()) {
    SCOPED_TRACE(offset.key);
    // A sign, two digits, a colon and two digits, as in "+05:30". Labels repeat the key, so those
    // of that offset have to start with "(GMT +05:30) ".
    ASSERT_EQ(offset.key.size(), 6u);
    EXPECT_FALSE(offset.labels.empty());
    for (std::string_view label : offset.labels) {
      EXPECT_TRUE(label.starts_with("(GMT " + std::string(offset.key) + ") ")) << label;
    }
    labels += offset.labels.size();
    previousKey = offset.key;
  }
  EXPECT_EQ(TimeZoneTable().size(), 39u);
  EXPECT_EQ(labels, 582u);
  EXPECT_EQ(TimeZoneTable().front().key, "-12:00");
  EXPECT_EQ(previousKey, "+14:00");
}

TEST(TimeZoneTableTest, TwentyOneLabelsKeepTheirTrailingBlank) {
  const std::set<std::string_view> expected = {
      "(GMT -04:00) America/Iqaluit ",
      "(GMT -04:00) America/Kentucky/Louisville ",
      "(GMT -04:00) America/Louisville ",
      "(GMT -04:00) America/Pangnirtung ",
      "(GMT -04:00) America/Port-au-Prince ",
      "(GMT -04:00) America/Puerto_Rico ",
      "(GMT -04:00) America/Santo_Domingo ",
      "(GMT -03:00) America/Araguaina ",
      "(GMT -03:00) America/Argentina/Buenos_Aires ",
      "(GMT -03:00) America/Argentina/Catamarca ",
      "(GMT -03:00) America/Argentina/ComodRivadavia ",
      "(GMT -03:00) America/Argentina/Cordoba ",
      "(GMT -03:00) America/Argentina/Jujuy ",
      "(GMT -03:00) America/Argentina/La_Rioja ",
      "(GMT -03:00) America/Argentina/Mendoza ",
      "(GMT -03:00) America/Argentina/Rio_Gallegos ",
      "(GMT -03:00) America/Argentina/Salta ",
      "(GMT -03:00) America/Argentina/San_Juan ",
      "(GMT -03:00) America/Argentina/San_Luis ",
      "(GMT -03:00) America/Argentina/Tucuman ",
      "(GMT -02:00) America/Noronha ",
  };
  std::set<std::string_view> found;
  for (const TimeZoneOffset& offset : TimeZoneTable()) {
    for (std::string_view label : offset.labels) {
      // Comparing whole sets finds a blank that was lost as well as one that was added. 7 labels
      // at -04:00, 13 at -03:00 and 1 at -02:00 make the 21.
      if (label.ends_with(' ')) found.insert(label);
      EXPECT_FALSE(label.ends_with("  ")) << label;
    }
  }
  EXPECT_EQ(found, expected);
}

TEST(TimeZoneTableTest, LooksUpLabelsByExactKey) {
  struct Case {
    std::string_view key;
    std::size_t count;
    std::string_view first;
  };
  // A key that does not match to the letter gives an empty list: "00:00" lacks the sign and
  // "+5:30" the leading zero, though +00:00 and +05:30 are in the table.
  const Case cases[] = {
      {"+05:30", 3, "(GMT +05:30) Asia/Calcutta"},
      {"+14:00", 2, "(GMT +14:00) Etc/GMT-14"},
      {"-02:30", 2, "(GMT -02:30) America/St_Johns"},
      {"+00:00", 38, "(GMT +00:00) Africa/Abidjan"},
      {"-04:00", 63, "(GMT -04:00) America/Anguilla"},
      {"-03:30", 0, ""},
      {"+00:30", 0, ""},
      {"00:00", 0, ""},
      {"+5:30", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto labels = TimeZonesAt(c.key);
    ASSERT_EQ(labels.size(), c.count);
    // front() on an empty list is undefined, so for absent keys the count is the whole check.
    if (c.count > 0) {
      EXPECT_EQ(labels.front(), c.first);
    }
  }
  EXPECT_EQ(TimeZonesAt("+05:30").back(), "(GMT +05:30) Asia/Kolkata");
}

}  // namespace
}  // namespace as::plugin::commands::create
