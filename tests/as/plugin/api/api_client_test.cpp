/*
 * Drives APIClient against loopback HTTPS servers and checks what goes over the wire, what ends up
 * in the host's configuration file and how failures are worded. The fixture's api_ plays the Cloud
 * Foundry API and uaa_ the token service; a test scripts their replies first, sends a request,
 * then reads back what the servers recorded. The central path is the token refresh: a 401 from the
 * API leads to a POST to uaa_, the new token is written to .cf/config.json, and the request is
 * sent once more.
 */
#include "as/plugin/api/api_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "as/plugin/api/api_test_fixture.h"
#include "as/plugin/api/rest_client.h"
#include "as/plugin/models/errors.h"
#include "support/certificates.h"

namespace as::plugin::api {
namespace {

using sdk::common::rest::Into;
using sdk::common::rest::PutRequest;
using sdk::common::rest::Reply;
using test_support::Certificates;
using test_support::LoopbackHttpsServer;

constexpr const char* kTip =
    "TIP: If you are behind a firewall and require an HTTP proxy, verify the https_proxy "
    "environment variable is correctly set. Else, check your network connection.";

class APIClientTest : public testing::ApiTestFixture {
 protected:
  // Sends a PUT with a JSON body to `path` of the API server.
  Reply Put(APIClient client, models::Error& serviceError) {
    // Into names the object an error body is decoded into, so a test can tell whether a failed
    // answer left a message there.
    return client.Do(PutRequest(api_.Url() + "/v1/thing").Body(std::string(R"({"enable":true})")),
                     {}, Into(serviceError));
  }
};

TEST_F(APIClientTest, WordsCertificateFailures) {
  struct Case {
    const test_support::Certificate* certificate;
    std::string reason;
  };
  // The reason is a suffix after the port. An expired certificate has none, so its message ends
  // with the port number.
  const Case cases[] = {
      {&Certificates().selfSigned, " - unknown authority"},
      {&Certificates().otherHost, " - not valid for the requested host"},
      {&Certificates().expired, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    LoopbackHttpsServer server(*c.certificate);
    server.Reply(200, "{}");
    Reply reply = Client().Do(sdk::common::rest::GetRequest(server.Url() + "/x"));
    ASSERT_TRUE(reply.error);
    EXPECT_FALSE(reply.response);
    EXPECT_EQ(reply.error->Message(), "Received invalid SSL certificate from 127.0.0.1:" +
                                          std::to_string(server.Port()) + c.reason);
    // The handshake fails before any HTTP is spoken, so no request, and with it no access token,
    // has left the client.
    EXPECT_TRUE(server.Requests().empty());
  }
}

TEST_F(APIClientTest, SelfSignedServerIsReachedWhenSSLIsDisabled) {
  LoopbackHttpsServer server(Certificates().selfSigned);
  server.Reply(200, R"({"error":""})");
  test_support::HostLogin login;
  login.sslDisabled = true;
  Login(login);
  // The shared client is cleared after the new login, so that one kept from before, with
  // certificate checks on, cannot serve this request.
  SetSharedRestClient(nullptr);
  Reply reply = getRestClient(*context_).Do(sdk::common::rest::GetRequest(server.Url()));
  EXPECT_FALSE(reply.error) << reply.error->Message();
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("Authorization"), login_.accessToken);
}

TEST_F(APIClientTest, FailedConnectionGetsTheTip) {
  // Nothing listens on this port, so the connection fails before TLS begins. That keeps this case
  // apart from the certificate failures, whose messages carry no tip.
  int port = test_support::ClosedLoopbackPort();
  std::string url = "https://127.0.0.1:" + std::to_string(port) + "/v2/apps";
  Reply reply = Client().Do(sdk::common::rest::GetRequest(url));
  ASSERT_TRUE(reply.error);
  EXPECT_EQ(reply.error->Message(), "Get " + url + ": Couldn't connect to server\n" + kTip);
}

TEST_F(APIClientTest, RefreshesOnceAndRetriesWithTheNewToken) {
  // Replies are given in the order they are scripted: the first PUT gets the 401 and the repeated
  // one the 204.
  api_.Reply(401, R"({"error":"token expired"})");
  api_.Reply(204, "");
  uaa_.Reply(200, R"({"access_token":"new-access","refresh_token":"new-refresh",)"
                  R"("token_type":"bearer","expires_in":599,"scope":"cloud_controller.read"})");
  // A key the plug-in does not know must survive the token write.
  auto cf = nlohmann::json::parse(CFFile());
  cf["SomeFutureKey"] = {{"kept", true}};
  dir_.WriteFile(".cf/config.json", cf.dump(2));

  models::Error serviceError;
  Reply reply = Put(Client(), serviceError);
  ASSERT_FALSE(reply.error) << reply.error->Message();
  EXPECT_EQ(reply.response->statusCode, 204);
  EXPECT_EQ(serviceError.Message, "");  // the 401 body left nothing behind

  auto requests = api_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Authorization"), login_.accessToken);
  EXPECT_EQ(requests[1].Header("Authorization"), "bearer new-access");
  EXPECT_EQ(requests[0].body, R"({"enable":true})");
  // The body has to go out in full a second time, so the first sending must not use it up.
  EXPECT_EQ(requests[1].body, requests[0].body);

  auto refresh = uaa_.Requests();
  ASSERT_EQ(refresh.size(), 1u);
  EXPECT_EQ(refresh[0].method, "POST");
  EXPECT_EQ(refresh[0].path, "/oauth/token");
  EXPECT_EQ(refresh[0].body,
            "grant_type=refresh_token&refresh_token=refresh-token&response_type=uaa&scope=");
  EXPECT_EQ(refresh[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(refresh[0].Header("Authorization"), "Basic Y2Y6");  // "cf:"
  EXPECT_FALSE(refresh[0].HasHeader("X-Auth-Token"));

  // The token is checked in the file and in the open context, as both must hold the new one. Its
  // stored form is the token type, a blank and the access token.
  auto written = nlohmann::json::parse(CFFile());
  EXPECT_EQ(written["AccessToken"], "bearer new-access");
  EXPECT_EQ(written["RefreshToken"], "new-refresh");
  EXPECT_EQ(written["SomeFutureKey"], (nlohmann::json{{"kept", true}}));
  EXPECT_EQ(context_->CF().UAAToken(), "bearer new-access");
}

TEST_F(APIClientTest, SecondUnauthorizedAnswerIsTheResult) {
  // The single scripted reply answers both PUTs, so the new token is refused as well. That second
  // 401 is no error of the exchange: it comes back as the response, its body is decoded into
  // serviceError, and no further refresh starts, which is what keeps the client from looping.
  api_.Reply(401, R"({"error":"still expired"})");
  uaa_.Reply(200, R"({"access_token":"new-access","token_type":"bearer"})");
  models::Error serviceError;
  Reply reply = Put(Client(), serviceError);
  EXPECT_FALSE(reply.error);
  EXPECT_EQ(reply.response->statusCode, 401);
  EXPECT_EQ(serviceError.Message, "still expired");
  EXPECT_EQ(api_.Requests().size(), 2u);
  EXPECT_EQ(uaa_.Requests().size(), 1u);
}

// Whatever the 401 answer's body holds, the refresh's message, which tells
// the user what to do, is the error.
TEST_F(APIClientTest, FailedRefreshIsWordedForTheUser) {
  uaa_.Reply(401, R"({"error":"invalid-token","error_description":"expired refresh token"})");
  for (const char* body : {"", R"({"error":"token expired"})"}) {
    SCOPED_TRACE(body);
    LoopbackHttpsServer service;
    service.Reply(401, body);
    models::Error serviceError;
    Reply reply = Client().Do(PutRequest(service.Url() + "/v1/thing").Body(std::string("{}")), {},
                              Into(serviceError));
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->Message(),
              "\nYour login state has expired. Use 'tn login' to relogin and try again.\n");
    EXPECT_EQ(serviceError.Message, "");
    EXPECT_EQ(reply.response->statusCode, 401);
    // Without a new token there is nothing to retry with, so the service sees the first request
    // alone.
    EXPECT_EQ(service.Requests().size(), 1u);
  }
  // A refused refresh must leave the stored token as it was.
  EXPECT_EQ(nlohmann::json::parse(CFFile())["AccessToken"], login_.accessToken);
}

TEST_F(APIClientTest, ATokenHoldingALineBreakIsNeverSentButRefreshed) {
  test_support::HostLogin login;
  // A line break ends a header, so sending this token as it is would add a header of its own,
  // X-Injected. The client refreshes before it sends anything, and the API therefore sees one
  // request with the new token, not the usual pair of a refused request and its retry.
  login.accessToken = "bearer abc\r\nX-Injected: yes";
  Login(login);
  api_.Reply(200, "{}");
  uaa_.Reply(200, R"({"access_token":"new-access","token_type":"bearer"})");
  models::Error serviceError;
  Reply reply = Put(Client(), serviceError);
  EXPECT_FALSE(reply.error);
  ASSERT_EQ(api_.Requests().size(), 1u);
  EXPECT_EQ(api_.Requests()[0].Header("Authorization"), "bearer new-access");
  EXPECT_FALSE(api_.Requests()[0].HasHeader("X-Injected"));
  EXPECT_EQ(uaa_.Requests().size(), 1u);
  auto written = nlohmann::json::parse(CFFile());
  EXPECT_EQ(written["AccessToken"], "bearer new-access");
  EXPECT_EQ(written["RefreshToken"], "refresh-token");  // none came back: kept

  // A refresh that fails leaves nothing sent.
  Login(login);
  // The login just above put the broken token back, since the first refresh had replaced it in the
  // file. This time the token service refuses.
  uaa_.Handle([](const test_support::RecordedRequest&) {
    return test_support::ScriptedReply{
        401, R"({"error":"invalid-token","error_description":"expired"})", "application/json", {}};
  });
  reply = Put(Client(), serviceError);
  ASSERT_TRUE(reply.error);
  EXPECT_EQ(reply.error->Message(),
            "\nYour login state has expired. Use 'tn login' to relogin and try again.\n");
  // This is still the one request from the first half; the second PUT never went out.
  EXPECT_EQ(api_.Requests().size(), 1u);
}

TEST_F(APIClientTest, UnreachableTokenServiceIsWordedForTheUser) {
  std::string uaaUrl = "https://127.0.0.1:" + std::to_string(test_support::ClosedLoopbackPort());
  auto cf = nlohmann::json::parse(CFFile());
  // The endpoint is changed in the file because Login fills in the address of uaa_ itself. Reopen
  // then makes the context read the edited file.
  cf["AuthorizationEndpoint"] = uaaUrl;
  dir_.WriteFile(".cf/config.json", cf.dump(2));
  Reopen();

  api_.Reply(401, "");
  models::Error serviceError;
  Reply reply = Put(Client(), serviceError);
  ASSERT_TRUE(reply.error);
  // The transport's own words are set inside the advice. Here the user is told to try again later,
  // whereas a refused refresh asks for a new login.
  EXPECT_EQ(reply.error->Message(),
            "\nAuthentication failed. Unable to refresh auth token: Post " + uaaUrl +
                "/oauth/token: Couldn't connect to server. Try again later.\n");
  EXPECT_EQ(api_.Requests().size(), 1u);
}

TEST_F(APIClientTest, ServerErrorsAreNotRetried) {
  api_.Reply(500, "boom");
  models::Error serviceError;
  Reply reply = Put(Client(), serviceError);
  ASSERT_TRUE(reply.error);
  // Unlike a 401, a 500 is an error of the exchange and says nothing about the token: it is worded
  // with the status and the raw body, and neither a retry nor a refresh follows.
  EXPECT_EQ(reply.error->Message(), "Error response from server. Status code: 500; message: boom");
  EXPECT_EQ(api_.Requests().size(), 1u);
  EXPECT_TRUE(uaa_.Requests().empty());
}

}  // namespace
}  // namespace as::plugin::api
