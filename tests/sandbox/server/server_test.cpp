/*
 * Runs the sandbox over real loopback connections, with TLS or plain HTTP, and checks what clients
 * receive. RunningSandbox joins a Platform with the state, a Service that answers from it and a
 * Server that carries the answers, and serves on its own thread for the length of a scope. Tests
 * log in directly through the Service, send the token as a header, and look up an app's guid by
 * name before they address its autoscaler resources. The data file test ends such a scope and
 * opens the same file with a new Platform.
 */
#include "sandbox/server/server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "sandbox/server/service.h"
#include "sandbox/state/platform.h"

namespace sandbox {
namespace {

using nlohmann::json;

// The process id keeps parallel runs apart, and removing a leftover makes the first start find no
// file.
std::filesystem::path tempPath(const std::string& name) {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("as-sandbox-test-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(path);
  return path;
}

// A sandbox serving on a background thread, as as-sandbox does.
class RunningSandbox {
 public:
  // The order matters: state is loaded before anything can ask for it, binding to port 0 lets the
  // system choose a free port, and only then is the address known that the Service receives. The
  // thread starts last, so no request is served before the base address is set.
  RunningSandbox(Options options, bool plainHttp)
      : platform_(std::move(options)),
        service_(platform_),
        server_(service_, plainHttp, platform_.Settings().maxBodyBytes) {
    EXPECT_EQ(platform_.Load(), std::nullopt);
    EXPECT_EQ(server_.Bind(0), std::nullopt);
    service_.SetBaseUrl(server_.Url());
    thread_ = std::thread([this] { server_.Serve(); });
  }
  ~RunningSandbox() {
    // Serve() has to return before the join can finish, and the join has to finish before the
    // members that the thread uses are destroyed.
    server_.Stop();
    thread_.join();
  }
  Platform& State() { return platform_; }
  Service& Services() { return service_; }
  Server& Listener() { return server_; }

 private:
  // Declaration order is construction order: the Service is built from the Platform and the Server
  // from the Service, and they are destroyed in reverse.
  Platform platform_;
  Service service_;
  Server server_;
  std::thread thread_;
};

TEST(ServerTest, ServesOverTlsOnLoopbackWithErrorBodiesFromTheTransport) {
  RunningSandbox sandbox(Options{}, false);
  EXPECT_EQ(sandbox.Listener().Url(),
            "https://127.0.0.1:" + std::to_string(sandbox.Listener().Port()));
  const std::string token = "bearer " + sandbox.Services().Login().accessToken;

  httplib::SSLClient client("127.0.0.1", sandbox.Listener().Port());
  // The client would otherwise refuse the self-signed certificate, as the end of this test shows.
  client.enable_server_certificate_verification(false);
  httplib::Headers headers = {{"Authorization", token}};
  auto apps = client.Get("/v2/spaces/" + Options{}.spaceGuid + "/apps?q=name%3Ajava-app", headers);
  ASSERT_TRUE(apps);
  EXPECT_EQ(apps->status, 200);
  EXPECT_EQ(json::parse(apps->body)["resources"][0]["entity"]["name"], "java-app");

  // 200,000 bytes exceed the default limit of 65,536. The app x need not exist, as the size is
  // what gets reported, in the same JSON error form as other answers.
  auto huge = client.Put("/v1/autoscaler/apps/x/policy", headers, std::string(200000, ' '),
                         "application/json");
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 400);
  EXPECT_EQ(huge->body, R"({"error":"The request body is larger than 65536 bytes."})");

  // The certificate is self-signed: a verifying client refuses it.
  httplib::SSLClient verifying("127.0.0.1", sandbox.Listener().Port());
  verifying.enable_server_certificate_verification(true);
  EXPECT_FALSE(verifying.Get("/settings/policy/default", headers));
}

// The sandbox gzips service answers itself, at once, for clients that accept
// gzip (never with brotli); long answers and other clients get the body as
// it is.
TEST(ServerTest, GzipsServiceAnswersForClientsThatAcceptGzip) {
  Options options;
  options.apps = {"short", "long"};
  options.historyRecords = {{"short", 3}, {"long", 4000}};  // 4,000 records: above 1 MiB
  options.nowMillis = 1765800000000;                        // the same answer every time
  RunningSandbox sandbox(options, true);
  httplib::Client client("127.0.0.1", sandbox.Listener().Port());
  // Keeps the body as it was sent, so that gzip bytes can be told from plain ones; the other
  // client inflates what it gets.
  client.set_decompress(false);
  httplib::Client decoding("127.0.0.1", sandbox.Listener().Port());
  const httplib::Headers authorized = {
      {"Authorization", "bearer " + sandbox.Services().Login().accessToken}};
  auto guidOf = [&](const std::string& name) -> std::string {
    auto apps =
        client.Get("/v2/spaces/" + options.spaceGuid + "/apps?q=name%3A" + name, authorized);
    // An empty guid makes the later status check fail instead of reading a missing answer.
    if (!apps) return "";
    return json::parse(apps->body)["resources"][0]["metadata"]["guid"];
  };
  struct Case {
    std::string app;
    std::string acceptEncoding;
    bool gzip;
  };
  const Case cases[] = {
      {"short", "gzip, deflate, br", true}, {"short", "br", false},
      {"short", "gzip;q=0, br", false},     {"short", "identity", false},
      {"long", "gzip, deflate, br", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app + " / " + c.acceptEncoding);
    const std::string path = "/v1/autoscaler/apps/" + guidOf(c.app) + "/scalinghistory";
    httplib::Headers headers = authorized;
    auto plain = client.Get(path, headers);
    // The header is added after the plain request, so that one names no coding and serves as the
    // reference.
    headers.emplace("Accept-Encoding", c.acceptEncoding);
    auto encoded = client.Get(path, headers);
    auto decoded = decoding.Get(path, headers);
    ASSERT_TRUE(plain && encoded && decoded);
    ASSERT_EQ(encoded->status, 200);
    EXPECT_EQ(encoded->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(encoded->get_header_value("Content-Encoding"), c.gzip ? "gzip" : "");
    EXPECT_EQ(json::parse(plain->body)["data"].size(), c.app == "long" ? 4000u : 3u);
    // Not printed on failure: a megabyte.
    EXPECT_TRUE(decoded->body == plain->body);
    // Must hold both ways: a gzipped body differs from the plain one, and a body that is not
    // gzipped is identical. The long app stays plain although its client accepts gzip.
    EXPECT_EQ(encoded->body == plain->body, !c.gzip);
  }
}

TEST(ServerTest, KeepsItsStateInTheDataFile) {
  const std::filesystem::path data = tempPath("data.json");
  Options options;
  options.dataFile = data.string();
  std::string token;
  std::string guid;
  {
    RunningSandbox sandbox(options, true);
    EXPECT_EQ(sandbox.Listener().Url().rfind("http://127.0.0.1:", 0), 0u);
    token = "bearer " + sandbox.Services().Login().accessToken;
    httplib::Client client("127.0.0.1", sandbox.Listener().Port());
    httplib::Headers headers = {{"Authorization", token}};
    auto apps = client.Get("/v2/spaces/" + options.spaceGuid + "/apps?q=name%3Amyapp", headers);
    ASSERT_TRUE(apps);
    guid = json::parse(apps->body)["resources"][0]["metadata"]["guid"];
    auto attached = client.Put("/v1/autoscaler/apps/" + guid + "/policy", headers,
                               R"({"instanceMinCount":1,"instanceMaxCount":2,"schedules":{)"
                               R"("timezone":"UTC","specificDate":[{"minInstCount":1,)"
                               R"("maxInstCount":2,"startDate":"2024-01-01","startTime":"10:00",)"
                               R"("endDate":"2024-01-01","endTime":"11:00"}]}})",
                               "application/json");
    ASSERT_TRUE(attached);
    EXPECT_EQ(attached->status, 201);
  }
  // Starts from the file alone, yet must still accept the token issued earlier and find the policy
  // under the same guid.
  Platform reloaded(options);
  ASSERT_EQ(reloaded.Load(), std::nullopt);
  EXPECT_EQ(reloaded.Authorize(token), Access::kGranted);
  ASSERT_NE(reloaded.FindApp(guid), nullptr);
  EXPECT_EQ(json::parse(reloaded.FindApp(guid)->policy)["instanceMaxCount"], 2);

  // Valid JSON of the wrong shape: Load has to return the parser's complaint together with the
  // file name instead of letting the exception escape. The wording after the colon is that of the
  // JSON library.
  std::ofstream(data) << "{\"apps\": 5}";
  Platform damaged(options);
  EXPECT_EQ(damaged.Load(), "cannot read data file '" + data.string() +
                                "': [json.exception.type_error.304] cannot use at() with "
                                "number");
  std::filesystem::remove(data);
}

}  // namespace
}  // namespace sandbox
