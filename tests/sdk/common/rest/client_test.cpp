/*
 * Drives the REST client through the libcurl transport against HTTPS servers on the loopback
 * interface and checks both ends of each exchange. A test first scripts the server's answer, then
 * sends a built request, then compares what the server recorded and what the Reply carries.
 * Decoding targets wrapped in Into decide how an answer is judged: with a success target the body
 * must hold JSON, without one an empty body is accepted. A transport answer and an error can be
 * present together, so tests look at both. The last test changes the process environment and
 * therefore has to restore it.
 */
#include "sdk/common/rest/client.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "sdk/common/rest/curl_transport.h"
#include "support/loopback_https_server.h"

namespace sdk::common::rest {
namespace {

using test_support::Certificates;
using test_support::LoopbackHttpsServer;

// Decoding target for failed answers, with the JSON key "error" stored in Message. Self is a
// template parameter so that one field list can serve const and mutable objects.
struct ServiceError {
  std::string Message;
  static constexpr std::string_view kJsonName = "Error";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("error", self.Message);
  }
};

// Serves both as a decoding target and as a request body. The order of the fields calls is the
// order of the keys in the written body, and kJsonName shows up in decoding errors as "Item.name".
struct Item {
  std::string Name;
  std::int64_t Count = 0;
  static constexpr std::string_view kJsonName = "Item";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("name", self.Name);
    fields("count", self.Count);
  }
};

class ClientTest : public ::testing::Test {
 protected:
  // The two booleans are positional, so swapping them still compiles. The PEM text lets the client
  // accept the loopback server's certificate.
  Client client_{std::make_shared<CurlTransport>(CurlOptions{true, false, Certificates().caPem}),
                 {}};
  // GoogleTest builds a new fixture for each test, so the list of recorded requests starts empty
  // and indexes such as requests[0] are stable.
  LoopbackHttpsServer server_;
};

TEST_F(ClientTest, SendsJsonDefaultsUnlessTheRequestSetsItsOwn) {
  server_.Reply(200, "{}");
  Item item;
  Reply plain = client_.Do(GetRequest(server_.Url() + "/plain"), Into(item));
  ASSERT_FALSE(plain.error) << plain.error->Message();
  // The name is given in lower case on purpose: it must still replace the default Accept header,
  // not travel beside it.
  Reply own = client_.Do(GetRequest(server_.Url() + "/own").Set("accept", "text/plain"));
  ASSERT_FALSE(own.error) << own.error->Message();

  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Accept"), "application/json");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[1].headers.count("Accept"), 1u);
  EXPECT_EQ(requests[1].Header("Accept"), "text/plain");
}

TEST_F(ClientTest, MergesAndSortsTheQueryAndEscapesValues) {
  server_.Reply(204, "");
  // One parameter pair comes from the URL and the rest from Query. Sorting goes by key, so z from
  // the URL ends up last, and both values of b are kept with the URL's one first.
  Reply reply = client_.Do(GetRequest(server_.Url() + "/apps?z=1&b=first")
                               .Query("b", "second")
                               .Query("q", "name:my app")
                               .Query("a", "x&y=z"));
  ASSERT_FALSE(reply.error) << reply.error->Message();
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/apps");
  // Escaping keeps x&y=z a single value: & becomes %26 and = becomes %3D. A space is written as +,
  // the form encoding, not as %20.
  EXPECT_EQ(requests[0].query, "a=x%26y%3Dz&b=first&b=second&q=name%3Amy+app&z=1");
}

