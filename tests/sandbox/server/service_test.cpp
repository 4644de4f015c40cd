/*
 * Calls Service::Handle directly with hand-built HttpRequest values and checks the status and body
 * that come back. ServiceTest keeps one Platform and signs its requests with tokens_, whose access
 * token lasts five requests, so longer tests log in again before the budget runs out.
 * ServedHistoryTest builds a new Platform and Service for each batch of requests and carries state
 * between batches in a data file, which lets a test move the clock. A separate plain test covers
 * ParseForm.
 */
#include "sandbox/server/service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "sandbox/common/timestamp.h"
#include "sandbox/engine/workload.h"
#include "sandbox/state/platform.h"

namespace sandbox {
namespace {

using nlohmann::json;

constexpr int64_t kNow = 1717588800000;  // 2024-06-05 12:00:00 UTC

const char* kPolicy = R"({"instanceMinCount": 1, "instanceMaxCount": 3, "policyTriggers": [
  {"metricType": "Memory", "statWindow": 300, "breachDuration": 600, "lowerThreshold": 30,
   "upperThreshold": 80, "instanceStepCountDown": 1, "instanceStepCountUp": 1,
   "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 600}]})";

// A platform in memory, five requests per access token, and one login.
class ServiceTest : public ::testing::Test {
 protected:
  // platform_ has to exist before service_, which is given it; the order of the members below
  // ensures that. Load answers nullopt when nothing went wrong. The check is an EXPECT because the
  // ASSERT macros return from the function and cannot be used in a constructor.
  ServiceTest() : platform_(settings()), service_(platform_) {
    EXPECT_EQ(platform_.Load(), std::nullopt);
    service_.SetBaseUrl("https://127.0.0.1:1");
    tokens_ = service_.Login();
  }

  // Static because it runs in the initializer of platform_, before the members exist. The fixed
  // clock makes the timestamp of an answer exact.
  static Options settings() {
    Options options;
    options.tokenTtlRequests = 5;
    options.nowMillis = kNow;
    return options;
  }

  // Reads tokens_ at the time of the call, so assigning tokens_ is enough to sign later requests
  // with a new token. Lookups through appGuid count against the five requests too.
  HttpResponse send(const std::string& method, const std::string& path, std::string body = "",
                    std::multimap<std::string, std::string> query = {}) {
    HttpRequest request;
    request.method = method;
    request.path = path;
    request.query = std::move(query);
    request.body = std::move(body);
    request.headers["authorization"] = "bearer " + tokens_.accessToken;
    return service_.Handle(request);
  }

  // Authenticates with client credentials in place of the access token, so it still works once
  // that token has expired. The argument basic is the value as it goes into the header, already
  // encoded.
  HttpResponse refresh(const std::string& refreshToken, const std::string& basic = "Y2Y6") {
    HttpRequest request;
    request.method = "POST";
    request.path = "/oauth/token";
    request.headers["authorization"] = "Basic " + basic;
    request.body =
        "grant_type=refresh_token&refresh_token=" + refreshToken + "&response_type=uaa&scope=";
    return service_.Handle(request);
  }

  // The name must be that of an existing application: for another one resources is empty, the
  // lookup ends in a null and its conversion to a string throws.
  std::string appGuid(const std::string& name) {
    HttpResponse response = send("GET", "/v2/spaces/" + platform_.Settings().spaceGuid + "/apps",
                                 "", {{"q", "name:" + name}});
    return json::parse(response.body)["resources"][0]["metadata"]["guid"];
  }

  Platform platform_;
  Service service_;
  TokenPair tokens_;
};

TEST_F(ServiceTest, LooksUpApplicationsOfKnownSpacesOnly) {
  const std::string space = "/v2/spaces/" + platform_.Settings().spaceGuid + "/apps";
  json found = json::parse(send("GET", space, "", {{"q", "name:node-app"}}).body);
  EXPECT_EQ(found["total_results"], 1);
  EXPECT_EQ(found["resources"][0]["entity"]["name"], "node-app");

  HttpResponse none = send("GET", space, "", {{"q", "name:other"}});
  EXPECT_EQ(none.status, 200);
  EXPECT_EQ(json::parse(none.body)["resources"], json::array());

  HttpResponse unknown = send("GET", "/v2/spaces/elsewhere/apps", "", {{"q", "name:myapp"}});
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body,
            R"({"code":40004,"description":"The app space could not be found: elsewhere",)"
            R"("error_code":"CF-SpaceNotFound"})");
}

TEST_F(ServiceTest, AccessTokenExpiresAfterItsRequestsAndRefreshRotatesThePair) {
  const std::string path = "/settings/policy/default";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(send("GET", path).status, 200);
  HttpResponse expired = send("GET", path);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.body, R"({"error":"The access token is invalid or has expired."})");

