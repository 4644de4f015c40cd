/*
 * Feeds HTTP dumps and fragments to Sanitize and compares the whole result, so the tests pin down
 * what is masked and also what is left alone. Between them they cover headers, URL and form
 * parameters, JSON members, bytes that are not UTF-8, and text with nothing to mask.
 */
#include "sdk/tarvenn/trace/sanitize.h"

#include <gtest/gtest.h>

#include <string>

namespace sdk::tarvenn::trace {
namespace {

const std::string kHidden = "[PRIVATE DATA HIDDEN]";

TEST(SanitizeTest, MasksARequestDump) {
  // Header names match by case, so "authorization" stays, whereas the parameter "Password" is
  // masked despite its capital. In "grant_type=refresh_token" the word is a value, not a name
  // followed by "=", so it stays too. A masked header line ends in "\n" alone because the mask
  // also replaces its "\r".
  const std::string dump =
      "POST /oauth/token?grant_type=refresh_token&access_token=abc.def&x=1 HTTP/1.1\r\n"
      "Host: uaa.example.test\r\n"
      "Accept: application/json\r\n"
      "Authorization: bearer eyJhbGciOi.secret\r\n"
      "Proxy-Authorization: Basic Zm9vOmJhcg==\r\n"
      "authorization: lower case stays\r\n"
      "X-Auth-Token: t0k3n\r\n"
      "X-Authorization-Extra: e\r\n"
      "\r\n"
      "refresh_token=r3fr3sh&Password=hunter2&scope=";
  EXPECT_EQ(Sanitize(dump), "POST /oauth/token?grant_type=refresh_token&access_token=" + kHidden +
                                "&x=1 HTTP/1.1\r\n"
                                "Host: uaa.example.test\r\n"
                                "Accept: application/json\r\n"
                                "Authorization: " +
                                kHidden +
                                "\n"
                                "Proxy-Authorization: Basic Zm9vOmJhcg==\r\n"
                                "authorization: lower case stays\r\n"
                                "X-Auth-Token: " +
                                kHidden +
                                "\n"
                                "X-Authorization-Extra: " +
                                kHidden +
                                "\n"
                                "\r\n"
                                "refresh_token=" +
                                kHidden + "&Password=" + kHidden + "&scope=");
}

TEST(SanitizeTest, AParameterWithoutAFollowingAmpersandIsMaskedToTheEnd) {
  // A parameter value runs to the next "&". There is none here, so the mask swallows the protocol
  // version and the Host line as well.
  EXPECT_EQ(Sanitize("GET /v2/info?access_token=abc HTTP/1.1\r\nHost: h\r\n\r\n"),
            "GET /v2/info?access_token=" + kHidden);
  EXPECT_EQ(Sanitize("apikey=K&PASSCODE=123"), "apikey=" + kHidden + "&PASSCODE=" + kHidden);
}

TEST(SanitizeTest, MasksAResponseDump) {
  // Nested members are masked too, and the blank after the colon of "access_token" is lost. The
  // "apiKey" member, with a blank before its colon, comes out unchanged.
  const std::string dump =
      "HTTP/1.1 200 OK\r\n"
      "Content-Type: application/json\r\n"
      "\r\n"
      "{\"access_token\": \"a.b.c\",\"token_type\":\"bearer\",\"refresh_token\":\"r\","
      "\"expires_in\":599,\"user\":{\"PassWord\":\"x\",\"apiKey\" :\"k\"}}";
  EXPECT_EQ(Sanitize(dump),
            "HTTP/1.1 200 OK\r\n"
            "Content-Type: application/json\r\n"
            "\r\n"
            "{\"access_token\":\"" +
                kHidden + "\",\"token_type\":\"bearer\",\"refresh_token\":\"" + kHidden +
                "\",\"expires_in\":599,\"user\":{\"PassWord\":\"" + kHidden +
                "\",\"apiKey\" :\"k\"}}");
}

TEST(SanitizeTest, AJsonValueStretchesToTheLastQuoteBeforeTheNextComma) {
  // The value starts after the colon and ends at the last quote, so the line feed, "a" and "b" all
  // give way to one mask, while "\n}" after that quote remains.
  EXPECT_EQ(Sanitize("{\"token\":\n  \"a\" \"b\"\n}"), "{\"token\":\"" + kHidden + "\"\n}");
}

TEST(SanitizeTest, BytesThatAreNotUTF8AreMaskedToo) {
  // The literal is split because "c" and "d" are hex digits and would otherwise be read as part of
  // the \xfe escape.
  EXPECT_EQ(Sanitize("password=ab\xff\xfe"
                     "cd&next=1"),
            "password=" + kHidden + "&next=1");
}

TEST(SanitizeTest, TextWithoutCredentialsIsUnchanged) {
  const std::string text =
      "GET /v1/autoscaler/apps/guid/policy HTTP/1.1\r\nHost: h\r\nAccept: */*\r\n\r\n{\"a\":1}";
  EXPECT_EQ(Sanitize(text), text);
  EXPECT_EQ(Sanitize(""), "");
}

}  // namespace
}  // namespace sdk::tarvenn::trace
