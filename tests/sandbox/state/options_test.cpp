/*
 * Checks that a list of command-line arguments becomes either a filled options object or one exact
 * error text. Accepted lists come first and are compared field by field; a table of refused lists
 * follows, each paired with its whole message. The parses are independent, as each call gets its
 * own arguments.
 */
#include "sandbox/state/options.h"

#include <gtest/gtest.h>

namespace sandbox {
namespace {

TEST(OptionsTest, ReadsValuesAndRefusesBadOnes) {
  // Both spellings of a value are mixed here: as the next argument (`--port 8443`) and joined by
  // an equals sign (`--token-ttl-requests=3`).
  auto options = ParseOptions({"--port", "8443", "--http", "--token-ttl-requests=3", "--apps",
                               "a,b", "--now", "1000", "--init-config", "/tmp/x"});
  ASSERT_TRUE(options);
  EXPECT_EQ(options->port, 8443);
  EXPECT_TRUE(options->plainHttp);
  EXPECT_EQ(options->tokenTtlRequests, 3);
  EXPECT_EQ(options->apps, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(options->nowMillis, 1000);
  EXPECT_EQ(options->initConfigDir, "/tmp/x");

  auto session =
      ParseOptions({"-h", "-v", "--log", "/tmp/l", "--workload=w.csv", "--init-config", "/tmp/c"});
  ASSERT_TRUE(session);
  EXPECT_TRUE(session->help);
  EXPECT_TRUE(session->verbose);
  EXPECT_EQ(session->logFile, "/tmp/l");
  EXPECT_EQ(session->workloadFile, "w.csv");
  EXPECT_EQ(session->dataFile, "/tmp/c/sandbox-state.json");  // beside the login
  // An explicit `--data` wins over the path derived from `--init-config`; with neither given, the
  // path stays empty.
  EXPECT_EQ(ParseOptions({"--init-config", "/tmp/c", "--data", "/tmp/d"})->dataFile, "/tmp/d");
  EXPECT_EQ(ParseOptions({})->dataFile, "");

  auto counts = ParseOptions({"--history-records", "100000", "--history-records=myapp=7"});
  ASSERT_TRUE(counts);
  // A bare number is stored under the empty key. In `--history-records=myapp=7` the first equals
  // sign ends the option name and the second splits `myapp` from 7.
  EXPECT_EQ(counts->historyRecords, (std::map<std::string, int64_t>{{"", 100000}, {"myapp", 7}}));

  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // `--http` is a flag, so with `=yes` attached the whole argument is unknown. A lone comma holds
  // no name, and `other` is refused because no application of that name was configured.
  const Case cases[] = {
      {{"--port", "70000"}, "--port must be an integer from 0 to 65535: 70000"},
      {{"--port"}, "--port needs a value"},
      {{"--bind", "0.0.0.0"}, "unknown argument: --bind"},
      {{"--http=yes"}, "unknown argument: --http=yes"},
      {{"--apps", ","}, "--apps needs at least one name"},
      {{"--history-records", "many"},
       "--history-records must be an integer from 0 to 1000000: many"},
      {{"--history-records", "other=5"},
       "--history-records names an application the space does not have: other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto refused = ParseOptions(c.arguments);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), c.error);
  }
}

}  // namespace
}  // namespace sandbox
