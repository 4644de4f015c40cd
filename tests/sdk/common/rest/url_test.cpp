/*
 * Checks that a value put into a URL path stays one segment, whatever separators it contains.
 */
#include "sdk/common/rest/url.h"

#include <gtest/gtest.h>

namespace sdk::common::rest {
namespace {

TEST(UrlTest, APathSegmentStaysOneSegment) {
  struct Case {
    const char* value;
    const char* escaped;
  };
  // A lone "." or ".." is escaped because URL handling would otherwise resolve it away. Percent
  // signs are escaped too, so "%2F" becomes "%252F" and cannot turn into a slash.
  const Case cases[] = {
      {"5f2c-ab_9.x~", "5f2c-ab_9.x~"},
      {"x#frag", "x%23frag"},
      {"../../settings/policy/default?", "..%2F..%2Fsettings%2Fpolicy%2Fdefault%3F"},
      {"..", "%2E%2E"},
      {".", "%2E"},
      {"a b%2F", "a%20b%252F"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(PathSegmentEscape(c.value), c.escaped);
  }
}

}  // namespace
}  // namespace sdk::common::rest
