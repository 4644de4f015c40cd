#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_config.h"
#include "support/process.h"
#include "support/temp_dir.h"

// Runs the executable against a configuration directory of its own.
class ShellProcessTest : public ::testing::Test {
 protected:
  // Writes a logged-in user with a targeted space.
  void LogIn(const test_support::HostLogin& login = {}) {
    test_support::WriteHostConfig(config_.Path(), login);
  }

  test_support::ProcessResult Run(std::vector<std::string> args) {
    test_support::ProcessOptions options;
    options.args = std::move(args);
    options.env = test_support::HostEnvironment(config_.Path());
    return test_support::RunAutoScaling(options);
  }

  // Runs `args` and checks the status and both streams exactly.
  void ExpectRun(const std::vector<std::string>& args, int status, const std::string& out,
                 const std::string& err) {
    SCOPED_TRACE(testing::PrintToString(args));
    const test_support::ProcessResult result = Run(args);
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.err, err);
  }

  test_support::TempDir config_;
};
