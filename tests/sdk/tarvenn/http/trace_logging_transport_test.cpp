/*
 * Checks the text that a tracing transport writes about HTTPS exchanges, by sending requests from
 * a real client to servers on the loopback address. The client's transport wraps a CurlTransport,
 * and the trace goes to the process-wide logger, which SetUp() points at a CapturingPrinter. That
 * printer appends to a string it shares with the fixture. Trace() returns this string with its
 * clock readings replaced, so whole dumps can be compared literally.
 */
#include "sdk/tarvenn/http/trace_logging_transport.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "sdk/common/rest/client.h"
#include "sdk/common/rest/curl_transport.h"
#include "sdk/i18n/i18n.h"
#include "sdk/i18n/translator.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/trace/logger.h"
#include "support/loopback_https_server.h"
#include "support/raw_https_server.h"

namespace sdk::tarvenn::http {
namespace {

using common::rest::Client;
using common::rest::CurlOptions;
using common::rest::CurlTransport;
using test_support::LoopbackHttpsServer;

// Keeps every trace message.
class CapturingPrinter : public trace::Printer {
 public:
  // The string is shared because the logger owns the printer, while the fixture goes on reading
  // what was printed.
  explicit CapturingPrinter(std::shared_ptr<std::string> out) : out_(std::move(out)) {}

 protected:
  void Emit(const std::string& message) override { *out_ += message; }

 private:
  std::shared_ptr<std::string> out_;
};

class TraceLoggingTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With colour on, escape sequences could end up in the trace and break the literal
    // comparisons, as well as the test that looks for stray escape characters.
    terminal::SetColorEnabled(false);
    trace::SetLogger(std::make_unique<CapturingPrinter>(trace_));
  }
  // The logger is global, so without this later tests would go on writing into this fixture's
  // string.
  void TearDown() override { trace::SetLogger(nullptr); }

  // The trace with its clock readings replaced by TIME and N.
  std::string Trace() const {
    std::string text = std::regex_replace(
        *trace_, std::regex(R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)\])"), "[TIME]");
    // Finds the elapsed time by its place after the closing bracket, not by its label, so it works
    // in any language: "[TIME] Elapsed: 12ms" becomes "[TIME] Elapsed: Nms". The label itself must
    // hold no digits.
    return std::regex_replace(text, std::regex(R"(\] (\D*)\d+ms\n)"), "] $1Nms\n");
  }

  std::shared_ptr<std::string> trace_ = std::make_shared<std::string>();
  Client client_{NewTraceLoggingTransport(std::make_shared<CurlTransport>(
                     CurlOptions{true, false, test_support::Certificates().caPem})),
                 {}};
  LoopbackHttpsServer server_;
};

TEST_F(TraceLoggingTransportTest, DumpsRequestAndResponseWithCredentialsMasked) {
  server_.Reply({200,
                 R"({"access_token":"abc","token_type":"bearer"})",
                 "application/json",
                 {{"X-Auth-Refresh", "secret"}}});
  common::rest::Reply reply = client_.Do(
      common::rest::PutRequest(server_.Url() + "/v1/thing?a=1")
          .Set("Authorization", "bearer eyJhbGciOi.secret")
          .Body(std::string(R"({"refresh_token":"r-secret","Password":"pw","name":"x"})")));
  // The message after << is evaluated only when the assertion fails, so the error is dereferenced
  // only when there is one.
  ASSERT_FALSE(reply.error) << reply.error->Message();
  // Masked header lines end in "\n" alone, the others in "\r\n". In the bodies the values of
  // refresh_token, Password and access_token are hidden, while name and token_type stay readable.
  // Accept and Content-Type appear although the test never set them.
  EXPECT_EQ(
      Trace(),
      "\nREQUEST: [TIME]\n"
      "PUT /v1/thing?a=1 HTTP/1.1\r\n"
      "Host: 127.0.0.1:" +
          std::to_string(server_.Port()) +
          "\r\n"
          "Accept: application/json\r\n"
          "Authorization: [PRIVATE DATA HIDDEN]\n"
          "Content-Type: application/json\r\n"
          "\r\n"
          R"({"refresh_token":"[PRIVATE DATA HIDDEN]","Password":"[PRIVATE DATA HIDDEN]","name":"x"})"
          "\n"
          "\nRESPONSE: [TIME] Elapsed: Nms\n"
          "HTTP/1.1 200 OK\r\n"
          "Connection: close\r\n"
          "Content-Type: application/json\r\n"
          "X-Auth-Refresh: [PRIVATE DATA HIDDEN]\n"
          "\r\n"
          R"({"access_token":"[PRIVATE DATA HIDDEN]","token_type":"bearer"})"
          "\n");
}

