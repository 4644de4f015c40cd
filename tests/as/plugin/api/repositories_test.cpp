/*
 * Runs the application and autoscaling repositories against loopback servers and checks the
 * request each call sends and how its answer is judged. AS_SERVER and the host's configuration
 * choose the server: the fixture points both at api_, and a test with a table of answers starts a
 * server for each case and redirects one of the two before it makes the repository. Failures are
 * compared by their full message text.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "as/plugin/api/api_test_fixture.h"
#include "as/plugin/api/apps_repository.h"
#include "as/plugin/api/autoscaling_repository.h"
#include "sdk/common/rest/client.h"
#include "support/history_oracle.h"

namespace as::plugin::api {
namespace {

using sdk::common::Status;
using std::chrono::milliseconds;
using std::chrono::seconds;
using TimePoint = AutoscalingRepository::TimePoint;

class RepositoriesTest : public testing::ApiTestFixture {
 protected:
  void SetUp() override {
    // The base has to run first: it unsets AS_SERVER and would undo the line below.
    ApiTestFixture::SetUp();
    setenv("AS_SERVER", api_.Url().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("AS_SERVER");
    ApiTestFixture::TearDown();
  }
};

TEST_F(RepositoriesTest, FindByNameEscapesTheNameAndTakesTheFirstApplication) {
  api_.Reply(200, R"({"total_results":2,"resources":[{"metadata":{"guid":"g1"}},)"
                  R"({"metadata":{"guid":"g2"}}]})");
  auto apps = NewAppsRepository(Client());
  auto app = apps->FindByName("my app:1");
  ASSERT_TRUE(app) << app.error().Message();
  ASSERT_TRUE(app->has_value());
  EXPECT_EQ((*app)->Metadata.Guid, "g1");
  auto request = api_.Requests().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, "/v2/spaces/space-guid/apps");
  // The filter "name:my app:1" is encoded as a whole, so both colons become %3A and the blank a
  // plus sign.
  EXPECT_EQ(request.query, "q=name%3Amy+app%3A1");
}

TEST_F(RepositoriesTest, FindByNameJudgesTheAnswer) {
  struct Case {
    int status;
    std::string body;
    std::string error;  // empty: no error and no application
  };
  const Case cases[] = {
      {200, R"({"total_results":3,"resources":[]})", ""},
      {404, R"({"code":10010,"description":"gone","error_code":"CF-X"})",
       "Code: 10010\nErrorCode: CF-X\nDescription: gone"},
      {404, R"({"description":"no code"})",
       R"(Error response from server. Status code: 404; message: {"description":"no code"})"},
      {200, R"({"total_results":1,"resources":[{"metadata":{"guid":""}}]})", ""},
      {404, R"({"code":1,"description":"\u001b]0;owned\u0007\u001b[2J","error_code":"CF-\u009b"})",
       "Code: 1\nErrorCode: CF-\\u009b\nDescription: \\x1b]0;owned\\x07\\x1b[2J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    test_support::LoopbackHttpsServer server;
    server.Reply(c.status, c.body);
    test_support::HostLogin login;
    login.cfApiEndpoint = server.Url();
    // The files are written directly, since Login would put the address of api_ in place of this
    // server's.
    WriteHostConfig(dir_.Path(), login);
    Reopen();
    auto app = NewAppsRepository(Client())->FindByName("a");
    if (c.error.empty()) {
      // The answer has two layers: the outer one fails on an error, the inner one is empty when no
      // application was found.
      ASSERT_TRUE(app) << app.error().Message();
      EXPECT_FALSE(app->has_value());
    } else {
      ASSERT_FALSE(app);
      EXPECT_EQ(app.error().Message(), c.error);
    }
  }
}

TEST_F(RepositoriesTest, GetPolicyJudgesTheAnswer) {
  struct Case {
    int status;
    std::string body;
    std::string error;  // empty: success
  };
  // A failure whose JSON holds an error text shows that text alone. An empty body, plain text or
  // an object without it is quoted after the status code. A 200 with no body fails too, as it
  // holds no policy to decode.
  const Case cases[] = {
      {200, R"({"instanceMinCount":1,"instanceMaxCount":5})", ""},
      {404, R"({"error":"policy not found"})", "policy not found"},
      {404, "", "Error response from server. Status code: 404; message: "},
      {404, "Not Found", "Error response from server. Status code: 404; message: Not Found"},
      {400, "{}", "Error response from server. Status code: 400; message: {}"},
      {200, "", "empty response body"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    test_support::LoopbackHttpsServer server;
    server.Reply(c.status, c.body);
    setenv("AS_SERVER", server.Url().c_str(), 1);
    auto policy = NewAutoscalingRepository(Client())->GetPolicy("app-guid");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].path, "/v1/autoscaler/apps/app-guid/policy");
    if (c.error.empty()) {
      ASSERT_TRUE(policy) << policy.error().Message();
      EXPECT_EQ(policy->InstanceMaxCount, 5);
    } else {
      ASSERT_FALSE(policy);
      EXPECT_EQ(policy.error().Message(), c.error);
    }
  }
}

TEST_F(RepositoriesTest, AnApplicationGuidIsOnePathSegment) {
  api_.Reply(200, "{}");
  auto repository = NewAutoscalingRepository(Client());
  for (const char* guid : {"x#frag", "../../../../settings/policy/default?", ".."}) {
    // A Status holds the error, so false means success here, while the Result of the reading calls
    // is true on success.
    ASSERT_FALSE(repository->Detach(guid));
  }
  std::vector<std::string> targets;
  for (const auto& request : api_.Requests()) targets.push_back(request.target);
  // Unescaped, "#" would cut the path short, "?" would start a query and "../" would climb to
  // another resource. The guid ".." holds no reserved character, yet its dots are written as %2E,
  // because a bare ".." segment can be folded away together with the one before it.
  EXPECT_EQ(targets,
            (std::vector<std::string>{
                "/v1/autoscaler/apps/x%23frag/policy",
                "/v1/autoscaler/apps/..%2F..%2F..%2F..%2Fsettings%2Fpolicy%2Fdefault%3F/policy",
                "/v1/autoscaler/apps/%2E%2E/policy"}));
}

TEST_F(RepositoriesTest, AServiceErrorIsShownWithItsControlCharactersEscaped) {
  api_.Reply(400, R"({"error":"bad\u001b]0;title\u0007policy\u001b[2J"})");
  Status failed = NewAutoscalingRepository(Client())->Detach("app-guid");
  ASSERT_TRUE(failed);
  // The JSON escapes decode to real control characters, 0x1B and 0x07, and it is these that the
  // message writes as \x1b and \x07. The text around them is kept.
  EXPECT_EQ(failed->Message(), "bad\\x1b]0;title\\x07policy\\x1b[2J");
}

TEST_F(RepositoriesTest, ChangesSendTheirMethodPathAndBody) {
  // This is not JSON, and the three changes succeed all the same: they go by the status and do not
  // need a readable body.
  api_.Reply(200, "whatever");
  auto repository = NewAutoscalingRepository(Client());
  // The members are given with "b" first but expected with "a" first, as an object is written in
  // key order.
  sdk::common::json::Value::Object policy{{"b", sdk::common::json::Value(1)},
                                          {"a", sdk::common::json::Value(2.5)}};
  EXPECT_FALSE(repository->Attach("g", sdk::common::json::Value(policy)));
  EXPECT_FALSE(repository->Detach("g"));
  EXPECT_FALSE(repository->UpdatePolicyStatus("g", false));
  auto requests = api_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method + " " + requests[0].path + " " + requests[0].body,
            R"(PUT /v1/autoscaler/apps/g/policy {"a":2.5,"b":1})");
  // The expected text ends in a blank because a DELETE has an empty body.
  EXPECT_EQ(requests[1].method + " " + requests[1].path + " " + requests[1].body,
            "DELETE /v1/autoscaler/apps/g/policy ");
  EXPECT_EQ(requests[2].method + " " + requests[2].path + " " + requests[2].body,
            R"(PUT /v1/autoscaler/apps/g/policy/status {"enable":false})");
  for (const auto& request : requests) {
    EXPECT_EQ(request.Header("Authorization"), login_.accessToken);
    // This holds for the DELETE as well, although it sends no body.
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
  }
}

TEST_F(RepositoriesTest, ReadHistorySendsWholeSecondsInMilliseconds) {
  api_.Reply(200, R"({"data":[],"timestamp":7})");
  auto repository = NewAutoscalingRepository(Client());
  // The start is 43200999 ms; the fraction of a second is dropped, which gives 43200000. The end,
  // 60 seconds later, becomes 43260000 in the same way.
  TimePoint noon = TimePoint(seconds(43200) + milliseconds(999));
  ASSERT_TRUE(repository->ReadHistory("g", noon, noon + seconds(60)));
  ASSERT_TRUE(repository->ReadHistory("g", std::nullopt, noon));
  ASSERT_TRUE(repository->ReadHistory("g", std::nullopt, std::nullopt));
  auto requests = api_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/v1/autoscaler/apps/g/scalinghistory");
  EXPECT_EQ(requests[0].query, "endTime=43260000&startTime=43200000");
  // A bound that is not given is left out of the query, and with neither bound the query is empty.
  EXPECT_EQ(requests[1].query, "endTime=43200000");
  EXPECT_EQ(requests[2].query, "");
  EXPECT_EQ(api_.Requests().size(), 3u);
}

// A page that reads its records the first time they are wanted.
struct Starts {
  // The page's Read passes its records through here one at a time. The test compares how many
  // arrived.
  void Add(const models::HistoryRecord& record) { starts.push_back(record.StartTime); }
  std::vector<std::int64_t> starts;
};

// ReadHistory keeps the answer as text instead of decoding it into a list;
// the request, the judgement of every answer and the records it reads are
// those of the plain decoding into held records.
TEST_F(RepositoriesTest, ReadHistoryReadsTheAnswerAsThePlainDecodingDoes) {
  struct Case {
    int status;
    std::string body;
    std::size_t records;
  };
  // The record count is compared only after a reading that succeeds, so the zeros of failing rows
  // are never looked at. The second row fails at its second record, after a good first one, and
  // must still be judged as a whole.
  const Case cases[] = {
      {200, R"({"data":[{"startTime":1},{"startTime":2}],"timestamp":7})", 2},
      {200, R"({"data":[{"startTime":1},{"startTime":"2"}]})", 0},
      {200, R"({"data":[{"startTime":1},)", 0},
      {200, "{\"data\":[],\"x\":\"\x1b[2J\"", 0},  // a decoding error that quotes the answer
      {200, " ", 0},
      {404, R"({"error":"app not found"})", 0},
      {500, "oops", 0},
  };
  const TimePoint noon = TimePoint(seconds(43200));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    test_support::LoopbackHttpsServer server;
    server.Reply(c.status, c.body);
    setenv("AS_SERVER", server.Url().c_str(), 1);
    // The plain decoding is the yardstick. It runs first, so request 0 is its own and request 1 is
    // that of ReadHistory.
    const auto held = test_support::GetHistory(Client(), "g", noon, std::nullopt);
    auto page = NewAutoscalingRepository(Client())->ReadHistory("g", noon, std::nullopt);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].path, server.Requests()[0].path);
    EXPECT_EQ(server.Requests()[1].query, server.Requests()[0].query);
    std::optional<Starts> read;
    // A failed exchange fails ReadHistory; a body that is no history fails
    // the page's first reading, and is shown as the client shows it.
    Status failed = page ? page->Read(read) : Status(page.error());
    // Read gives the bare decoding error, while the plain decoding reports it in the client's
    // wording, so it is wrapped before the two are compared. When there is no page the error comes
    // from the exchange and is already worded.
    if (failed && page) failed = sdk::common::rest::NewDecodeError(*failed);
    ASSERT_EQ(!failed, held.has_value());
    if (failed) {
      EXPECT_EQ(failed->Message(), held.error().Message());
      continue;
    }
    EXPECT_EQ(page->Size(), c.records);
    EXPECT_EQ(read->starts.size(), c.records);
    EXPECT_EQ(page->Timestamp(), held->Timestamp);
  }
}

TEST_F(RepositoriesTest, ServiceEndpointComesFromTheEnvironmentOrTheApiEndpoint) {
  struct Case {
    std::string server;  // AS_SERVER; empty: unset
    std::string cfApi;
    std::string url;  // of GetDefaultValues
  };
  const Case cases[] = {
      {"scaling.example", "", "https://scaling.example/settings/policy/default"},
      {"http://x.example//", "", "http://x.example/settings/policy/default"},
      {"", "https://api.example/", "https://ScalingAPI.example/settings/policy/default"},
      {"", "https://api.sys.example", "https://ScalingAPI.sys.example/settings/policy/default"},
      {"", "https://my.api.api.example",
       "https://my.ScalingAPI.api.example/settings/policy/default"},
      {"", "https://cf.example", "https://cf.example/settings/policy/default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server + c.cfApi);
    if (c.server.empty()) {
      unsetenv("AS_SERVER");
    } else {
      setenv("AS_SERVER", c.server.c_str(), 1);
    }
    test_support::HostLogin login;
    WriteHostConfig(dir_.Path(), login);
    std::string endpoint = c.cfApi;
    if (!endpoint.empty()) {
      // The fixture points the CF API at the loopback server; rewrite it.
      std::string cf = dir_.ReadFile(".cf/config.json");
      size_t at = cf.find("https://127.0.0.1:1");
      // Should the default endpoint of HostLogin change, this stops the test with a plain failure;
      // the replace below would throw on npos.
      ASSERT_NE(at, std::string::npos);
      cf.replace(at, std::string("https://127.0.0.1:1").size(), endpoint);
      dir_.WriteFile(".cf/config.json", cf);
    }
    Reopen();
    EXPECT_EQ(GetAPIFullUrl(ServiceEndpoint(*context_), "/settings/policy/default", {}), c.url);
  }
  // The slash inside the address stays; the one at its end is dropped.
  EXPECT_EQ(regulateAPIEndpoint("host/a/"), "https://host/a");
}

}  // namespace
}  // namespace as::plugin::api
