/*
 * Checks that building a request rejects header values with control characters, and that the error
 * names the header but not its value.
 */
#include "sdk/common/rest/request.h"

#include <gtest/gtest.h>

#include <string>

namespace sdk::common::rest {
namespace {

TEST(RequestTest, AHeaderValueWithALineBreakIsRefusedWithoutQuotingIt) {
  // The explicit length of 10 keeps the NUL byte; without it the string would end at "bearer a"
  // and be valid.
  const std::string values[] = {"bearer a\r\nX-Injected: 1", "bearer a\nb", "bearer \x1b[2J",
                                std::string("bearer a\0b", 10)};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    Result<HttpRequest> built =
        GetRequest("https://127.0.0.1/v1").Set("Authorization", value).Build();
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().Message(),
              "net/http: invalid header field value for \"Authorization\"");
  }
  // A tab is the control character that stays allowed.
  EXPECT_TRUE(GetRequest("https://127.0.0.1/v1").Set("X-Note", "a\tb ok").Build());
}

}  // namespace
}  // namespace sdk::common::rest
