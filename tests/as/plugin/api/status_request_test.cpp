/*
 * Checks that a StatusRequest encodes as compact JSON holding just the enable member, for both
 * values of the flag.
 */
#include "as/plugin/api/status_request.h"

#include <gtest/gtest.h>

#include "sdk/common/json/encode.h"

namespace as::plugin::api {
namespace {

TEST(StatusRequestTest, IsACompactBody) {
  EXPECT_EQ(sdk::common::json::Encode(StatusRequest{true}), R"({"enable":true})");
  EXPECT_EQ(sdk::common::json::Encode(StatusRequest{false}), R"({"enable":false})");
}

}  // namespace
}  // namespace as::plugin::api
