/*
 * Decodes two kinds of error body and checks the text each one prints: three labelled lines for
 * CFError, the bare message for Error.
 */
#include "as/plugin/models/errors.h"

#include <gtest/gtest.h>

#include "sdk/common/json/decode.h"

namespace as::plugin::models {
namespace {

using sdk::common::json::DecodeFirst;

TEST(ErrorsTest, TextsOfTheTwoErrorBodies) {
  sdk::common::Result<CFError> cfError = DecodeFirst<CFError>(
      R"({"code": 10010, "description": "d", "error_code": "CF-X", "ignored": true})");
  ASSERT_TRUE(cfError) << cfError.error().Message();
  EXPECT_EQ(cfError->Error(), "Code: 10010\nErrorCode: CF-X\nDescription: d");
  EXPECT_EQ(CFError{}.Text(), "Code: 0\nErrorCode: \nDescription: ");

  sdk::common::Result<Error> error = DecodeFirst<Error>(R"({"Error": "policy not found"})");
  ASSERT_TRUE(error) << error.error().Message();
  EXPECT_EQ(error->Text(), "policy not found");
  // A body without the "Error" key still decodes, as value() succeeds here; it just yields an
  // empty text.
  EXPECT_EQ(DecodeFirst<Error>(R"({"message": "other"})").value().Text(), "");
}

}  // namespace
}  // namespace as::plugin::models
