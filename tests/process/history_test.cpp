/*
 * Runs the executable's history-show command against a scripted HTTPS server and compares its
 * output, errors, exit status and requests with exact expectations. The fixture serves a default
 * history, and a test replaces it, or the answer to the application lookup, before it runs the
 * command. A successful run makes two requests, the lookup and then the history query. The
 * server's request list keeps growing within a test, so tests that loop over cases count from
 * where the list stood before the run. Options builds the arguments and environment for the other
 * helpers, and fixes the time zone so that printed times do not depend on the machine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "process/policy_command_fixture.h"

namespace {

using policy_commands::kAppFound;
using policy_commands::kAppsPath;
using policy_commands::kNoApp;
using test_support::ScriptedReply;

// Sets the status and body and leaves the other fields of the reply at their defaults. The tests
// assign the result to appsReply_, the answer to the application lookup.
ScriptedReply jsonReply(int status, std::string body) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

const std::string kHistoryPath = "/v1/autoscaler/apps/app-guid/scalinghistory";

// Four finished actions: a memory rule, a recurring schedule, a change of
// the instance limits and a specific date, from Wed 1 Mar 2017 18:00 UTC on.
const std::string kHistory = R"({"data":[
  {"startTime":1488391200000,"endTime":1488391290000,"status":"COMPLETED","errorCode":"",
   "instancesBefore":2,"instancesAfter":4,"scheduleType":"","timezone":"",
   "trigger":{"breachDuration":120,"metrics":"Memory","threshold":80,"thresholdType":"upper",
              "triggerType":"MetricRule"}},
  {"startTime":1488477600000,"endTime":1488477600250,"status":"FAILED","errorCode":"E1",
   "instancesBefore":4,"instancesAfter":2,"scheduleType":"RECURRING","timezone":"Asia/Tokyo"},
  {"startTime":1488535200000,"endTime":1488538800000,"status":"COMPLETED",
   "instancesBefore":5,"instancesAfter":3,
   "trigger":{"triggerType":"PolicyChange"}},
  {"startTime":1488535200000,"endTime":1488535201500,"status":"COMPLETED",
   "instancesBefore":3,"instancesAfter":3,"scheduleType":"SPECIFICDATE"}
],"timestamp":1488600000000})";

// history-show against the shared peers, with the local time zone chosen
// per run.
class HistoryShowTest : public policy_commands::PolicyCommandTest {
 protected:
  // Puts the four-record history in place for every test. A later Serve for the same path takes
  // over from it, which is how tests supply their own answers.
  void SetUp() override {
    PolicyCommandTest::SetUp();
    Serve("GET", kHistoryPath, 200, kHistory);
  }

  // How history-show runs: `args` after the command name, the local time
  // zone `zone`.
  test_support::ProcessOptions Options(const std::string& zone, std::vector<std::string> args,
                                       bool colours = false) const {
    test_support::ProcessOptions options;
    // `args` is this function's own copy, so putting the command name in front leaves the caller's
    // list as it was.
    args.insert(args.begin(), "history-show");
    options.args = std::move(args);
    options.env = test_support::HostEnvironment(config_.Path());
    options.env["AS_SERVER"] = server_.Url();
    // Set both ways, so that the expected text does not hang on whether the output is a terminal.
    options.env["ORVANECLOUD_COLOR"] = colours ? "true" : "false";
    options.env["LANG"] = "C";
    // Goes into the child's environment alone; the test process keeps its own zone.
    options.env["TZ"] = zone;
    return options;
  }
  test_support::ProcessResult RunIn(const std::string& zone, std::vector<std::string> args,
                                    bool colours = false) {
    return test_support::RunAutoScaling(Options(zone, std::move(args), colours));
  }
  // Uses UTC, so expected times can be written straight from the millisecond values.
  test_support::ProcessResult Run(std::vector<std::string> args) {
    return RunIn("UTC", std::move(args));
  }

  // The configuration files as they are now.
  std::map<std::string, std::string> ConfigFiles() const {
    // Tests take this before and after a run and compare the two, to show that history-show leaves
    // the user's configuration alone.
    return {{"config.json", config_.ReadFile("config.json")},
            {".cf/config.json", config_.ReadFile(".cf/config.json")}};
  }
};

TEST_F(HistoryShowTest, PrintsTheTableInTheLocalTimeZone) {
  struct Case {
    std::string zone;
    std::string table;
  };
  // Durations are endTime minus startTime: 90000 ms is 1m30s and 1500 ms is 1.5s. The schedule
  // events use the local zone too: the second record says Asia/Tokyo, yet 18:00 UTC appears as
  // 6:00 PM for UTC and 12:00 PM for Chicago. A policy change from 5 to 3 instances reads as being
  // above the maximum, and the last record, 3 to 3, has an empty description. Columns are as wide
  // as their longest cell plus three spaces, except that the last one is not padded to its
  // heading.
  const Case cases[] = {
      {"UTC",
       "Status      Start Time                      Duration   "
       "Event                                                              "
       "Description             Instances After   \n"
       "Completed   Wed, 01 Mar 2017 18:00:00 UTC   1m30s      "
       "Memory is higher than 80% for 120 seconds.                         Add 2 instance(s).      "
       "4   \n"
       "Failed      Thu, 02 Mar 2017 18:00:00 UTC   250ms      "
       "Recurring schedule Thu 6:00 PM triggered.                          Remove 2 instance(s).   "
       "2   \n"
       "Completed   Fri, 03 Mar 2017 10:00:00 UTC   1h0m0s     "
       "Current instance number greater than the maximum instance count.   Remove 2 instance(s).   "
       "3   \n"
       "Completed   Fri, 03 Mar 2017 10:00:00 UTC   1.5s       "
       "Specific date schedule Fri 10:00 AM triggered.                                             "
       "3   \n"},
      {"America/Chicago",
       "Status      Start Time                      Duration   "
       "Event                                                              "
       "Description             Instances After   \n"
       "Completed   Wed, 01 Mar 2017 12:00:00 CST   1m30s      "
       "Memory is higher than 80% for 120 seconds.                         Add 2 instance(s).      "
       "4   \n"
       "Failed      Thu, 02 Mar 2017 12:00:00 CST   250ms      "
       "Recurring schedule Thu 12:00 PM triggered.                         Remove 2 instance(s).   "
       "2   \n"
       "Completed   Fri, 03 Mar 2017 04:00:00 CST   1h0m0s     "
       "Current instance number greater than the maximum instance count.   Remove 2 instance(s).   "
       "3   \n"
       "Completed   Fri, 03 Mar 2017 04:00:00 CST   1.5s       "
       "Specific date schedule Fri 4:00 AM triggered.                                              "
       "3   \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const auto files = ConfigFiles();
    const auto result = RunIn(c.zone, {"myapp"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.table);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ConfigFiles(), files);
  }
  // Two runs, each asking for the application and then its history, in that order. Without time
  // flags the history path carries no query.
  EXPECT_THAT(RequestLines(), ::testing::ElementsAre(LookupLine(), "GET " + kHistoryPath,
                                                     LookupLine(), "GET " + kHistoryPath));
}

TEST_F(HistoryShowTest, AnUnfinishedActionShowsInProgressAndAGrowingDuration) {
  // An endTime of 0 means the action has not ended, so its duration runs up to the present. The
  // pattern asks for five or more digits of hours, which goes on matching as the clock advances.
  // The count rises from 1 to 2, so the policy change is described as being below the minimum.
  Serve("GET", kHistoryPath, 200, R"({"data":[{"startTime":1488391200000,"endTime":0,
      "status":"REALIZING","instancesBefore":1,"instancesAfter":2,
      "trigger":{"triggerType":"PolicyChange"}}]})");
  const auto result = Run({"myapp"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Measured against the clock: at least 70000 hours since March 2017, with
  // the clock's own fraction of a second.
  EXPECT_THAT(result.out,
              ::testing::MatchesRegex(
                  "Status +Start Time +Duration +Event +Description +Instances After   \n"
                  "In Progress   Wed, 01 Mar 2017 18:00:00 UTC   [1-9][0-9]{4,}h[0-9]+m[0-9.]+s   "
                  "Current instance number less than the minimum instance count\\.   "
                  "Add 1 instance\\(s\\)\\.   2   \n"));
}

// Longer than the 292 years a count of nanoseconds holds: shown exactly.
TEST_F(HistoryShowTest, ACenturiesLongActionShowsItsExactDuration) {
  // The span is 62135596800 + 10413792000 = 72549388800 seconds, and divided by 3600 that is
  // 20152608 hours. In nanoseconds it would overflow a signed 64-bit count.
  Serve("GET", kHistoryPath, 200, R"({"data":[{"startTime":-62135596800000,
      "endTime":10413792000000,"status":"COMPLETED","instancesBefore":1,"instancesAfter":2,
      "trigger":{"triggerType":"PolicyChange"}}]})");
  const auto result = Run({"myapp"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // From 0001-01-01 to 2300-01-01, both at midnight UTC.
  EXPECT_NE(result.out.find("Completed   Mon, 01 Jan 0001 00:00:00 UTC   20152608h0m0s   "),
            std::string::npos)
      << result.out;
}

TEST_F(HistoryShowTest, SendsOnlyTheGivenTimesAsWholeSecondsInMilliseconds) {
  struct Case {
    std::vector<std::string> flags;
    std::string query;
  };
  // Offsets are taken off and fractions dropped: 10:00 at +0800 is 02:00 UTC, and 12:00:00.999
  // becomes 43200000. Lower-case t and z and a one-digit hour are accepted. endTime stands before
  // startTime in the query even where the start flag comes first. A start equal to the end is sent
  // as it is: 05:34:48+00:00 and 07:34:48.5+02:00 both give 1797312888000.
  const Case cases[] = {
      {{}, ""},
      {{"--end-time=2017-03-01T10:00:00+0800"}, "?endTime=1488333600000"},
      {{"--start-time", "1970-01-01t12:00:00.999z", "--end-time", "1970-01-02T1:00:00-0100"},
       "?endTime=93600000&startTime=43200000"},
      // RFC 3339, as date -Iseconds and date -Ins print it.
      {{"--start-time=2026-12-15T05:34:48+00:00", "--end-time=2026-12-15T07:34:48.5+02:00"},
       "?endTime=1797312888000&startTime=1797312888000"},
      // Beyond the years of a nanosecond clock: exact, neither clamped nor
      // wrapped.
      {{"--start-time=2300-01-01T00:00:00Z"}, "?startTime=10413792000000"},
      {{"--start-time=0001-01-01T00:00:00Z", "--end-time=9999-12-31T23:59:59Z"},
       "?endTime=253402300799000&startTime=-62135596800000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    std::vector<std::string> args = {"myapp"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const auto before = server_.Requests().size();
    const auto result = Run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    const auto requests = RequestLines();
    // Exactly one lookup and one history query per case. This must hold before back() can be taken
    // for this run's query.
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_EQ(requests.back(), "GET " + kHistoryPath + c.query);
  }
}

// Response times are milliseconds, the unit policy-create asks them in,
// written after the number as the language writes units.
TEST_F(HistoryShowTest, ResponseTimeEventsAreInMilliseconds) {
  Serve("GET", kHistoryPath, 200, R"({"data":[
    {"startTime":1488391200000,"endTime":1488391201000,"status":"COMPLETED",
     "instancesBefore":2,"instancesAfter":3,"scheduleType":"",
     "trigger":{"breachDuration":120,"metrics":"ResponseTime","threshold":400,
                "thresholdType":"upper","triggerType":"MetricRule"}}]})");
  struct Case {
    std::string locale;
    std::string event;
  };
  // English puts a space between number and unit, Korean does not. The three spaces on either side
  // are column gaps, so the text has to fill the whole Event cell.
  const Case cases[] = {
      {"en_US", "   Response Time is higher than 400 ms for 120 seconds.   "},
      {"ko_KR", "   응답 시간 상한 임계값 400ms 이탈 상태가 120초 동안 지속됨.   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // Options keeps LANG at C for both cases, so the change of language has to come from here.
    UseLocale(c.locale);
    const auto result = Run({"myapp"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find(c.event), std::string::npos) << result.out;
  }
}

// A reader that goes away (head has its line) ends the run as SIGPIPE
// would: no message, and the shell sees status 141. A full disk and a
// closed descriptor still fail the run with the reason.
TEST_F(HistoryShowTest, AReaderThatGoesAwayEndsTheRunQuietly) {
  // 10,000 records: far more than a pipe holds, so the pipe is closed while
  // the table is still being written.
  std::string body = R"({"data":[)";
  // Records one minute apart and one minute long, so each starts as the one before it ends. The
  // comma goes in front of every record but the first, which keeps the list valid JSON.
  for (int i = 0; i < 10000; ++i) {
    if (i > 0) body += ',';
    body += R"({"startTime":)" + std::to_string(1488391200000 + i * 60000LL) + R"(,"endTime":)" +
            std::to_string(1488391260000 + i * 60000LL) +
            R"(,"status":"COMPLETED","instancesBefore":2,"instancesAfter":3,"scheduleType":"",)"
            R"("trigger":{"breachDuration":120,"metrics":"Memory","threshold":80,)"
            R"("thresholdType":"upper","triggerType":"MetricRule"}})";
  }
  body += R"(],"timestamp":1488600000000})";
  // A type the test server does not compress: brotli at its highest level
  // would take seconds for this answer.
  serviceReplies_["GET " + kHistoryPath] = {200, body, "application/octet-stream", {}};
  struct Case {
    std::string flags;
    std::string redirection;
    std::string firstLine;  // of the output
    std::string err;        // of the shell: the run's, then its status
  };
  // 141 is 128 plus 13, the number of SIGPIPE. Writes to /dev/full fail for lack of space, and >&-
  // starts the run with its standard output closed. Those two cases expect no output, so their
  // firstLine is empty and matches anything; their check is the error text.
  const Case cases[] = {
      {"", "| head -1", "Status ", "status 141\n"},
      {"--json", "| head -1", "{", "status 141\n"},
      {"", ">/dev/full", "", "FAILED\nwrite error: No space left on device\n\nstatus 1\n"},
      {"--json", ">&-", "", "FAILED\nwrite error: Bad file descriptor\n\nstatus 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags + " " + c.redirection);
    // Taken for its environment alone; the arguments are replaced by a bash script in the next
    // statement.
    test_support::ProcessOptions options = Options("UTC", {});
    // The executable's path is passed after the script and becomes $0, so it needs no quoting
    // inside the script. PIPESTATUS[0] is the status of history-show itself, where $? would give
    // that of head. The echo runs once the pipeline is over, so its line follows the run's own
    // errors on stderr.
    options.args = {"-c",
                    "\"$0\" history-show myapp " + c.flags + " " + c.redirection +
                        "; echo \"status ${PIPESTATUS[0]}\" >&2",
                    test_support::AutoScalingExecutable()};
    const auto result = test_support::RunProcess("/bin/bash", options);
    EXPECT_EQ(result.err, c.err);
    // This is bash's status, that of the final echo; the status of history-show is in the error
    // text.
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.starts_with(c.firstLine)) << result.out.substr(0, 200);
    // head lets one line through and the failing cases none, so more than one newline means the
    // redirection did not work as meant.
    EXPECT_LE(std::count(result.out.begin(), result.out.end(), '\n'), 1);
  }
}

TEST_F(HistoryShowTest, JsonPrintsTheDocumentWithTabs) {
  Serve(
      "GET", kHistoryPath, 200,
      R"({"data":[{"startTime":1,"endTime":2,"status":"<done>","instancesAfter":3}],"timestamp":9})");
  const auto result = Run({"myapp", "--json"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "{\n"
            "\t\"data\": [\n"
            "\t\t{\n"
            "\t\t\t\"startTime\": 1,\n"
            "\t\t\t\"endTime\": 2,\n"
            "\t\t\t\"status\": \"\\u003cdone\\u003e\",\n"
            "\t\t\t\"errorCode\": \"\",\n"
            "\t\t\t\"instancesBefore\": 0,\n"
            "\t\t\t\"instancesAfter\": 3,\n"
            "\t\t\t\"scheduleType\": \"\",\n"
            "\t\t\t\"timezone\": \"\",\n"
            "\t\t\t\"trigger\": {\n"
            "\t\t\t\t\"breachDuration\": 0,\n"
            "\t\t\t\t\"metrics\": \"\",\n"
            "\t\t\t\t\"threshold\": 0,\n"
            "\t\t\t\t\"thresholdType\": \"\",\n"
            "\t\t\t\t\"triggerType\": \"\"\n"
            "\t\t\t}\n"
            "\t\t}\n"
            "\t],\n"
            "\t\"timestamp\": 9\n"
            "}\n");

  // A missing list is printed as null, not as an empty list.
  Serve("GET", kHistoryPath, 200, R"({"timestamp":1})");
  const auto absent = Run({"myapp", "--json"});
  EXPECT_EQ(absent.out, "{\n\t\"data\": null,\n\t\"timestamp\": 1\n}\n");
}

// The answer is judged whole before anything is printed: a fault in its
// last record prints nothing but the error, as a table and as JSON.
TEST_F(HistoryShowTest, AFaultInTheLastRecordPrintsOnlyTheError) {
  // Two good records go ahead of the fault in each body, so a command that printed as it read
  // would leave them on stdout.
  const std::string first = R"({"startTime":1,"endTime":2,"status":"COMPLETED"})";
  struct Case {
    std::string body;
    std::string error;
  };
  // The first two bodies are valid JSON with a value of the wrong type, and the message names the
  // field by its path. The third is cut off: 9 characters of opening, two records of 48 with a
  // comma between them, and 16 for the last piece make 122, so the end of input is met at column
  // 123.
  const Case cases[] = {
      {R"({"data":[)" + first + "," + first + R"(,{"instancesAfter":1.5}],"timestamp":9})",
       "json: cannot unmarshal number 1.5 into field HistoryResponse.data.instancesAfter of type "
       "int64"},
      {R"({"data":[)" + first + "," + first + R"(,{"status":3}],"timestamp":9})",
       "json: cannot unmarshal number into field HistoryResponse.data.status of type string"},
      {R"({"data":[)" + first + "," + first + R"(,{"startTime":1})",
       "parse error at line 1, column 123: syntax error while parsing array - unexpected end of "
       "input; expected ']'"},
  };
  for (const Case& c : cases) {
    // Both forms must fail with the same text, so the choice of output cannot change how the
    // answer is judged.
    for (const bool json : {false, true}) {
      SCOPED_TRACE(c.body + (json ? " --json" : ""));
      Serve("GET", kHistoryPath, 200, c.body);
      const auto result = json ? Run({"myapp", "--json"}) : Run({"myapp"});
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "FAILED\nError when trying to query auto-scaling policy. Error: " +
                                c.error + "\n\n");
    }
  }
}

TEST_F(HistoryShowTest, AnEmptyHistoryPrintsOneSentence) {
  // An empty list and a null one mean the same to the table: a sentence on stdout and status 0,
  // not an error.
  for (const char* body : {R"({"data":[]})", R"({"data":null,"timestamp":5})"}) {
    SCOPED_TRACE(body);
    Serve("GET", kHistoryPath, 200, body);
    const auto result = Run({"myapp"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "There is no scaling history record.\n");
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(HistoryShowTest, FailuresInTheirOrder) {
  const std::string formats =
      "\nSupported formats are yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ss+/-hh:mm, "
      "yyyy-MM-ddTHH:mm:ssZ, each also with fractional seconds (ss.SSS)";
  struct Case {
    std::vector<std::string> args;
    std::string reply;  // the history answer's body (status 404 when set)
    std::string message;
    std::size_t requests;
  };
  // The request counts show the order of the checks: name, start time, end time, lookup, history.
  // The second case has an unknown application and two bad times, yet reports the start time alone
  // and sends nothing. 30 February is refused as a date, and +08 for its missing minutes. The
  // message shows the time with T and Z in capitals, even when they were typed small.
  const Case cases[] = {
      {{}, "", "Please specify the app name.", 0},
      {{"unknown", "--start-time=2017-03-01T10:00:00", "--end-time=bad"},
       "",
       "Failed to process flag '--start-time'. Error: Unrecognized date time input: "
       "2017-03-01T10:00:00" +
           formats,
       0},
      {{"myapp", "--start-time=2017-03-01T10:00:00Z", "--end-time=2017-02-30t10:00:00z"},
       "",
       "Failed to process flag '--end-time'. Error: Unrecognized date time input: "
       "2017-02-30T10:00:00Z" +
           formats,
       0},
      {{"myapp", "--end-time=2017-03-01T10:00:00+08"},
       "",
       "Failed to process flag '--end-time'. Error: Unrecognized date time input: "
       "2017-03-01T10:00:00+08" +
           formats,
       0},
      {{"unknown"}, "", "Cannot find application 'unknown'.", 1},
      {{"myapp"},
       R"({"error":"history is not available"})",
       "Error when trying to query auto-scaling policy. Error: history is not available",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The test for an empty list has to come first, since args[0] does not exist in the case
    // without a name.
    appsReply_ = jsonReply(200, c.args.empty() || c.args[0] == "myapp" ? kAppFound : kNoApp);
    // An empty reply leaves the fixture's history in place. The 404 is not taken back afterwards,
    // so a case added behind this one would meet it too.
    if (!c.reply.empty()) Serve("GET", kHistoryPath, 404, c.reply);
    const auto before = server_.Requests().size();
    const auto result = Run(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "FAILED\n" + c.message + "\n\n");
    // The server outlives the cases, so the count is the difference made by this run.
    EXPECT_EQ(server_.Requests().size() - before, c.requests);
  }
}

TEST_F(HistoryShowTest, TheMissingApplicationIsNamedInTheEntityColour) {
  appsReply_ = jsonReply(200, kNoApp);
  // The space in the name checks two things at once: that the message prints it as typed, and that
  // the query encodes it.
  const auto result = RunIn("UTC", {"my app"}, true);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // FAILED is in bold red and the name in cyan; the rest of the sentence stays plain.
  EXPECT_EQ(result.err, "\x1b[31;1mFAILED\x1b[0m\nCannot find application '" +
                            policy_commands::cyan("my app") + "'.\n\n");
  // In the query the colon becomes %3A and the space a plus sign. ElementsAre wants this one
  // request and no other, so the history is not asked for once the lookup finds nothing.
  EXPECT_THAT(RequestLines(),
              ::testing::ElementsAre(std::string("GET ") + kAppsPath + "?q=name%3Amy+app"));
}

TEST_F(HistoryShowTest, TheLookupErrorIsPassedOnUnchanged) {
  // A refusal by the lookup is shown by its code, error_code and description, one to a line. It
  // does not get the "Error when trying to query auto-scaling policy" text that goes before faults
  // in the history answer.
  appsReply_ =
      jsonReply(400, R"({"code":10010,"error_code":"CF-SpaceNotFound","description":"gone"})");
  const auto result = Run({"myapp"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "FAILED\nCode: 10010\nErrorCode: CF-SpaceNotFound\nDescription: gone\n\n");
  // The lookup's request alone: after its failure the command ends without asking for the history.
  EXPECT_EQ(server_.Requests().size(), 1u);
}

}  // namespace