  // This refused attempt carries the valid refresh token, and the same token succeeds right after,
  // so wrong client credentials must not use it up.
  HttpResponse badClient = refresh(tokens_.refreshToken, "eHg6eXk=");  // xx:yy
  EXPECT_EQ(badClient.status, 401);
  EXPECT_EQ(badClient.body, R"({"error":"unauthorized","error_description":"Bad credentials"})");

  HttpResponse refreshed = refresh(tokens_.refreshToken);
  ASSERT_EQ(refreshed.status, 200);
  json pair = json::parse(refreshed.body);
  EXPECT_EQ(pair["token_type"], "bearer");
  const std::string oldRefresh = tokens_.refreshToken;
  tokens_.accessToken = pair["access_token"];
  EXPECT_EQ(send("GET", path).status, 200);

  HttpResponse reused = refresh(oldRefresh);
  EXPECT_EQ(reused.status, 401);
  EXPECT_EQ(reused.body, R"({"error":"invalid-token","error_description":")"
                         R"(The refresh token is unknown or was already used."})");
}

// Eight requests in all, more than one token allows, so the test logs in again after the third,
// the fifth and the seventh.
TEST_F(ServiceTest, AttachShowSwitchAndDetachAPolicy) {
  const std::string guid = appGuid("myapp");
  const std::string policy = "/v1/autoscaler/apps/" + guid + "/policy";
  EXPECT_EQ(send("PUT", policy, kPolicy).status, 201);
  HttpResponse shown = send("GET", policy);
  ASSERT_EQ(shown.status, 200);
  EXPECT_EQ(shown.body.substr(0, 31), R"({"policyState":"ENABLED","polic)");
  tokens_ = service_.Login();

  EXPECT_EQ(send("PUT", policy + "/status", R"({"enable":false})").status, 200);
  EXPECT_EQ(json::parse(send("GET", policy).body)["policyState"], "DISABLED");
  tokens_ = service_.Login();

  json history = json::parse(send("GET", "/v1/autoscaler/apps/" + guid + "/scalinghistory").body);
  EXPECT_EQ(history["timestamp"], kNow);
  EXPECT_FALSE(history["data"].empty());
  EXPECT_EQ(send("DELETE", policy).status, 200);
  tokens_ = service_.Login();
  HttpResponse gone = send("GET", policy);
  EXPECT_EQ(gone.status, 404);
  EXPECT_EQ(gone.body, R"({"error":"No policy is attached to application myapp."})");
}

