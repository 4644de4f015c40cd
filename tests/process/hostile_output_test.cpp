// The executable's output against hostile services and hostile local input:
// whatever a server, a configuration file or the user's own arguments hold,
// the terminal shows no raw control character, and every wait and every
// output has a bound.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "policy_command_fixture.h"
#include "support/host_config.h"
#include "support/process.h"
#include "support/raw_https_server.h"
#include "support/temp_dir.h"

namespace {

using policy_commands::kAppsPath;
using policy_commands::kNoApp;
using policy_commands::kPolicyPath;
using policy_commands::reply;
using test_support::ProcessOptions;
using test_support::ProcessResult;

constexpr char kHistoryPath[] = "/v1/autoscaler/apps/app-guid/scalinghistory";
constexpr char kDefaultsPath[] = "/settings/policy/default";

// A title change, a bell, a screen clear and a C1 control sequence
// introducer: as a JSON string, as the raw bytes it decodes to, and as the
// terminal is to show it.
constexpr char kHostileJson[] = R"(\u001b]0;owned\u0007\u001b[2J\u009b)";
constexpr char kHostileRaw[] = "\x1b]0;owned\x07\x1b[2J\xc2\x9b";
constexpr char kHostileShown[] = R"(\x1b]0;owned\x07\x1b[2J\u009b)";

// Whether `text` holds a control character that a terminal would obey:
// C0 controls other than line feed and tab, DEL, or a C1 control.
bool holdsRawControl(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7f) return true;
    if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      return true;
    }
  }
  return false;
}

// The policy commands' peers (the application "myapp" is found), English
// texts, no colours, times in UTC, and a working directory for the files.
class HostileOutputTest : public policy_commands::PolicyCommandTest {
 protected:
  ProcessOptions Options(std::vector<std::string> args) const {
    ProcessOptions options = PolicyCommandTest::Options(std::move(args));
    options.env["TZ"] = "UTC";
    options.workingDirectory = work_.Path();
    return options;
  }

  ProcessResult Run(std::vector<std::string> args) const {
    return test_support::RunAutoScaling(Options(std::move(args)));
  }

  // Runs the executable from /bin/sh with its standard input read from
  // `input` (a file or device) and its CPU time limited to `cpuSeconds`.
  ProcessResult RunWithInput(const std::string& input, int cpuSeconds,
                             std::vector<std::string> args) const {
    ProcessOptions options = Options(std::move(args));
    options.args.insert(
        options.args.begin(),
        {"-c", "ulimit -t " + std::to_string(cpuSeconds) + " && exec \"$0\" \"$@\" < " + input,
         test_support::AutoScalingExecutable()});
    return test_support::RunProcess("/bin/sh", options);
  }

  test_support::TempDir work_;
};

// --- Escape sequences ---

TEST_F(HostileOutputTest, PolicyCreateShowsTheServiceTextsEscapedAndKeepsTheirBytes) {
  const std::string hostile = kHostileJson;
  Serve("GET", kDefaultsPath, 200,
        R"({"policyTriggers": [{
          "statWindow": "300,60,3600,sec)" +
            hostile + R"(",
          "breachDuration": "600,60,3600,seconds",
          "instanceStepCountDown": "1,1,x,instance(s)/percent",
          "instanceStepCountUp": "2,1,x,instance(s)/percent",
          "stepDownCoolDownSecs": "600,60,3600,seconds",
          "stepUpCoolDownSecs": "300,60,3600,seconds"}],
          "AppType-Metric-Mapping": {"type)" +
            hostile + R"(": ["metric)" + hostile + R"("]}})");
  // Limits 2 and 4, the only type and metric, every default, no second
  // rule, no schedules; then where the policy goes.
  const std::string answers = "2\n4\n0\n0\n\n\n\n\n\n\n\n\nn\n\n";
  const std::string shown = kHostileShown;
  struct Case {
    const char* name;
    std::string saveAnswer;
  };
  const Case cases[] = {{"saved", "policy.json\n"}, {"printed", "\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessOptions options = Options({"policy-create"});
    options.stdinText = answers + c.saveAnswer;
    const ProcessResult result = test_support::RunAutoScaling(options);
    EXPECT_EQ(result.status, 0) << result.err;
    // The document printed is JSON: its texts are JSON strings (C0
    // controls as \u escapes), the questions before it are not.
    const std::string dialogue = result.out.substr(0, result.out.find("\n\n{"));
    EXPECT_FALSE(holdsRawControl(dialogue)) << dialogue;
    EXPECT_NE(dialogue.find("[0] type" + shown + "\n"), std::string::npos) << dialogue;
    EXPECT_NE(dialogue.find("[0] metric" + shown + "\n"), std::string::npos);
    EXPECT_NE(dialogue.find("Statistic window in seconds([60...3600] sec" + shown +
                            ", default: 300 sec" + shown + ")> \n"),
              std::string::npos);
    // The policy keeps the metric name the service gave, byte for byte.
    const std::string document = c.saveAnswer == "\n"
                                     ? result.out.substr(result.out.find("\n\n{") + 2)
                                     : work_.ReadFile("policy.json");
    EXPECT_EQ(nlohmann::json::parse(document)["policyTriggers"][0]["metricType"],
              std::string("metric") + kHostileRaw);
  }
}

