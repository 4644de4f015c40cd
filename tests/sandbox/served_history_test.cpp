// The served history follows the attached policy through the scaling engine:
// a disabled policy takes no new actions, a detached one none at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "sandbox/platform.h"
#include "sandbox/service.h"
#include "sandbox/timestamp.h"
#include "sandbox/workload.h"

namespace sandbox {
namespace {

using nlohmann::json;

constexpr int64_t kNow = 1736942400000;  // Wednesday 2025-01-15 12:00 UTC
constexpr int64_t kHour = 3600 * 1000;

const char* kPolicy = R"({"instanceMinCount": 1, "instanceMaxCount": 6, "policyTriggers": [
  {"metricType": "Throughput", "statWindow": 60, "breachDuration": 60, "lowerThreshold": 100,
   "upperThreshold": 300, "instanceStepCountDown": 1, "instanceStepCountUp": 2,
   "stepDownCoolDownSecs": 60, "stepUpCoolDownSecs": 60}]})";

// Busy and quiet by turns, every twenty minutes, from two days before the
// clock to a day after: the policy scales out and in again and again.
Workload busyAndQuiet() {
  std::string text;
  for (int64_t at = kNow - 48 * kHour; at < kNow + 24 * kHour; at += kHour / 3) {
    const std::string demand = (at / (kHour / 3)) % 2 == 0 ? "1500" : "50";
    text += FormatLocal(at / 1000, 0, true).replace(10, 1, "T") + "Z,*," + demand + "\n";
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

  at(kNow, {{"PUT", "policy/status", R"({"enable":false})"}});
  EXPECT_TRUE(startsAfter(kNow + 4 * kHour, kNow).empty());
  EXPECT_FALSE(startsAfter(kNow + 4 * kHour, kNow - 4 * kHour).empty());  // the past stays

  at(kNow + 2 * kHour, {{"PUT", "policy/status", R"({"enable":true})"}});
  const std::vector<int64_t> resumed = startsAfter(kNow + 4 * kHour, kNow);
  ASSERT_FALSE(resumed.empty());
  EXPECT_GE(*std::min_element(resumed.begin(), resumed.end()), kNow + 2 * kHour);
}

TEST_F(ServedHistoryTest, DetachingEndsTheHistoryWhichStaysReadable) {
  at(kNow - 4 * kHour, {{"PUT", "policy", kPolicy}});
  at(kNow, {{"DELETE", "policy", ""}});
  EXPECT_TRUE(startsAfter(kNow + 4 * kHour, kNow).empty());
  EXPECT_FALSE(startsAfter(kNow + 4 * kHour, 0).empty());
}

}  // namespace
}  // namespace sandbox