TEST_F(ServiceTest, BadRequestsGetAnErrorBody) {
  const std::string guid = appGuid("myapp");
  const std::string policy = "/v1/autoscaler/apps/" + guid + "/policy";
  struct Case {
    const char* name;
    std::string method, path, body;
    std::multimap<std::string, std::string> query;
    int status;
    std::string error;
  };
  // Two rows also fix the order of the checks. Seventy thousand blanks are not JSON either, yet
  // the size is reported, so the limit of 65536 bytes applies before parsing. The hundred nested
  // arrays are balanced, well-formed JSON and fail on their depth alone.
  const Case cases[] = {
      {"not JSON",
       "PUT",
       policy,
       "{\"instanceMinCount\": ",
       {},
       400,
       "The request body is not valid JSON."},
      {"not valid",
       "PUT",
       policy,
       R"({"instanceMinCount": "1"})",
       {},
       400,
       "instanceMinCount must be an integer."},
      {"deep",
       "PUT",
       policy,
       std::string(100, '[') + std::string(100, ']'),
       {},
       400,
       "The request body is nested too deeply."},
      {"oversized",
       "PUT",
       policy,
       std::string(70000, ' '),
       {},
       400,
       "The request body is larger than 65536 bytes."},
      {"status type",
       "PUT",
       policy + "/status",
       R"({"enable":"yes"})",
       {},
       400,
       "The body must be a JSON object whose member enable is true or false."},
      {"history time",
       "GET",
       "/v1/autoscaler/apps/" + guid + "/scalinghistory",
       "",
       {{"startTime", "yesterday"}},
       400,
       "startTime must be a whole number of milliseconds since 1970."},
      {"unknown app",
       "GET",
       "/v1/autoscaler/apps/nope/policy",
       "",
       {},
       404,
       "Application nope does not exist."},
      {"unknown path", "GET", "/v2/info", "", {}, 404, "There is no resource at /v2/info."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The eight rows and the appGuid call make nine requests; without a new token for each row the
    // later ones would get 401 instead of their own error.
    tokens_ = service_.Login();
    HttpResponse response = send(c.method, c.path, c.body, c.query);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.body, json({{"error", c.error}}).dump());
  }
}

TEST(FormTest, DecodesEscapesAndBlanks) {
  // A plus sign becomes a blank and hex digits count in either letter case. A name without an
  // equals sign gets an empty value, and an escape that is not hex stays as written.
  auto form = ParseForm("a=1+2&b=%3A%2f&empty=&flag&bad=%zz");
  EXPECT_EQ(form.find("a")->second, "1 2");
  EXPECT_EQ(form.find("b")->second, ":/");
  EXPECT_EQ(form.find("empty")->second, "");
  EXPECT_EQ(form.find("flag")->second, "");
  EXPECT_EQ(form.find("bad")->second, "%zz");
}

// The served history follows the attached policy through the scaling
// engine: a disabled policy takes no new actions, a detached one none at all.
namespace served {

constexpr int64_t kNow = 1736942400000;  // Wednesday 2025-01-15 12:00 UTC
constexpr int64_t kHour = 3600 * 1000;

// A demand of 1500 requests/s puts at least 375 on each of up to four instances, above 300, while
// 50 is below 100 at any count, so both thresholds are crossed in turn. The periods of 60 s fit
// several times into a phase of twenty minutes.
const char* kPolicy = R"({"instanceMinCount": 1, "instanceMaxCount": 6, "policyTriggers": [
  {"metricType": "Throughput", "statWindow": 60, "breachDuration": 60, "lowerThreshold": 100,
   "upperThreshold": 300, "instanceStepCountDown": 1, "instanceStepCountUp": 2,
   "stepDownCoolDownSecs": 60, "stepUpCoolDownSecs": 60}]})";

// Busy and quiet by turns, every twenty minutes, from two days before the
// clock to a day after: the policy scales out and in again and again.
Workload busyAndQuiet() {
  std::string text;
  for (int64_t at = kNow - 48 * kHour; at < kNow + 24 * kHour; at += kHour / 3) {
    // Phases are numbered from the epoch and the even ones are busy: kNow / 1200000 is 1447452, so
    // the phase that begins at the clock has 1500.
    const std::string demand = (at / (kHour / 3)) % 2 == 0 ? "1500" : "50";
    text += FormatLocal(at / 1000, 0, true).replace(10, 1, "T") + "Z,*," + demand + "\n";
    // A second point 1199 s later, one second before the next phase, keeps the demand level until
    // the phase ends.
    text += FormatLocal(at / 1000 + 1199, 0, true).replace(10, 1, "T") + "Z,*," + demand + "\n";
  }
  auto workload = Workload::ParseCsv(text, "busy.csv");
  EXPECT_TRUE(workload) << workload.error();
  return *workload;
}