TEST_F(HostileOutputTest, LocalTextsReachTheTerminalEscaped) {
  const std::string raw = kHostileRaw;
  const std::string shown = kHostileShown;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string expected;  // on either stream
  };
  const Case cases[] = {
      {"command name", {"x" + raw}, {}, "No help topic for 'x" + shown + "'\n"},
      {"help topic", {"help", "x" + raw}, {}, "No help topic for 'x" + shown + "'\n"},
      {"flag",
       {"policy-show", "myapp", "--x" + raw},
       {},
       "flag provided but not defined: -x" + shown + "\n"},
      {"boolean flag value",
       {"policy-show", "myapp", "--json=" + raw},
       {},
       "invalid boolean value \"" + shown + "\" for -json"},
      // Upper-cased before it is parsed, and shown so.
      {"time flag",
       {"history-show", "myapp", "--start-time", "x" + raw},
       {},
       "Unrecognized date time input: X\\x1b]0;OWNED\\x07\\x1b[2J\\u009b\n"},
      {"policy file",
       {"policy-attach", "myapp", "-p", "missing" + raw},
       {},
       "Failed to read policy file 'missing" + shown + "'.\n"},
      {"AS_SERVER",
       {"policy-enable", "myapp"},
       {{"AS_SERVER", "https://127.0.0.1:1/" + raw}},
       "parse \"https://127.0.0.1:1/" + shown},
      // An answer piped in is echoed after its question.
      {"answer", {"policy-create"}, {}, "Count(>=1)> x" + shown + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessOptions options = Options(c.args);
    for (const auto& [name, value] : c.env) options.env[name] = value;
    options.stdinText = "x" + raw + "\n";
    const ProcessResult result = test_support::RunAutoScaling(options);
    const std::string both = result.out + result.err;
    EXPECT_FALSE(holdsRawControl(both)) << both;
    EXPECT_NE(both.find(c.expected), std::string::npos) << both;
  }

  // An application name that the space does not know.
  appsReply_ = reply(200, kNoApp);
  const ProcessResult unknown = Run({"policy-show", "my" + raw});
  EXPECT_EQ(unknown.err, "FAILED\nCannot find application 'my" + shown + "'.\n\n");

  // The host's Target, on the first request of every command.
  test_support::HostLogin login;
  login.cfApiEndpoint = server_.Url() + "/" + raw;
  test_support::WriteHostConfig(config_.Path(), login);
  const ProcessResult target = Run({"policy-show", "myapp"});
  EXPECT_FALSE(holdsRawControl(target.err)) << target.err;
  EXPECT_NE(target.err.find("parse \"" + server_.Url() + "/" + shown), std::string::npos)
      << target.err;
  EXPECT_EQ(target.status, 1);
}

// --- Bounds on output and input ---

TEST_F(HostileOutputTest, AWideCellIsElidedSoTheTableStaysNearTheAnswersSize) {
  // One record names a metric of 256 KiB; fifty ordinary ones follow.
  const std::string wideMetric(256 * 1024, 'M');
  auto record = [](const std::string& metric) {
    return R"({"startTime":1700000000000,"endTime":1700000060000,"status":"COMPLETED",)"
           R"("instancesBefore":1,"instancesAfter":2,"trigger":{"metrics":")" +
           metric +
           R"(","threshold":80,"thresholdType":"upper","breachDuration":60,)"
           R"("triggerType":"MetricRule"}})";
  };
  std::string answer = R"({"total_results":51,"data":[)" + record(wideMetric);
  for (int i = 0; i < 50; ++i) answer += "," + record("Memory");
  answer += "]}";
  Serve("GET", kHistoryPath, 200, answer);

  const ProcessResult table = Run({"history-show", "myapp"});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_LT(table.out.size(), 2 * answer.size()) << "the table printed " << table.out.size();
  // The wide event is cut to 99 columns and "…"; every row is padded to it.
  const std::string elided = std::string(99, 'M') + "\u2026   ";
  EXPECT_NE(table.out.find(elided), std::string::npos);
  EXPECT_EQ(table.out.find(std::string(100, 'M')), std::string::npos);

  // As JSON nothing is cut.
  const ProcessResult json = Run({"history-show", "myapp", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"metrics\": \"" + wideMetric + "\""), std::string::npos);

  // The cap moves with AS_HISTORY_CELL_WIDTH.
  ProcessOptions narrow = Options({"history-show", "myapp"});
  narrow.env["AS_HISTORY_CELL_WIDTH"] = "10";
  const ProcessResult narrowed = test_support::RunAutoScaling(narrow);
  EXPECT_NE(narrowed.out.find("MMMMMMMMM\u2026   "), std::string::npos);
  EXPECT_EQ(narrowed.out.find("MMMMMMMMMM"), std::string::npos);
}