TEST_F(ClientTest, SendsBodiesOfEveryKind) {
  server_.Reply(204, "");
  // The keys are listed as b, a but the body is expected as a, b: a JSON tree is written in key
  // order, while a record keeps its field order.
  json::Value::Object tree{{"b", json::Value(1)}, {"a", json::Value(2.5)}};
  ASSERT_FALSE(client_.Do(PutRequest(server_.Url() + "/tree").Body(json::Value(tree))).error);
  ASSERT_FALSE(client_.Do(PutRequest(server_.Url() + "/record").JSONBody(Item{"<x>", 3})).error);
  // Form fields are sorted too, so "a b" precedes scope although it was added later. An empty
  // value still sends its key, as "scope=".
  ASSERT_FALSE(
      client_.Do(PostRequest(server_.Url() + "/form").Field("scope", "").Field("a b", "c&d"))
          .error);

  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].body, R"({"a":2.5,"b":1})");
  EXPECT_EQ(requests[1].body, R"({"name":"\u003cx\u003e","count":3})");
  EXPECT_EQ(requests[2].body, "a+b=c%26d&scope=");
  EXPECT_EQ(requests[2].Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(ClientTest, RefusesABodyThatIsNotJson) {
  // JSON has no notation for NaN, so encoding fails before anything is sent. That is why there is
  // no response and the server has recorded nothing.
  json::Value::Object tree{{"x", json::Value(std::nan(""))}};
  Reply reply = client_.Do(PutRequest(server_.Url()).Body(json::Value(tree)));
  ASSERT_TRUE(reply.error);
  EXPECT_EQ(reply.error->Message(), "Invalid JSON request: json: unsupported value: NaN");
  EXPECT_FALSE(reply.response);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(ClientTest, JudgesSuccessfulAnswers) {
  struct Case {
    int status;
    std::string body;
    std::string error;  // empty: none
    std::string name;   // what Item.Name holds afterwards
  };
  // Only the first JSON value counts on success, so trailing text is ignored. A blank body is an
  // error when a target waits for a value, even with status 204. A value of the wrong type leaves
  // the field empty.
  const Case cases[] = {
      {200, R"({"name":"a","count":2})", "", "a"},
      {200, R"({"name":"first"} trailing text {"name":"second"})", "", "first"},
      {200, "", "empty response body", ""},
      {200, " \n", "empty response body", ""},
      {204, "", "empty response body", ""},
      {200, R"({"name":5})", "json: cannot unmarshal number into field Item.name of type string",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // A server per case keeps the scripted answers apart.
    LoopbackHttpsServer server;
    server.Reply(c.status, c.body);
    Item item;
    Reply reply = client_.Do(GetRequest(server.Url()), Into(item));
    // The response must be there even when decoding failed, and the assertion guards the
    // dereference below.
    ASSERT_TRUE(reply.response);
    EXPECT_EQ(reply.response->statusCode, c.status);
    EXPECT_EQ(reply.error ? reply.error->Message() : "", c.error);
    EXPECT_EQ(item.Name, c.name);
  }
}

TEST_F(ClientTest, WithoutSuccessValueAnyTwoHundredIsFine) {
  server_.Reply(200, "");
  // No target is passed, so the empty body that is an error in JudgesSuccessfulAnswers is accepted
  // here.
  Reply reply = client_.Do(DeleteRequest(server_.Url() + "/x"));
  EXPECT_FALSE(reply.error);
  ASSERT_TRUE(reply.response);
  EXPECT_EQ(server_.Requests().at(0).method, "DELETE");
}

TEST_F(ClientTest, JudgesFailedAnswers) {
  struct Case {
    std::string body;
    std::string error;  // empty: decoded into the error value
    std::string message;
  };
  // A body that decodes fills the error value and leaves reply.error unset, so the 404 then shows
  // only in the status code. Any other body gives the generic message with the raw text. Unlike a
  // successful answer, two JSON values in a row do not decode, and Message stays empty instead of
  // holding "a".
  const Case cases[] = {
      {R"({"error":"no policy"})", "", "no policy"},
      {"", "Error response from server. Status code: 404; message: ", ""},
      {"<html>Not here</html>",
       "Error response from server. Status code: 404; message: <html>Not here</html>", ""},
      {R"({"error":"a"} {"error":"b"})",
       R"(Error response from server. Status code: 404; message: {"error":"a"} {"error":"b"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    LoopbackHttpsServer server;
    server.Reply(404, c.body, "");
    ServiceError serviceError;
    // The empty braces fill the place of the success target, which makes Into(serviceError) the
    // target for failures.
    Reply reply = client_.Do(GetRequest(server.Url()), {}, Into(serviceError));
    ASSERT_TRUE(reply.response);
    EXPECT_EQ(reply.response->statusCode, 404);
    EXPECT_EQ(reply.error ? reply.error->Message() : "", c.error);
    if (reply.error) {
      EXPECT_EQ(reply.error->Kind(), ErrorKind::kErrorResponse);
      EXPECT_EQ(reply.error->Body(), c.body);
    }
    EXPECT_EQ(serviceError.Message, c.message);
  }
}

TEST_F(ClientTest, SendsMultipartBodies) {
  server_.Reply(204, "");
  // Adding a file turns the request into multipart. The parts keep the order in which they were
  // added, unlike form fields, and the file's empty third value is sent as
  // application/octet-stream.
  Reply reply = client_.Do(PostRequest(server_.Url() + "/upload")
                               .File("file", rest::File{"policy.json", "{}", ""})
                               .Field("note", "hi"));
  ASSERT_FALSE(reply.error) << reply.error->Message();
  auto request = server_.Requests().at(0);
  // Only the prefix is compared because the boundary after it is not fixed by the test.
  EXPECT_TRUE(request.Header("Content-Type").starts_with("multipart/form-data; boundary="));
  ASSERT_EQ(request.parts.size(), 2u);
  EXPECT_EQ(request.parts[0].name, "file");
  EXPECT_EQ(request.parts[0].filename, "policy.json");
  EXPECT_EQ(request.parts[0].contentType, "application/octet-stream");
  EXPECT_EQ(request.parts[0].content, "{}");
  EXPECT_EQ(request.parts[1].name, "note");
  EXPECT_EQ(request.parts[1].content, "hi");
}

}  // namespace
}  // namespace sdk::common::rest

namespace sdk::common::rest {
namespace {

// SSL_CERT_FILE replaces the system's authorities, so a verifying client
// trusts a private platform's CA only when it is named there.
TEST(CurlTransportTest, TrustsTheAuthoritiesNamedBySslCertFile) {
  test_support::LoopbackHttpsServer server;
  server.Reply(200, "");
  const std::string caFile = ::testing::TempDir() + "/ssl-cert-file-ca.pem";
  {
    std::FILE* file = std::fopen(caFile.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(test_support::Certificates().caPem.c_str(), file);
    std::fclose(file);
  }
  // This client gets no extra CA, so its first request must fail. The same client is used again
  // after the variable is set, which requires the transport to consult SSL_CERT_FILE after
  // construction.
  Client client{std::make_shared<CurlTransport>(CurlOptions{}), {}};
  EXPECT_TRUE(client.Do(GetRequest(server.Url() + "/x")).error) << "system roots only";

  ::setenv("SSL_CERT_FILE", caFile.c_str(), 1);
  // The variable must be set while the request runs. It is removed before the result is checked,
  // so that a failure cannot leave it behind for later tests.
  Reply reply = client.Do(GetRequest(server.Url() + "/x"));
  ::unsetenv("SSL_CERT_FILE");
  EXPECT_FALSE(reply.error) << reply.error->Message();
  std::remove(caFile.c_str());
}

}  // namespace
}  // namespace sdk::common::rest