// A sandbox whose state lives in a data file, so that it can be restarted
// with a later clock.
class ServedHistoryTest : public ::testing::Test {
 protected:
  // The process id keeps test processes that run side by side from sharing a file. A file left
  // over under the same id is removed first; removing a missing one is no error.
  ServedHistoryTest()
      : data_(std::filesystem::temp_directory_path() /
              ("as-served-history-" + std::to_string(::getpid()) + ".json")) {
    std::filesystem::remove(data_);
  }
  ~ServedHistoryTest() override { std::filesystem::remove(data_); }

  // Runs `requests` (method, resource under the app, body) against a sandbox
  // whose clock reads `now`, and returns the last answer.
  HttpResponse at(int64_t now, const std::vector<std::array<std::string, 3>>& requests) {
    Options options;
    options.dataFile = data_.string();
    options.nowMillis = now;
    // Platform and Service last for this call alone, so a change made in one call reaches the next
    // through the data file.
    Platform platform(options);
    EXPECT_EQ(platform.Load(), std::nullopt);
    Service service(platform, busyAndQuiet());
    const std::string token = "bearer " + service.Login().accessToken;
    HttpRequest lookup{"GET",
                       "/v2/spaces/" + options.spaceGuid + "/apps",
                       {{"q", "name:myapp"}},
                       {{"authorization", token}},
                       ""};
    const std::string guid =
        json::parse(service.Handle(lookup).body)["resources"][0]["metadata"]["guid"];
    HttpResponse last;
    for (const auto& [method, resource, body] : requests) {
      HttpRequest request{method,
                          "/v1/autoscaler/apps/" + guid + "/" + resource,
                          {},
                          {{"authorization", token}},
                          body};
      last = service.Handle(request);
      EXPECT_LT(last.status, 300) << last.body;
    }
    return last;
  }

  // Start times of the served records after `from`.
  std::vector<int64_t> startsAfter(int64_t now, int64_t from) {
    std::vector<int64_t> starts;
    const json answer = json::parse(at(now, {{"GET", "scalinghistory", ""}}).body);
    for (const json& record : answer["data"]) {
      // The bound is inclusive: a record that starts exactly at from counts.
      if (record["startTime"].get<int64_t>() >= from) starts.push_back(record["startTime"]);
    }
    return starts;
  }

  std::filesystem::path data_;
};

TEST_F(ServedHistoryTest, DisablingStopsNewActionsAndEnablingResumesThem) {
  at(kNow - 4 * kHour, {{"PUT", "policy", kPolicy}});
  // Enabled: actions keep coming through the afternoon.
  EXPECT_FALSE(startsAfter(kNow + 4 * kHour, kNow).empty());

  // The clock steps back here from the reading at kNow + 4 * kHour above. The next check holds
  // only if that reading left no actions after kNow behind.
  at(kNow, {{"PUT", "policy/status", R"({"enable":false})"}});
  EXPECT_TRUE(startsAfter(kNow + 4 * kHour, kNow).empty());
  EXPECT_FALSE(startsAfter(kNow + 4 * kHour, kNow - 4 * kHour).empty());  // the past stays

  at(kNow + 2 * kHour, {{"PUT", "policy/status", R"({"enable":true})"}});
  const std::vector<int64_t> resumed = startsAfter(kNow + 4 * kHour, kNow);
  ASSERT_FALSE(resumed.empty());
  // The two disabled hours must not be filled in afterwards: the earliest start from 12:00 on has
  // to be 14:00 or later. min_element needs a non-empty range to be dereferenced, hence the
  // ASSERT.
  EXPECT_GE(*std::min_element(resumed.begin(), resumed.end()), kNow + 2 * kHour);
}

TEST_F(ServedHistoryTest, DetachingEndsTheHistoryWhichStaysReadable) {
  at(kNow - 4 * kHour, {{"PUT", "policy", kPolicy}});
  at(kNow, {{"DELETE", "policy", ""}});
  EXPECT_TRUE(startsAfter(kNow + 4 * kHour, kNow).empty());
  EXPECT_FALSE(startsAfter(kNow + 4 * kHour, 0).empty());
}

}  // namespace served

}  // namespace
}  // namespace sandbox