TEST_F(HostileOutputTest, AnOverlongAnswerIsAskedAgainAndAnEndlessOneEndsTheRun) {
  Serve("GET", kDefaultsPath, 200,
        R"({"policyTriggers":[{}],"AppType-Metric-Mapping":{"default":["M"]}})");
  const std::string complaint =
      "Incorrect input. The answer is longer than 64 KiB. Please try again.\n";

  // A line of 100 KiB: refused, and the question asked again; the answers
  // after it are read as usual.
  ProcessOptions overlong = Options({"policy-create"});
  overlong.stdinText = std::string(100 * 1024, '7') + "\n2\n";
  const ProcessResult asked = test_support::RunAutoScaling(overlong);
  const std::string question = "Default minimum instance Count(>=1)> ";
  EXPECT_NE(asked.out.find(question + "\n" + complaint + question + "2\n"), std::string::npos)
      << asked.out.substr(0, 400);
  EXPECT_LT(asked.out.size(), 4096u);  // the long line is not echoed
  EXPECT_EQ(asked.err, "FAILED\nCould not read from input: EOF\n\n");

  // Zeros without end: the run ends, long before its CPU limit.
  const ProcessResult endless = RunWithInput("/dev/zero", 10, {"policy-create"});
  EXPECT_EQ(endless.err,
            "FAILED\nCould not read from input: the answer has no line end within 256 KiB\n\n");
  EXPECT_EQ(endless.status, 1);
}

// --- Bounds on waiting ---

// An auto-scaling service that answers with `head` and `body` as the test
// wants, bytes trickled or not.
struct RawCase {
  const char* name;
  std::map<std::string, std::string> env;
  test_support::RawHttpsServer::Answer answer;
  std::string cause;  // after "Get <url>: "
};

TEST_F(HostileOutputTest, AServiceThatTricklesOrBloatsItsAnswerIsCutOffWithAClearError) {
  const std::string policy = R"({"instanceMinCount":1,"instanceMaxCount":2})";
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                           std::to_string(policy.size()) + "\r\n";
  const RawCase cases[] = {
      // A byte every 50 ms never stalls for a second, but is far below
      // 1000 bytes a second: cut after about a second (today's limits are
      // 120 s and 16 KiB/s; the test makes them small).
      {"trickle",
       {{"AS_STALL_TIMEOUT", "1"}, {"AS_MIN_SPEED", "1000"}},
       [&](const std::string&, const test_support::RawSend& send) {
         send(head + "\r\n");
         test_support::Trickle(send, policy, std::chrono::milliseconds(50));
         return test_support::AfterAnswer::kClose;
       },
       "the transfer is too slow: "},
      {"header of 1 MiB",
       {},
       [&](const std::string&, const test_support::RawSend& send) {
         send(head + "X-Padding: " + std::string(1 << 20, 'p') + "\r\n\r\n" + policy);
         return test_support::AfterAnswer::kClose;
       },
       "the answer's header is larger than 100 KiB, the limit"},
      {"headers of 200 KiB",
       {},
       [&](const std::string&, const test_support::RawSend& send) {
         std::string lines;
         for (int i = 0; i < 200; ++i) lines += "X-Padding: " + std::string(1024, 'p') + "\r\n";
         send(head + lines + "\r\n" + policy);
         return test_support::AfterAnswer::kClose;
       },
       "the answer's header is larger than 100 KiB, the limit"},
  };
  for (const RawCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::RawHttpsServer service(c.answer);
    ProcessOptions options = Options({"policy-show", "myapp"});
    options.env["AS_SERVER"] = service.Url();
    for (const auto& [name, value] : c.env) options.env[name] = value;
    const ProcessResult result = test_support::RunAutoScaling(options);
    const std::string failed =
        "FAILED\nError when trying to get auto-scaling policy of application 'myapp'.\nError: "
        "Get " +
        service.Url() + kPolicyPath + ": " + c.cause;
    EXPECT_TRUE(result.err.starts_with(failed)) << result.err;
    EXPECT_EQ(result.status, 1);
  }
}

TEST_F(HostileOutputTest, ALimitThatIsNoNumberIsAConfigurationError) {
  struct Case {
    std::string variable;
    std::string value;
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {"AS_STALL_TIMEOUT",
       "soon",
       {"policy-show", "myapp"},
       "configuration error: AS_STALL_TIMEOUT: \"soon\" is not a number of seconds (from 0.001 "
       "to a year)\n"},
      {"AS_MAX_ANSWER_SIZE",
       "1 TB\x1b",
       {"policy-show", "myapp"},
       "configuration error: AS_MAX_ANSWER_SIZE: \"1 TB\\x1b\" is not a size in bytes (a whole "
       "number above 0, or with KiB, MiB or GiB)\n"},
      {"AS_HISTORY_CELL_WIDTH",
       "-1",
       {"history-show", "myapp"},
       "configuration error: AS_HISTORY_CELL_WIDTH: \"-1\" is not a whole number\n"},
      {"AS_LOCK_WAIT",
       "86401",
       {"policy-show", "myapp"},
       "configuration error: AS_LOCK_WAIT: \"86401\" is not a whole number from 0 to 86400\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    ProcessOptions options = Options(c.args);
    options.env[c.variable] = c.value;
    const ProcessResult result = test_support::RunAutoScaling(options);
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(result.status, 1);
  }
  EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
