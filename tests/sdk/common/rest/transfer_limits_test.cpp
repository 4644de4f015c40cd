// The HTTP client against servers that try to make it hang, fill the
// memory or follow them where it must not go.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sdk/common/rest/client.h"
#include "sdk/common/rest/curl_transport.h"
#include "support/certificates.h"
#include "support/loopback_https_server.h"
#include "support/raw_https_server.h"

namespace sdk::common::rest {
namespace {

using test_support::AfterAnswer;
using test_support::RawHttpsServer;
using test_support::RawSend;

// Sets the test CA on its own copy of the options, so one set of options can serve several
// clients.
Client clientWith(CurlOptions options) {
  options.extraCaPem = test_support::Certificates().caPem;
  return Client{std::make_shared<CurlTransport>(std::move(options)), {}};
}

// An answer head of 200 with `headers` (each ending in CR LF) and a body of
// `length` bytes.
std::string head200(const std::string& headers, std::size_t length) {
  // The length is what the head promises, not necessarily what follows: tests pass the compressed
  // size for gzip bodies and a larger number than they send for a broken-off body.
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + headers +
         "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

TEST(TransferLimitsTest, AnAnswerLargerThanTheLimitIsCutOffAfterDecompression) {
  CurlOptions options;
  // 1 << 20 is 1048576 bytes, which the error text gives as 1 MiB.
  options.maxResponseBytes = 1 << 20;
  Client client = clientWith(options);
  // Zeros compress so well that this body is far below the limit on the wire and passes it only
  // once unpacked. Counting received bytes or trusting Content-Length would miss it.
  const std::string zeros = test_support::GzipZeros(8 << 20);
  struct Case {
    const char* name;
    std::string headers;
    std::string body;
  };
  // The plain body is a single byte over the limit. In the last case both gzip layers have to be
  // undone before the size shows.
  const Case cases[] = {
      {"plain", "", std::string((1 << 20) + 1, ' ')},
      {"gzip", "Content-Encoding: gzip\r\n", zeros},
      {"gzip twice", "Content-Encoding: gzip, gzip\r\n", test_support::Gzip(zeros)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler refers to the loop's case, which is fine because the server is destroyed at the
    // end of each pass, before the case goes away.
    RawHttpsServer server([&c](const std::string&, const RawSend& send) {
      send(head200(c.headers, c.body.size()) + c.body);
      return AfterAnswer::kClose;
    });
    std::string sink;
    // Raw bytes are requested so that no JSON decoding takes part; the error can then come only
    // from the size.
    Reply reply = client.Do(GetRequest(server.Url() + "/big"), Target::Bytes(sink));
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->Message(),
              "Get " + server.Url() + "/big: the answer is larger than 1 MiB, the limit");
    EXPECT_EQ(reply.error->Kind(), ErrorKind::kNetwork);
  }
  // Just below the limit is fine.
  const std::string body(1 << 20, ' ');
  // This body has exactly 1048576 bytes, so a size equal to maxResponseBytes is still accepted and
  // one byte more is not.
  RawHttpsServer server([&body](const std::string&, const RawSend& send) {
    send(head200("", body.size()) + body);
    return AfterAnswer::kClose;
  });
  std::string sink;
  Reply reply = client.Do(GetRequest(server.Url()), Target::Bytes(sink));
  ASSERT_FALSE(reply.error) << reply.error->Message();
  EXPECT_EQ(sink.size(), body.size());
}

TEST(TransferLimitsTest, AnEndlessChunkedAnswerStopsAtTheLimit) {
  CurlOptions options;
  // 64 << 10 is 65536 bytes: sixteen of the chunks below fill it exactly, and the seventeenth goes
  // over.
  options.maxResponseBytes = 64 << 10;
  Client client = clientWith(options);
  RawHttpsServer server([](const std::string&, const RawSend& send) {
    // A chunked answer announces no total length, so the limit can only be enforced while data
    // arrives.
    send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
    // Chunk sizes are hexadecimal, so "1000" announces the 4096 bytes that 0x1000 produces. The
    // two numbers must change together.
    const std::string chunk = "1000\r\n" + std::string(0x1000, '[') + "\r\n";
    // No closing chunk of size zero is sent. The loop ends only when send reports failure, so a
    // client that kept reading would keep this test running.
    while (send(chunk)) {
    }
    return AfterAnswer::kClose;
  });
  Reply reply = client.Do(GetRequest(server.Url() + "/endless"));
  ASSERT_TRUE(reply.error);
  EXPECT_EQ(reply.error->Message(),
            "Get " + server.Url() + "/endless: the answer is larger than 64 KiB, the limit");
}

TEST(TransferLimitsTest, AServerThatStopsSendingIsGivenUp) {
  CurlOptions options;
  // The expected message repeats this value in milliseconds. Each case has to wait it out, so a
  // larger value slows the test directly.
  options.stallTimeout = std::chrono::milliseconds(1500);
  Client client = clientWith(options);
  struct Case {
    const char* name;
    std::string sent;  // before the server falls silent
  };
  // The second case promises 100 bytes and sends 50, so the transfer cannot count as complete and
  // the silence has to be noticed in the middle of the body.
  const Case cases[] = {
      {"no answer at all", ""},
      {"half a body", head200("", 100) + std::string(50, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawHttpsServer server([&c](const std::string&, const RawSend& send) {
      if (!c.sent.empty()) send(c.sent);
      // The connection must stay open: closing it would end the transfer for another reason than
      // the silence.
      return AfterAnswer::kHold;
    });
    Reply reply = client.Do(GetRequest(server.Url() + "/slow"));
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->Message(),
              "Get " + server.Url() + "/slow: no data received for 1500 ms");
  }
}

// A redirect from the server under test to `location`.
test_support::ScriptedReply redirectTo(int status, const std::string& location) {
  // Leaves body and content type empty; the Location header is all that a redirect test needs.
  return test_support::ScriptedReply{status, "", "", {{"Location", location}}};
}

TEST(TransferLimitsTest, RedirectsLeadOnlyToHttpAndHttps) {
  test_support::LoopbackHttpsServer server;
  // No FTP server is needed, since the refusal depends on the scheme of the location alone.
  server.Reply(redirectTo(302, "ftp://127.0.0.1:21/policy"));
  Reply reply = clientWith({}).Do(GetRequest(server.Url() + "/moved"));
  ASSERT_TRUE(reply.error);
  EXPECT_EQ(reply.error->Message(), "Get " + server.Url() +
                                        "/moved: redirect to a protocol other than http and "
                                        "https refused: ftp://127.0.0.1:21/policy");
  // Asking for ftp directly fails as well, but with libcurl's own text, because no redirect is
  // involved.
  Reply direct = clientWith({}).Do(GetRequest("ftp://127.0.0.1:21/policy"));
  ASSERT_TRUE(direct.error);
  EXPECT_EQ(direct.error->Message(), "Get ftp://127.0.0.1:21/policy: Unsupported protocol");
}

TEST(TransferLimitsTest, SameOriginRedirectsOnlyWhenAskedFor) {
  // Both servers are alive at once and so have different ports, which makes them different origins
  // although both are on the loopback interface.
  test_support::LoopbackHttpsServer other;
  other.Reply(200, R"({"where":"other"})");
  test_support::LoopbackHttpsServer server;
  // The first request is sent on to the location it names in X-To.
  server.Handle([](const test_support::RecordedRequest& request) {
    // Status 307 repeats the method and the body, so a followed redirect would carry the refresh
    // token along. Only this path redirects; any other path, such as /oauth/token2, gets the 200
    // answer and ends the chain.
    if (request.path == "/oauth/token") return redirectTo(307, request.Header("X-To"));
    return test_support::ScriptedReply{200, R"({"where":"same"})", "application/json", {}};
  });
  // Host and port match the server and only the scheme differs, so a check of the host and port
  // alone would let this location through.
  const std::string httpSameHost = "http://127.0.0.1:" + std::to_string(server.Port()) + "/x";
  CurlOptions sameOrigin;
  sameOrigin.sameOriginRedirects = true;
  struct Case {
    std::string location;
    bool sameOriginOnly;
    std::string refused;  // empty: followed
  };
  // Relative and absolute locations on the same server are followed. Another port or a step down
  // to http is refused when the option is set, and the last case shows that the default options do
  // follow to another server.
  const Case cases[] = {
      {"/oauth/token2", true, ""},
      {server.Url() + "/oauth/token2", true, ""},
      {other.Url() + "/oauth/token", true, other.Url() + "/oauth/token"},
      {httpSameHost, true, httpSameHost},  // from https down to http
      {other.Url() + "/oauth/token", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location + (c.sameOriginOnly ? ", same origin only" : ""));
    // Each case gets a new client, so no connection or option carries over from the case before.
    Reply reply = clientWith(c.sameOriginOnly ? sameOrigin : CurlOptions{})
                      .Do(PostRequest(server.Url() + "/oauth/token")
                              .Set("X-To", c.location)
                              .Field("refresh_token", "secret"));
    if (c.refused.empty()) {
      ASSERT_FALSE(reply.error) << reply.error->Message();
      EXPECT_EQ(reply.response->statusCode, 200);
    } else {
      ASSERT_TRUE(reply.error);
      EXPECT_EQ(reply.error->Message(),
                "Post " + server.Url() +
                    "/oauth/token: redirect to another origin refused: " + c.refused);
    }
  }
  // Only the redirect allowed to leave reached the other server.
  EXPECT_EQ(other.Requests().size(), 1u);
}

}  // namespace
}  // namespace sdk::common::rest
