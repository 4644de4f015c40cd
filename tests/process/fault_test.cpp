// The executable against an auto-scaling service that misbehaves on the wire:
// it closes the connection in the middle of the body, sends a body that is
// not what its content type says, sends 30 MB, or accepts the request and
// never answers. Each run ends in a clear error (the silent one waits
// without using the CPU until interrupted) and leaves the host files as they
// were.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "support/host_config.h"
#include "support/loopback_https_server.h"
#include "support/process.h"
#include "support/raw_https_server.h"
#include "support/temp_dir.h"

namespace {

enum class Misbehaviour { kCloseMidBody, kWrongBody, kHugeBody, kSilent };

// An HTTPS server on 127.0.0.1 that reads each request's head and then
// misbehaves as told; a silent connection stays open until the server goes
// away.
std::unique_ptr<test_support::RawHttpsServer> MisbehavingServer(Misbehaviour misbehaviour) {
  using test_support::AfterAnswer;
  return std::make_unique<test_support::RawHttpsServer>(
      [misbehaviour](const std::string &, const test_support::RawSend &send) {
        const std::string policy = R"({"instance_min_count":1,"instance_max_count":4})";
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        switch (misbehaviour) {
          case Misbehaviour::kCloseMidBody:
            send(head + "Content-Length: 4000\r\n\r\n" + policy.substr(0, 20));
            break;
          case Misbehaviour::kWrongBody: {
            const std::string body = "<html><body>502 Bad Gateway</body></html>";
            send(head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
            break;
          }
          case Misbehaviour::kHugeBody: {
            // 30 MB of JSON that is a list, not a policy.
            std::string body = "[";
            body.reserve(30 << 20);
            while (body.size() < (30u << 20)) body += "1234567,";
            body += "0]";
            send(head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
            break;
          }
          case Misbehaviour::kSilent:
            return AfterAnswer::kHold;
        }
        return AfterAnswer::kClose;
      });
}

// Every file under `directory` with its content.
std::map<std::string, std::string> Snapshot(const std::string &directory) {
  std::map<std::string, std::string> files;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    files[std::filesystem::relative(entry.path(), directory).string()] = content.str();
  }
  return files;
}

// CPU time (user and system) a process has used, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses: utime is the
  // 12th and stime the 13th of those.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i >= 12) ticks += std::stol(field);
  }
  return ticks;
}

// A logged-in user whose Cloud Foundry API (a well-behaved server that knows
// "myapp") is apart from the auto-scaling service under test.
class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::HostLogin login;
    login.cfApiEndpoint = cloudFoundry_.Url();
    login.sslDisabled = true;
    login.locale = "en_US";
    test_support::WriteHostConfig(config_.Path(), login);
    cloudFoundry_.Reply(200,
                        R"({"total_results":1,"resources":[{"metadata":{"guid":"app-guid"}}]})");
    before_ = Snapshot(config_.Path());
  }

  std::map<std::string, std::string> Environment(const std::string &serviceUrl) const {
    std::map<std::string, std::string> env = test_support::HostEnvironment(config_.Path());
    env["AS_SERVER"] = serviceUrl;
    env["ORVANECLOUD_COLOR"] = "false";
    env["LANG"] = "C";
    return env;
  }

  test_support::TempDir config_;
  test_support::LoopbackHttpsServer cloudFoundry_;
  std::map<std::string, std::string> before_;
};

TEST_F(FaultTest, EachBrokenAnswerEndsInOneClearError) {
  struct Case {
    Misbehaviour misbehaviour;
    std::string cause;  // after "Error: "; <url> stands for the service's URL
  };
  const Case cases[] = {
      {Misbehaviour::kCloseMidBody,
       "Get <url>/v1/autoscaler/apps/app-guid/policy: Transferred a partial file"},
      {Misbehaviour::kWrongBody,
       "parse error at line 1, column 1: syntax error while parsing value - invalid "
       "literal; last read: '<'"},
      {Misbehaviour::kHugeBody, "json: cannot unmarshal array into value of type Policy"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.misbehaviour));
    auto service = MisbehavingServer(c.misbehaviour);
    test_support::ProcessOptions options;
    options.args = {"policy-show", "myapp", "--json"};
    options.env = Environment(service->Url());
    const test_support::ProcessResult result = test_support::RunAutoScaling(options);
    std::string cause = c.cause;
    if (std::size_t at = cause.find("<url>"); at != std::string::npos) {
      cause.replace(at, 5, service->Url());
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "FAILED\nError when trying to get auto-scaling "
              "policy of application 'myapp'.\n"
              "Error: " +
                  cause + "\n\n");
    EXPECT_EQ(service->Heads().size(), 1u);
    EXPECT_EQ(Snapshot(config_.Path()), before_);
  }
}

TEST_F(FaultTest, ASilentServiceIsAwaitedWithoutSpinningAndCtrlCEndsTheRun) {
  auto service = MisbehavingServer(Misbehaviour::kSilent);
  test_support::ProcessOptions options;
  options.args = {"policy-show", "myapp"};
  options.env = Environment(service->Url());
  test_support::ChildProcess run(test_support::AutoScalingExecutable(), options);

  // A child that ends before asking fails the test instead of hanging it.
  while (!service->WaitForRequest(std::chrono::milliseconds(100))) {
    ASSERT_FALSE(run.Ended()) << "ended without a request: " << run.Finish().status;
  }
  // Waiting for an answer is a blocked read: over a second of waiting the
  // process uses next to no CPU time (a busy loop would use all of it).
  const long ticksBefore = CpuTicks(run.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long ticksAfter = CpuTicks(run.Pid());
  EXPECT_LT(ticksAfter - ticksBefore, sysconf(_SC_CLK_TCK) / 10);

  run.Signal(SIGINT);
  const test_support::ProcessResult result = run.Finish();
  EXPECT_EQ(result.signal, SIGINT) << result.status << result.err;
  EXPECT_EQ(Snapshot(config_.Path()), before_);
}

}  // namespace
