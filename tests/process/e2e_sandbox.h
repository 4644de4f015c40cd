#pragma once

// End-to-end tests: the built auto-scaling executable against a running
// as-sandbox, logged in through a configuration directory the sandbox wrote.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_config.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace e2e {

// 2025-01-15 12:00:00 UTC, a Wednesday: the sandbox's fixed clock, so that
// policies attached in a test and the seeded history have known times.
inline constexpr const char* kNowMillis = "1736942400000";

// An as-sandbox process on a free loopback port, stopped (SIGTERM, then
// reaped) when the object goes away. Its standard error is the test's.
class SandboxProcess {
 public:
  explicit SandboxProcess(const std::vector<std::string>& arguments) {
#ifdef AS_SANDBOX
    test_support::ProcessOptions options;
    options.args = {"--port", "0"};
    options.args.insert(options.args.end(), arguments.begin(), arguments.end());
    options.stderrMode = test_support::StandardError::kInherited;
    process_ = std::make_unique<test_support::ChildProcess>(AS_SANDBOX, options);
    // The first line, "listening on <url>", comes once the port is bound;
    // end of file instead means the sandbox ended.
    const std::string line = process_->ReadLine();
    const std::string prefix = "listening on ";
    if (line.starts_with(prefix)) url_ = line.substr(prefix.size());
#else
    (void)arguments;
#endif
  }

  ~SandboxProcess() {
    if (!process_) return;
    process_->Signal(SIGTERM);
    process_->Finish();
  }

  SandboxProcess(const SandboxProcess&) = delete;
  SandboxProcess& operator=(const SandboxProcess&) = delete;

  // "https://127.0.0.1:<port>"; empty when the sandbox did not start.
  const std::string& Url() const { return url_; }

  // The next line the sandbox prints after the first, without its line
  // feed; empty at the end of its output.
  std::string ReadLine() { return process_ ? process_->ReadLine() : std::string(); }

 private:
  std::unique_ptr<test_support::ChildProcess> process_;
  std::string url_;
};

// The configuration directory, a working directory, and a sandbox that has
// logged a user in (English, certificate verification off unless the test's
// extra arguments say otherwise).
class E2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef AS_SANDBOX
    GTEST_SKIP() << "as-sandbox is not built";
#endif
  }

  // Starts the sandbox with `extra` arguments after the common ones.
  void StartSandbox(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--init-config", config_.Path(), "--locale",
                                     "en_US",         "--now",        kNowMillis};
    args.insert(args.end(), extra.begin(), extra.end());
    sandbox_ = std::make_unique<SandboxProcess>(args);
    ASSERT_FALSE(sandbox_->Url().empty()) << "as-sandbox did not start";
  }

  std::map<std::string, std::string> Environment() const {
    std::map<std::string, std::string> env = test_support::HostEnvironment(config_.Path());
    env["AS_SERVER"] = sandbox_->Url();
    env["ORVANECLOUD_COLOR"] = "false";
    env["TZ"] = "UTC";
    return env;
  }

  test_support::ProcessResult Run(std::vector<std::string> args, std::string input = "",
                                  std::map<std::string, std::string> extraEnv = {}) {
    test_support::ProcessOptions options;
    options.args = std::move(args);
    options.env = Environment();
    for (auto& [name, value] : extraEnv) options.env[name] = value;
    options.stdinText = std::move(input);
    options.workingDirectory = work_.Path();
    return test_support::RunAutoScaling(options);
  }

  nlohmann::json CfConfig() const {
    return nlohmann::json::parse(config_.ReadFile(".cf/config.json"));
  }

  test_support::TempDir config_;
  test_support::TempDir work_;
  std::unique_ptr<SandboxProcess> sandbox_;
};

}  // namespace e2e
