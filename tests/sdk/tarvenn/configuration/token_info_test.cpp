/*
 * Checks how claims are read out of bearer tokens, first from single tokens and then through a
 * configuration that has one token in each of two files. The tests state claims as plain JSON;
 * token() encodes them with base64URL() and sets them between two fixed pieces, so only the middle
 * piece varies. A token that cannot be read gives empty claims, not an error.
 */
#include "sdk/tarvenn/configuration/token_info.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/tarvenn/configuration/config_dir_fixture.h"
#include "sdk/tarvenn/configuration/core_config.h"

namespace sdk::tarvenn::configuration {
namespace {

// Encodes without padding: three bytes give four digits, two left over give three and one gives
// two. For example "x" (0x78) becomes "eA": its top six bits are 30, and the other two, filled up
// with zeros, are 0.
std::string base64URL(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte of 0x80 or more would otherwise widen to a
    // negative number and set the bits of its neighbours.
    unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                 (unsigned char)bytes[i + 2];
    out += {kDigits[n >> 18], kDigits[(n >> 12) & 63], kDigits[(n >> 6) & 63], kDigits[n & 63]};
  }
  if (bytes.size() - i == 1) {
    unsigned n = (unsigned char)bytes[i] << 16;
    out += {kDigits[n >> 18], kDigits[(n >> 12) & 63]};
  } else if (bytes.size() - i == 2) {
    unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += {kDigits[n >> 18], kDigits[(n >> 12) & 63], kDigits[(n >> 6) & 63]};
  }
  return out;
}

std::string token(std::string_view claims) {
  return "bearer eyJhbGciOiJIUzI1NiJ9." + base64URL(claims) + ".c2lnbmF0dXJl";
}

TEST(TokenInfoTest, ReadsTheClaimsOfTheSecondPiece) {
  // "~~~" encodes to characters only the URL-safe alphabet has.
  UAATokenInfo uaa = NewUAATokenInfo(token(
      R"({"user_name":"ann~~~","EMAIL":"ann@example.com","user_id":"u-1","exp":1700000000,"iat":null})"));
  EXPECT_EQ(uaa.Username, "ann~~~");
  // The claim is spelled "EMAIL" in the token, so its letter case must not matter.
  EXPECT_EQ(uaa.Email, "ann@example.com");
  EXPECT_EQ(uaa.UserGUID, "u-1");
  EXPECT_EQ(uaa.Expiry.Seconds(), 1700000000);
  // A null claim reads as zero and does not spoil the others.
  EXPECT_EQ(uaa.IssueAt.Seconds(), 0);

  IAMTokenInfo iam = NewIAMTokenInfo(token(
      R"({"iam_id":"iam-user-1","sub":"svc","sub_type":"ServiceId","account":{"bss":"b","kav":"k","valid":true}})"));
  EXPECT_EQ(iam.IAMID, "iam-user-1");
  EXPECT_EQ(iam.Accounts.KAVAccountID, "k");
  EXPECT_TRUE(iam.Accounts.Valid);
  EXPECT_EQ(iam.SubjectType, "ServiceId");
}

TEST(TokenInfoTest, MalformedTokensGiveEmptyClaims) {
  const std::string cases[] = {
      "",
      "bearer only.one",
      "bearer a." + base64URL(R"({"user_name":"x"})"),           // two pieces
      "bearer a.@@@.c",                                          // not base64
      "bearer a." + base64URL(R"({"user_name":"x"})") + "==.c",  // padding
      token("not json"),
      token(R"(["user_name"])"),
      token(R"({"user_name":"x","exp":"tomorrow"})"),
      token(R"({"user_name":"x","exp":1.5})"),
      token(R"({"user_name":"x","exp":123456789012345678901234567890})"),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    UAATokenInfo info = NewUAATokenInfo(text);
    // The last three cases hold a good user_name beside an "exp" that is text, a fraction or too
    // large for 64 bits. One bad claim therefore discards them all.
    EXPECT_EQ(info.Username, "");
    EXPECT_EQ(info.Expiry.Seconds(), 0);
  }
}

TEST(TokenInfoTest, RepositoryReadsClaimsOfTheStoredTokens) {
  testing::TempDir dir;
  testing::WriteText(
      dir.Path("config.json"),
      "{\"IAMToken\": \"" + token(R"({"sub":"svc-1","sub_type":"ServiceId"})") + "\"}");
  testing::WriteText(dir.Path(".cf/config.json"), "{\"ConfigVersion\": 3, \"AccessToken\": \"" +
                                                      token(R"({"email":"cf@example.com"})") +
                                                      "\"}");
  // The .cf file comes first in the argument list, the file with the IAM token second.
  std::unique_ptr<ReadWriter> config =
      NewCoreConfigFromPath(dir.Path(".cf/config.json"), dir.Path("config.json"), nullptr);
  EXPECT_EQ(config->UserDisplayText(), "svc-1");  // no email claim: the subject
  EXPECT_TRUE(config->IsLoggedInWithServiceID());
  EXPECT_EQ(config->UserEmail(), "cf@example.com");  // the IAM token has none
}

}  // namespace
}  // namespace sdk::tarvenn::configuration