// The headings are translated; a full-width colon ends a Chinese or
// Japanese heading without a blank after it.
TEST_F(TraceLoggingTransportTest, TranslatedHeadingsKeepTheirLanguagesPunctuation) {
  struct Case {
    const char* locale;
    const char* request;
    const char* response;
  };
  const Case cases[] = {
      {"fr_FR", "\nREQUÊTE : [TIME]\n", "\nRÉPONSE : [TIME] Temps écoulé : Nms\n"},
      {"zh_Hans", "\n请求：[TIME]\n", "\n响应：[TIME] 耗时：Nms\n"},
      {"ja_JP", "\n要求：[TIME]\n", "\n応答：[TIME] 経過時間：Nms\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    sdk::i18n::SetT(sdk::i18n::Tfunc({c.locale}));
    // Empties the shared string in place, so the printer keeps writing to it and the starts_with()
    // check sees this case's request first.
    trace_->clear();
    server_.Reply(204, "", "");
    common::rest::Reply reply = client_.Do(common::rest::GetRequest(server_.Url() + "/x"));
    // Must come before the assertion: a failing ASSERT leaves the test at once, and the
    // translation would stay in force for later tests. The trace is already written by now.
    sdk::i18n::ResetT();
    ASSERT_FALSE(reply.error) << reply.error->Message();
    const std::string trace = Trace();
    // Only the request heading can be checked at the start; the response heading follows the
    // dumped request.
    EXPECT_TRUE(trace.starts_with(c.request)) << trace;
    EXPECT_NE(trace.find(c.response), std::string::npos) << trace;
  }
}

TEST_F(TraceLoggingTransportTest, GzipAnswersAreInflatedAndTheirEncodingHeadersLeave) {
  // gzip of {"note":"inflated by the client"}, mtime 0. The content type is
  // one the server never compresses itself, so the body goes out as is.
  const unsigned char kGzip[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xab,
                                 0x56, 0xca, 0xcb, 0x2f, 0x49, 0x55, 0xb2, 0x52, 0xca, 0xcc, 0x4b,
                                 0xcb, 0x49, 0x2c, 0x49, 0x4d, 0x51, 0x48, 0xaa, 0x54, 0x28, 0xc9,
                                 0x48, 0x55, 0x48, 0xce, 0xc9, 0x4c, 0xcd, 0x2b, 0x51, 0xaa, 0x05,
                                 0x00, 0x4e, 0x3b, 0x38, 0xc9, 0x21, 0x00, 0x00, 0x00};
  const std::string inflated = R"({"note":"inflated by the client"})";
  server_.Reply({200,
                 std::string(reinterpret_cast<const char*>(kGzip), sizeof kGzip),
                 "application/octet-stream",
                 {{"Content-Encoding", "gzip"}}});
  std::string body;
  common::rest::Reply reply = client_.Do(common::rest::GetRequest(server_.Url() + "/packed"),
                                         common::rest::Target::Bytes(body));
  ASSERT_FALSE(reply.error) << reply.error->Message();
  EXPECT_EQ(body, inflated);
  ASSERT_TRUE(reply.response.has_value());
  // Both headers describe the packed bytes, so they would be wrong for the inflated body that the
  // caller receives.
  EXPECT_FALSE(common::rest::HasHeader(reply.response->header, "Content-Encoding"));
  EXPECT_FALSE(common::rest::HasHeader(reply.response->header, "Content-Length"));
  const std::string trace = Trace();
  // The trace must show the readable text as well, not the packed bytes.
  EXPECT_TRUE(
      trace.ends_with("\nRESPONSE: [TIME] Elapsed: Nms\n"
                      "HTTP/1.1 200 OK\r\n"
                      "Connection: close\r\n"
                      "Content-Type: application/octet-stream\r\n"
                      "\r\n" +
                      inflated + "\n"))
      << trace;
}

TEST_F(TraceLoggingTransportTest, HidesMultipartBodies) {
  server_.Reply(204, "", "");
  common::rest::Reply reply = client_.Do(common::rest::PostRequest(server_.Url() + "/upload")
                                             .File("file", {"p.json", "{\"password\":1}", ""}));
  ASSERT_FALSE(reply.error) << reply.error->Message();
  std::string trace = Trace();
  // Keeps only the request part, so the checks below cannot be met or upset by the response.
  std::string head = trace.substr(0, trace.find("\nRESPONSE:"));
  EXPECT_TRUE(head.ends_with("\r\n\r\n\n[MULTIPART/FORM-DATA CONTENT HIDDEN]\n")) << head;
  // Not even the name of the uploaded file may appear.
  EXPECT_EQ(head.find("p.json"), std::string::npos);
}

TEST_F(TraceLoggingTransportTest, FailedExchangeShowsOnlyTheRequest) {
  std::string url =
      "https://127.0.0.1:" + std::to_string(test_support::ClosedLoopbackPort()) + "/x";
  // Nothing listens on this port, so the connection fails and there is no response to dump.
  common::rest::Reply reply = client_.Do(common::rest::GetRequest(url));
  ASSERT_TRUE(reply.error);
  EXPECT_EQ(Trace(),
            "\nREQUEST: [TIME]\nGET /x HTTP/1.1\r\nHost: " + url.substr(8, 15) +
                "\r\nAccept: application/json\r\nContent-Type: application/json\r\n\r\n\n");
}

// A trace is read on a terminal: what a server sends must not set its title
// or clear its screen.
TEST_F(TraceLoggingTransportTest, ShowsControlCharactersOfTheExchangeEscaped) {
  // Besides ESC sequences the body holds U+009B, the single-character form of "ESC [", written as
  // the UTF-8 bytes c2 9b.
  const std::string body = "{\"error\":\"\x1b[2J\xc2\x9b\"}";
  // Here the test writes the whole answer itself, so control characters can go into the status
  // line and a header. The handler refers to body, which is declared first and so outlives the
  // server.
  test_support::RawHttpsServer server(
      [&body](const std::string&, const test_support::RawSend& send) {
        send(
            "HTTP/1.1 400 Bad \x1b]0;title\x07\r\nX-Note: \x1b]0;owned\x07\r\n"
            "Content-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body);
        return test_support::AfterAnswer::kClose;
      });
  common::rest::Reply reply =
      client_.Do(common::rest::GetRequest(server.Url() + "/v1/x").Set("X-Mine", "tab\there"));
  std::string trace = Trace();
  EXPECT_EQ(trace.find('\x1b'), std::string::npos) << trace;
  EXPECT_EQ(trace.find('\x07'), std::string::npos);
  EXPECT_EQ(trace.find("\xc2\x9b"), std::string::npos);
  EXPECT_NE(trace.find("HTTP/1.1 400 Bad \\x1b]0;title\\x07\r\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("X-Note: \\x1b]0;owned\\x07\r\n"), std::string::npos);
  EXPECT_NE(trace.find("{\"error\":\"\\x1b[2J\\u009b\"}"), std::string::npos);
  EXPECT_NE(trace.find("X-Mine: tab\there\r\n"), std::string::npos);  // tabs stay
}

}  // namespace
}  // namespace sdk::tarvenn::http
