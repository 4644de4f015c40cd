// Workload files as spreadsheets and monitoring tools export them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox/engine/workload.h"

namespace sandbox {
namespace {

TEST(WorkloadFileTest, FileErrorsNameTheLineAndTheReason) {
  struct Case {
    const char* text;
    // Compared as a whole, so a change to the wording, the metric list or the column list has to
    // be made here too. Input quoted in a message has control bytes escaped: the raw escape byte
    // in the metric name comes back as the four characters \x1b.
    const char* error;
  };
  // Neighbouring rows differ on purpose. "45%" in three fields is a demand with a stray unit and
  // gets the hint about instances, while "45ms" in four fields is a value whose unit does not
  // belong to Memory. The CR LF row shows that the carriage return is not taken into a field.
  const Case cases[] = {
      {"0,Memory\n",
       "w.csv:1: expected 3 fields (time, metric, demand) or 4 (time, metric, value, instances), "
       "found 2"},
      {"# comment\n\nsoon,*,5\n",
       "w.csv:3: the time 'soon' is neither an offset (90, 15m, 1h30m) nor a timestamp "
       "(2025-01-15T08:00:00Z, 2025-01-15 09:00, 1736928000)"},
      {"0,CPU,5\n",
       "w.csv:1: unknown metric 'CPU' (Memory, Throughput, ResponseTime, "
       "JVMHeapUsage, or * for "
       "all)"},
      {"0,*,-1\n",
       "w.csv:1: the demand '-1' is not a number of requests per second from 0 to "
       "1e9"},
      {"0,*,nan\n",
       "w.csv:1: the demand 'nan' is not a number of requests per second from 0 "
       "to 1e9"},
      {"1h,*,5\r\n30m,*,5\r\n", "w.csv:2: the time '30m' is before the previous * point"},
      {"0,*,5\n2025-01-15T08:00:00Z,*,5\n",
       "w.csv:2: a timestamp in a file of offsets: 2025-01-15T08:00:00Z"},
      {"0,\x1b[31m,5\n",
       "w.csv:1: unknown metric '\\x1b[31m' (Memory, Throughput, ResponseTime, "
       "JVMHeapUsage, or * for all)"},
      {"time,metric,demand\n# nothing\n", "w.csv: no demand points"},
      {"0,*,5\n\"15m,*,5\n", "w.csv:2: a quoted field is not closed"},
      {"\"0\"x,*,5\n", "w.csv:1: text after the closing quote of a field"},
      {"time,metric,rps\n",
       "w.csv:1: unknown column 'rps' (time, metric, demand, value, instances)"},
      {"time,metric,value\n",
       "w.csv:1: a value column needs an instances column: the count it was "
       "observed at"},
      {"0,Memory,45%\n",
       "w.csv:1: the demand '45%' is not a number of requests per second from 0 to 1e9 (a value in "
       "the metric's own unit goes with the instance count it was observed at: "
       "time,metric,value,instances)"},
      {"0,Memory,45ms,3\n",
       "w.csv:1: the value '45ms' is not a Memory value, a number of % from 0 "
       "to 1e9"},
      {"0,*,45,3\n", "w.csv:1: a value in a metric's own unit needs its metric, not *"},
      {"0,Memory,45,0\n",
       "w.csv:1: the instance count '0' is not a whole number from 1 to 1000000000"},
      {"2025-01-15 08:00,*,5\n2025-01-15T09:00:00Z,*,5\n",
       "w.csv:2: a timestamp in a file of local times: 2025-01-15T09:00:00Z"},
      {"2025-01-15T08:00:00+01:60,*,5\n",
       "w.csv:1: the time '2025-01-15T08:00:00+01:60' is neither an offset (90, 15m, 1h30m) nor a "
       "timestamp (2025-01-15T08:00:00Z, 2025-01-15 09:00, 1736928000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto workload = Workload::ParseCsv(c.text, "w.csv");
    // error() is read only once the parse is known to have failed. The assertion leaves the whole
    // test, so rows after a text that parses are not run.
    ASSERT_FALSE(workload);
    EXPECT_EQ(workload.error(), c.error);
  }
  // Nothing was read, so the message has the path and the system's reason but no line number.
  EXPECT_EQ(Workload::ReadCsv("/nonexistent/w.csv").error(),
            "/nonexistent/w.csv: cannot be read: No such file or directory");
}

TEST(WorkloadFileTest, InterpolatesPerMetricWithStarForTheRest) {
  auto workload = Workload::ParseCsv(
      "time,metric,demand\n0,Memory,100\n1h,Memory,200\n"
      "2025-01-15T08:00:00Z,*,7\n",
      "w.csv");
  ASSERT_FALSE(workload);  // one kind of time per file
  // Times have to rise within one metric, not through the file: 0 for * may follow 1h for Memory.
  workload = Workload::ParseCsv("time,metric,demand\n0,Memory,100\n1h,Memory,200\n0,*,7\n", "w");
  ASSERT_TRUE(workload) << workload.error();
  // The last argument is the start that offsets count from. 1850 - 50 is 1800 s, halfway from 100
  // at 0 to 200 at 1h, hence 150.
  EXPECT_DOUBLE_EQ(workload->Demand("Memory", 1800 + 50, 0, 50), 150);
  // Past its last point a metric keeps that point's value; it neither extrapolates nor falls back
  // to *.
  EXPECT_DOUBLE_EQ(workload->Demand("Memory", 9999, 0, 0), 200);
  EXPECT_DOUBLE_EQ(workload->Demand("Throughput", 9999, 0, 0), 7);
  EXPECT_TRUE(workload->Covers("ResponseTime"));
  auto memoryOnly = Workload::ParseCsv("0,Memory,1\n", "w");
  EXPECT_FALSE(memoryOnly->Covers("Throughput"));
  // The first row looks later but is 08:00:00 UTC once its +0100 is taken off, so the rows are in
  // order and ten seconds apart. The instant five seconds in reads 15.
  auto stamped =
      Workload::ParseCsv("2025-01-15T09:00:00+0100,*,10\n2025-01-15T08:00:10Z,*,20\n", "w");
  ASSERT_TRUE(stamped);
  EXPECT_DOUBLE_EQ(stamped->Demand("Memory", 1736928005, 0, 0), 15);
}

TEST(WorkloadFileTest, ReadsExportsQuotedWithUnitsAndObservedValues) {
  // A byte-order mark, CR LF, a header in its own order, quoted fields (one
  // with a quote and a line break inside a comment-free field), a step
  // change at 1h and compound offsets.
  auto workload = Workload::ParseCsv(
      "\xEF\xBB\xBF\"metric\",\"time\",\"demand\"\r\n"
      "\"Throughput\",\"0\",\"100\"\r\n"
      "Throughput,1h,200\r\n"
      "Throughput,1h,50\r\n"
      "\"Throughput\", \"1h30m\" ,80\r\n",
      "w.csv");
  ASSERT_TRUE(workload) << workload.error();
  EXPECT_DOUBLE_EQ(workload->Demand("Throughput", 1800, 0, 0), 150);
  // Two rows at 1h make a step. Up to that second the line still climbs towards the first of them,
  // 200, so one second earlier it is short by 100 / 3600.
  EXPECT_DOUBLE_EQ(workload->Demand("Throughput", 3599, 0, 0), 200 - 100.0 / 3600);
  // At the shared time itself the later row wins, so the order of rows with equal times matters.
  EXPECT_DOUBLE_EQ(workload->Demand("Throughput", 3600, 0, 0), 50);
  // 4500 s is 900 s into the 1800 s between 1h and 1h30m: 50 + 30 / 2 = 65.
  EXPECT_DOUBLE_EQ(workload->Demand("Throughput", 4500, 0, 0), 65);
  EXPECT_FALSE(workload->Covers("Memory"));

  // Observed values become demand through the model: Memory 45 % at 3
  // instances is (45 - 20) / 0.6 × 3; ResponseTime 100 ms at 2 is
  // 250 × (1 - 50 / 100) × 2; Throughput is per instance.
  MetricModel model;
  auto observed = Workload::ParseCsv(
      "time,metric,value,instances\n0,Memory,45%,3\n0,ResponseTime,100ms,2\n"
      "0,Throughput,70,4\n0,JVMHeapUsage,\"55 %\",1\n",
      "o.csv", model);
  ASSERT_TRUE(observed) << observed.error();
  EXPECT_DOUBLE_EQ(observed->Demand("Memory", 0, 0, 0), 125);
  EXPECT_DOUBLE_EQ(observed->Demand("ResponseTime", 0, 0, 0), 250);
  EXPECT_DOUBLE_EQ(observed->Demand("Throughput", 0, 0, 0), 280);
  // Heap readings follow 30 + 0.5 per request on an instance, so 55 % at one instance is (55 - 30)
  // / 0.5 = 50.
  EXPECT_DOUBLE_EQ(observed->Demand("JVMHeapUsage", 0, 0, 0), 50);
  EXPECT_TRUE(observed->Warnings().empty());
  model.memoryAtRest = 35;
  auto calibrated =
      Workload::ParseCsv("0,Memory,45,3\n1m,Memory,10,3\n2m,Memory,100,3\n", "c.csv", model);
  ASSERT_TRUE(calibrated) << calibrated.error();
  // The resting level replaces the 20 of the default model: (45 - 35) / 0.6 × 3 = 50.
  EXPECT_DOUBLE_EQ(calibrated->Demand("Memory", 0, 0, 0), 50);
  EXPECT_DOUBLE_EQ(calibrated->Demand("Memory", 60, 0, 0), 0);
  // 100 % is a ceiling that many demands share, so the smallest is taken: (100 - 35) / 0.6 × 3 =
  // 325.
  EXPECT_DOUBLE_EQ(calibrated->Demand("Memory", 120, 0, 0), 325);
  EXPECT_EQ(calibrated->Warnings(),
            (std::vector<std::string>{
                "c.csv: 1 Memory values are at or below 35 %, what an idle instance reports "
                "under the metric model: they read as no demand (--model sets the model's "
                "constants)",
                "c.csv: 1 Memory values are at the 100 % the metric model never exceeds: they "
                "read as the least demand that reaches it"}));
}

TEST(WorkloadFileTest, TimesAsOffsetsInstantsEpochsAndLocalTimes) {
  // 2025-01-15 08:00:00 UTC in every form an instant takes.
  const int64_t eight = 1736928000;
  for (const char* time :
       {"2025-01-15T08:00:00Z", "2025-01-15t09:00:00+01:00", "2025-01-15 09:00:00+0100",
        "2025-01-15T08:00:00.000z", "1736928000", "1736928000000"}) {
    SCOPED_TRACE(time);
    // The second row is in epoch seconds whatever the first one uses, so all these forms must
    // count as one kind of time within a file.
    auto workload = Workload::ParseCsv(std::string(time) + ",*,10\n1736928010,*,20\n", "w");
    ASSERT_TRUE(workload) << workload.error();
    // A form read too late would break the order of the rows, and one read an hour early would
    // give almost 20 here instead of 15.
    EXPECT_DOUBLE_EQ(workload->Demand("Memory", eight + 5, 0, 0), 15);
  }
  // A local time follows the policy's local clock: the demand at 09:00
  // local is read at the local seconds the engine gives.
  auto local = Workload::ParseCsv("2025-01-15 09:00,*,10\n2025-01-15 09:00:10,*,20\n", "w");
  ASSERT_TRUE(local) << local.error();
  // Only the third argument, the local clock's reading, matters for local times; the instant and
  // the start are left at 0.
  EXPECT_DOUBLE_EQ(local->Demand("Memory", 0, eight + 3600 + 5, 0), 15);
  // A plain number below 1e9 is an offset in seconds.
  auto offsets = Workload::ParseCsv("999999999,*,10\n", "w");
  ASSERT_TRUE(offsets);
  EXPECT_DOUBLE_EQ(offsets->Demand("Memory", 1000, 0, 1000), 10);
}

TEST(WorkloadFileTest, CoverageOfTheWindowIsToldAsWarnings) {
  ZoneClock utc("UTC");
  const int64_t start = 1736928000000;  // 2025-01-15 08:00 UTC
  auto offsets = Workload::ParseCsv("1h,*,10\n1h30m,*,20\n2h,*,30\n5h,*,1\n", "w.csv");
  ASSERT_TRUE(offsets);
  // Both metrics draw on the * points, yet each warning appears once, under *. The 5h point is
  // beyond the three-hour window but still shapes the line from 2h to the window's end.
  EXPECT_EQ(
      offsets->CoverageWarnings({"Memory", "Throughput"}, start, start + 3 * 3600000, utc),
      (std::vector<std::string>{
          "w.csv: the * demand starts at +1h 0m, 1h 0m after the window does: it is held flat "
          "at its first value, 10 requests/s, until then",
          "w.csv: 1 of the 4 * points lie outside the window (1 after +3h 0m): "
          "they count only for the demand at its edges"}));
  // Timestamps are reported as calendar times in the given zone, where offsets were shown as +1h
  // 0m. When all points precede the window, this one warning is enough and the points outside are
  // not counted as well.
  auto early = Workload::ParseCsv(
      "2025-01-14T00:00:00Z,Memory,10\n2025-01-14T01:00:00Z,Memory,20\n", "e.csv");
  ASSERT_TRUE(early);
  EXPECT_EQ(early->CoverageWarnings({"Memory"}, start, start + 3600000, utc),
            (std::vector<std::string>{
                "e.csv: the Memory demand ends at 2025-01-14 01:00, before the window starts at "
                "2025-01-15 08:00: it is held flat at its last value, 20 requests/s, throughout"}));
  // Points exactly on the window's start and end count as inside, so full coverage brings no
  // warning.
  auto exact = Workload::ParseCsv("0,*,10\n30m,*,20\n1h,*,30\n", "x.csv");
  EXPECT_TRUE(exact->CoverageWarnings({"Memory"}, start, start + 3600000, utc).empty());
  EXPECT_TRUE(Workload::BuiltIn().CoverageWarnings({"Memory"}, start, start + 1, utc).empty());
}

}  // namespace
}  // namespace sandbox
