/*
 * Pins down the redirect limit of the curl transport at its edge: a chain of ten redirects
 * arrives, a chain of eleven ends in a network error. A countdown in the request path lets one
 * handler serve chains of any length, and the server's request count proves how far the transport
 * went.
 */
#include "sdk/common/rest/curl_transport.h"

#include <gtest/gtest.h>

#include <string>

#include "support/loopback_https_server.h"

namespace sdk::common::rest {
namespace {

using test_support::Certificates;
using test_support::LoopbackHttpsServer;
using test_support::RecordedRequest;
using test_support::ScriptedReply;

TEST(CurlTransportTest, FollowsAtMostTenRedirects) {
  // /hop/N redirects to /hop/N-1; /hop/0 answers.
  LoopbackHttpsServer server;
  // The number in the path is the count of redirects still to come: /hop/11 answers with Location
  // /hop/10, and so on down to /hop/0.
  server.Handle([](const RecordedRequest& request) {
    const int left = std::stoi(request.path.substr(std::string("/hop/").size()));
    if (left == 0) return ScriptedReply{200, "arrived", "text/plain", {}};
    return ScriptedReply{302, "", "", {{"Location", "/hop/" + std::to_string(left - 1)}}};
  });
  struct Case {
    int redirects;
    bool arrives;
  };
  // Both cases cost eleven requests. Ten redirects run from /hop/10 to /hop/0; with eleven, the
  // transport stops after /hop/1 has answered.
  for (const Case& c : {Case{10, true}, Case{11, false}}) {
    SCOPED_TRACE(c.redirects);
    // The server is shared by both cases, so earlier requests have to be subtracted.
    const std::size_t before = server.Requests().size();
    CurlTransport transport(CurlOptions{true, false, Certificates().caPem});
    Result<HttpResponse> response =
        transport.RoundTrip({"GET", server.Url() + "/hop/" + std::to_string(c.redirects), {}, ""});
    // The first request and one per followed redirect.
    EXPECT_EQ(server.Requests().size() - before,
              static_cast<std::size_t>(std::min(c.redirects, 10)) + 1);
    if (c.arrives) {
      ASSERT_TRUE(response.has_value()) << response.error().Message();
      EXPECT_EQ(response->statusCode, 200);
      EXPECT_EQ(response->body, "arrived");
    } else {
      ASSERT_FALSE(response.has_value());
      EXPECT_EQ(response.error().Kind(), ErrorKind::kNetwork);
      EXPECT_EQ(response.error().Failure(), NetworkFailure::kOther);
      // The error names the URL first asked for, not the hop where the transport gave up.
      EXPECT_TRUE(response.error().Message().starts_with("Get " + server.Url() + "/hop/11: "))
          << response.error().Message();
    }
  }
}

}  // namespace
}  // namespace sdk::common::rest
