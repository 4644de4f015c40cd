// The colour decision through the executable: the environment's setting,
// NO_COLOR, and the host's own setting, with standard output a terminal or a
// pipe.

#include <gtest/gtest.h>

#include <string>

#include "policy_command_fixture.h"

namespace {

using policy_commands::kStatusPath;

const std::string kPlain = "OK\nThe auto-scaling policy of applicaiton 'myapp' is ENABLED.\n";
const std::string kColoured = "\x1b[32;1mOK\x1b[0m\nThe auto-scaling policy of applicaiton '" +
                              policy_commands::cyan("myapp") + "' is ENABLED.\n";

class ColourTest : public policy_commands::PolicyCommandTest {
 protected:
  // policy-enable with the host's colour setting `hostColour` and `env`
  // added to the environment (no colour setting of its own unless given).
  test_support::ProcessResult Enable(bool terminal, const std::string& hostColour,
                                     const std::map<std::string, std::string>& env) {
    test_support::HostLogin login;
    login.locale = "en_US";
    login.sslDisabled = true;
    login.cfApiEndpoint = server_.Url();
    login.color = hostColour;
    test_support::WriteHostConfig(config_.Path(), login);
    Serve("PUT", kStatusPath, 200, R"({"enable":true})");
    test_support::ProcessOptions options;
    options.args = {"policy-enable", "myapp"};
    options.env = test_support::HostEnvironment(config_.Path());
    options.env["AS_SERVER"] = server_.Url();
    options.env["LANG"] = "C";
    options.env.insert(env.begin(), env.end());
    options.stdoutTerminal = terminal;
    return test_support::RunAutoScaling(options);
  }
};

// NO_COLOR (set and not empty) switches colours off, unless the colour
// setting of the environment or of the host's file says "true".
TEST_F(ColourTest, NoColorSwitchesColoursOffUnlessTurnedOnExplicitly) {
  struct Case {
    std::string name;
    bool terminal;
    std::string hostColour;
    std::map<std::string, std::string> env;
    bool coloured;
  };
  const Case cases[] = {
      {"a terminal", true, "", {}, true},
      {"a pipe", false, "", {}, false},
      {"NO_COLOR on a terminal", true, "", {{"NO_COLOR", "1"}}, false},
      {"NO_COLOR empty", true, "", {{"NO_COLOR", ""}}, true},
      {"NO_COLOR and the host's false", true, "false", {{"NO_COLOR", "1"}}, false},
      {"NO_COLOR and the host's true", true, "true", {{"NO_COLOR", "1"}}, true},
      {"NO_COLOR and the host's true into a pipe", false, "true", {{"NO_COLOR", "1"}}, false},
      {"NO_COLOR and the environment's true",
       false,
       "",
       {{"NO_COLOR", "1"}, {"TARVENN_COLOR", "true"}},
       true},
      {"the environment's false beats the host's true",
       true,
       "true",
       {{"NO_COLOR", "1"}, {"ORVANECLOUD_COLOR", "false"}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test_support::ProcessResult result = Enable(c.terminal, c.hostColour, c.env);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.coloured ? kColoured : kPlain);
  }
}

}  // namespace
