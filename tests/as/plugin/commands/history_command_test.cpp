/*
 * Checks two parts of the history command that can run without a server: printing a response as a
 * table and turning the time flags into points in time. Both are called directly, the first with
 * hand-built records and string streams, the second with arguments that went through the
 * command-line parser.
 */
#include "as/plugin/commands/history_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "as/plugin/commands/english_utc_test.h"
#include "cli/command_invocation.h"
#include "cli/flag.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin::commands {
namespace {

using models::HistoryRecord;
using models::HistoryResponse;

using HistoryCommandTest = EnglishUtcTest;

TEST_F(HistoryCommandTest, TranslateHistoryPrintsTheTableOrTheEmptySentence) {
  sdk::tarvenn::terminal::StringInput in("");
  sdk::tarvenn::terminal::StringOutput out;
  sdk::tarvenn::terminal::StringOutput err;
  sdk::tarvenn::terminal::UI ui(in, out, err);

  translateHistory(HistoryResponse{}, ui);  // data absent
  translateHistory(HistoryResponse{std::vector<HistoryRecord>{}, 0}, ui);
  EXPECT_EQ(out.Text(),
            "There is no scaling history record.\nThere is no scaling history record.\n");

  HistoryRecord grown;
  // The order is breach duration, metric, threshold, threshold type, trigger type; moving a field
  // of the struct would change what this line means.
  grown.Trigger = {120, "Memory", 80, "upper", "MetricRule"};
  grown.StartTime = 1488391200000;
  grown.EndTime = 1488391290000;
  grown.Status = "COMPLETED";
  grown.InstancesBefore = 2;
  grown.InstancesAfter = 4;
  // Status and schedule type are unknown and the count stays at 4, so three cells are blank, yet
  // the row is printed.
  HistoryRecord odd;
  odd.StartTime = 1488391200000;
  odd.EndTime = 1488391200250;
  odd.Status = "UNKNOWN";
  odd.ScheduleType = "OTHER";
  odd.InstancesBefore = 4;
  odd.InstancesAfter = 4;
  out.Clear();
  translateHistory(HistoryResponse{std::vector<HistoryRecord>{grown, odd}, 7}, ui);
  // A column is as wide as its longest cell plus three blanks: Completed has 9 letters, so Status
  // is padded to 12. The last column is not padded, only followed by three blanks. The 90000 ms
  // between start and end show as 1m30s.
  EXPECT_EQ(out.Text(),
            "Status      Start Time                      Duration   "
            "Event                                        Description          Instances After   \n"
            "Completed   Wed, 01 Mar 2017 18:00:00 UTC   1m30s      "
            "Memory is higher than 80% for 120 seconds.   Add 2 instance(s).   4   \n"
            "            Wed, 01 Mar 2017 18:00:00 UTC   250ms      "
            "                                                                  4   \n");
  EXPECT_EQ(err.Text(), "");
}

TEST_F(HistoryCommandTest, TimeFlagsAreUpperCasedAndOptional) {
  const std::vector<cli::Flag> flags = {cli::StringFlag("start-time", ""),
                                        cli::StringFlag("end-time", ""), cli::BoolFlag("json", "")};
  auto parse = [&](std::vector<std::string> args) {
    auto invocation = cli::ParseInvocation("history-show", flags, args);
    EXPECT_TRUE(invocation);
    return *invocation;
  };

  // The outer result fails on an unreadable time; the optional inside is empty when the flag was
  // not given. A flag given with an empty value, as further down, counts as unreadable.
  const auto absent = processTimeFlag("start-time", parse({"app"}));
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->has_value());

  const auto lower =
      processTimeFlag("start-time", parse({"app", "--start-time=1970-01-01t00:00:01z"}));
  ASSERT_TRUE(lower);
  ASSERT_TRUE(lower->has_value());
  // One second after the epoch, counted in microseconds.
  EXPECT_EQ((*lower)->time_since_epoch().count(), 1'000'000);

  const auto empty = processTimeFlag("end-time", parse({"app", "--end-time="}));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().Message(),
            "Unrecognized date time input: \nSupported formats are yyyy-MM-ddTHH:mm:ss+/-hhmm, "
            "yyyy-MM-ddTHH:mm:ss+/-hh:mm, yyyy-MM-ddTHH:mm:ssZ, each also with fractional seconds "
            "(ss.SSS)");

  const auto shown = processTimeFlag("end-time", parse({"app", "--end-time", "2017-03-01t10:00"}));
  ASSERT_FALSE(shown);
  // The t comes back as T because the message quotes the text after upper-casing.
  EXPECT_EQ(shown.error().Message(),
            "Unrecognized date time input: 2017-03-01T10:00\nSupported formats are "
            "yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ss+/-hh:mm, yyyy-MM-ddTHH:mm:ssZ, each "
            "also with fractional seconds (ss.SSS)");
}

}  // namespace
}  // namespace as::plugin::commands
