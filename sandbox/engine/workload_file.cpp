// Workload files: CSV as spreadsheets and monitoring tools export it.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "sandbox/common/bounded_file.h"
#include "sandbox/common/command_line.h"
#include "sandbox/common/timestamp.h"
#include "sandbox/common/visible_text.h"
#include "sandbox/engine/run_summary.h"
#include "sandbox/engine/workload.h"
#include "sandbox/policy/default_values.h"

namespace sandbox {
namespace {

// 16 << 20 is 16777216 bytes, the bound ReadCsv passes to ReadBoundedFile.
constexpr std::size_t kLargestFile = 16 << 20;
constexpr std::size_t kMostFields = 16;
constexpr double kLargestDemand = 1e9;
constexpr int64_t kMostInstances = 1000000000;
// A plain number from here on is seconds since 1970 (2001-09-09 and later),
// and from the second one milliseconds.
constexpr double kEpochSeconds = 1e9;
// 1736928000 lies between the two bounds and is read as seconds; 1736928000000 lies above both and
// is divided by 1000.
constexpr double kEpochMillis = 1e12;

// The origin a file's times count from. ParseCsv takes it from the first point and refuses a later
// point of another kind, since seconds from different origins cannot be put in one order.
enum class TimeKind { kOffset, kInstant, kLocal };

// The wording for the error about mixed kinds: the singular names the time at fault, the plural
// the rest of the file.
const char* kindName(TimeKind kind, bool plural) {
  switch (kind) {
    case TimeKind::kOffset:
      return plural ? "offsets" : "an offset";
    case TimeKind::kInstant:
      return plural ? "timestamps" : "a timestamp";
    case TimeKind::kLocal:
      break;
  }
  return plural ? "local times" : "a local time";
}

// One CSV record with the line it starts on, for error messages. firstQuoted keeps a first field
// written as "" or "#5" in quotes from being taken for a blank line or a comment.
struct Record {
  std::size_t line = 0;
  std::vector<std::string> fields;
  bool firstQuoted = false;
};

// Line breaks do not count as blanks, so trimming a field never runs past the end of its record.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits the text into records of fields, RFC 4180: a field in double
// quotes may hold commas, line breaks and "" for a quote.
std::expected<std::vector<Record>, std::string> splitRecords(std::string_view text,
                                                             const std::string& file) {
  // Left in place, the mark would become part of the first field, and a header there would no
  // longer be recognised.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<Record> records;
  std::size_t line = 1;
  std::size_t i = 0;
  const std::size_t size = text.size();
  while (i < size) {
    Record record;
    record.line = line;
    // Each pass reads one field. A comma leads to another pass even at the end of the text, so
    // "a," gives two fields, the second one empty.
    while (true) {
      while (i < size && isBlank(text[i])) ++i;
      std::string field;
      if (i < size && text[i] == '"') {
        // Line breaks inside the quotes advance `line`, so the opening line is kept for the error
        // about a quote that is never closed.
        const std::size_t opened = line;
        ++i;
        while (true) {
          if (i == size) {
            return std::unexpected(file + ":" + std::to_string(opened) +
                                   ": a quoted field is not closed");
          }
          if (text[i] == '"') {
            // The doubled quote is tested before the closing one, as both begin with the same
            // character.
            if (i + 1 < size && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
        while (i < size && isBlank(text[i])) ++i;
        if (i < size && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          return std::unexpected(file + ":" + std::to_string(line) +
                                 ": text after the closing quote of a field");
        }
        // The field is not stored yet, so an empty list means this is the first field of the
        // record.
        if (record.fields.empty()) record.firstQuoted = true;
      } else {
        const std::size_t start = i;
        while (i < size && text[i] != ',' && text[i] != '\n' && text[i] != '\r') ++i;
        std::size_t end = i;
        while (end > start && isBlank(text[end - 1])) --end;
        // An unquoted field loses the blanks at both ends; a quote in its middle stays as plain
        // text.
        field.assign(text.substr(start, end - start));
      }
      record.fields.push_back(std::move(field));
      // Checked after each field, so an overlong record stops at its seventeenth field instead of
      // being collected whole.
      if (record.fields.size() > kMostFields) {
        return std::unexpected(file + ":" + std::to_string(record.line) + ": more than " +
                               std::to_string(kMostFields) + " fields");
      }
      if (i < size && text[i] == ',') {
        ++i;
        continue;
      }
      // The end of the record: LF, CR LF, a lone CR, or the end of the text.
      if (i < size && text[i] == '\r') ++i;
      if (i < size && text[i] == '\n') ++i;
      ++line;
      break;
    }
    // A line of blanks alone gives one empty unquoted field and is dropped. A line of two commas
    // gives three empty fields and is kept, to be judged by ParseCsv.
    const bool blank = record.fields.size() == 1 && record.fields[0].empty() && !record.firstQuoted;
    const bool comment = !record.firstQuoted && record.fields[0].starts_with('#');
    if (!blank && !comment) records.push_back(std::move(record));
  }
  return records;
}

// Reads exactly `count` digits starting at `at`, after checking that they fit in the text. When it
// returns false, *value may hold part of a number, so it counts only after true. The callers ask
// for at most 4 digits, which an int holds.
bool digits(std::string_view text, std::size_t at, std::size_t count, int* value) {
  if (at + count > text.size()) return false;
  *value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    *value = *value * 10 + (text[i] - '0');
  }
  return true;
}

// Takes the whole text or nothing: "12x", an empty text, "inf" and "nan" all give none. from_chars
// ignores the locale, so the decimal separator is a dot. Negative numbers pass; the callers refuse
// them.
std::optional<double> number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

struct Time {
  double seconds = 0;  // since the start, since 1970 UTC, or since 1970 local
  TimeKind kind = TimeKind::kOffset;
};

// "2025-01-15T08:00:00Z", "2025-01-15 09:00:00.5+01:00", "2025-01-15 08:00".
std::optional<Time> parseDateTime(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The size is tested before any character is indexed directly: the shortest form, "2025-01-15
  // 08:00", has 16 characters, which covers every position read here.
  if (!digits(text, 0, 4, &year) || text.size() < 16 || text[4] != '-' ||
      !digits(text, 5, 2, &month) || text[7] != '-' || !digits(text, 8, 2, &day) ||
      (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || !digits(text, 11, 2, &hour) ||
      text[13] != ':' || !digits(text, 14, 2, &minute)) {
    return std::nullopt;
  }
  std::size_t at = 16;
  double fraction = 0;
  if (at < text.size() && text[at] == ':') {
    if (!digits(text, at + 1, 2, &second)) return std::nullopt;
    // Moves past the colon and two digits, so that whatever is left after the optional fraction is
    // the zone.
    at += 3;
    if (at < text.size() && text[at] == '.') {
      std::size_t end = at + 1;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      if (end == at + 1) return std::nullopt;
      // The slice keeps its dot, so ".5" reads as 0.5.
      fraction = *number(text.substr(at, end - at));
      at = end;
    }
  }
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // ok() refuses dates the calendar does not have, such as 2025-02-30, which the digit checks let
  // through. A leap second written as :60 is refused too.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // Seconds since 1970 as if the clock shown were UTC: 1970-01-02 01:00 gives 86400 + 3600 =
  // 90000. The zone then decides whether this is the answer or still needs shifting.
  const double local =
      static_cast<double>(std::chrono::sys_days(date).time_since_epoch().count() * 86400 +
                          hour * 3600 + minute * 60 + second) +
      fraction;
  const std::string_view zone = text.substr(at);
  if (zone.empty()) return Time{local, TimeKind::kLocal};
  if (zone == "Z" || zone == "z") return Time{local, TimeKind::kInstant};
  int hours = 0, minutes = 0;
  // "+01:00" has six characters and its minutes start at 4; "+0100" has five and they start at 3.
  const bool colon = zone.size() == 6 && zone[3] == ':';
  if ((zone.size() != 5 && !colon) || (zone[0] != '+' && zone[0] != '-') ||
      !digits(zone, 1, 2, &hours) || !digits(zone, colon ? 4 : 3, 2, &minutes) || hours > 23 ||
      minutes > 59) {
    return std::nullopt;
  }
  // The offset says how far the zone is ahead of UTC, so it is subtracted: 09:00+01:00 becomes
  // 08:00 UTC.
  const double offset = (zone[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  return Time{local - offset, TimeKind::kInstant};
}

// "90", "90s", "15m", "1h30m", "1.5h", "2d", or seconds or milliseconds
// since 1970 as a plain number.
std::optional<Time> parseOffset(std::string_view text) {
  if (std::optional<double> plain = number(text)) {
    if (*plain < 0) return std::nullopt;
    // The larger bound is tested first, because a count of milliseconds passes both tests.
    if (*plain >= kEpochMillis) return Time{*plain / 1000, TimeKind::kInstant};
    if (*plain >= kEpochSeconds) return Time{*plain, TimeKind::kInstant};
    return Time{*plain, TimeKind::kOffset};
  }
  double seconds = 0;
  const std::string_view units = "dhms";
  std::size_t nextUnit = 0;  // units come in this order, each once
  // Each pass takes one number and its unit letter: "1h30m" adds 1 * 3600 and then 30 * 60, 5400
  // in all.
  while (!text.empty()) {
    std::size_t end = 0;
    while (end < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) {
      ++end;
    }
    // Digits with no unit after them fail here, so "1h30" is refused.
    if (end == text.size()) return std::nullopt;
    // The search starts behind the last unit used, so "30m1h" fails at its h. The position found
    // in "dhms" also picks the factor from `scale`, which has the same order.
    const std::size_t unit = units.find(text[end], nextUnit);
    std::optional<double> value = number(text.substr(0, end));
    if (unit == std::string_view::npos || !value || *value < 0) return std::nullopt;
    const double scale[] = {86400, 3600, 60, 1};
    seconds += *value * scale[unit];
    nextUnit = unit + 1;
    text.remove_prefix(end + 1);
  }
  return Time{seconds, TimeKind::kOffset};
}

// A value with its unit: "45", "45%", "45 %", "120ms".
struct Quantity {
  double value = 0;
  std::string unit;
};

// Works from the end of the text: letters, then one % in front of them, then blanks are cut off,
// and the rest must be a number from 0 to 1e9. "45 %" gives 45 and "%", "120ms" gives 120 and
// "ms". The unit is not judged here; ParseCsv compares it with the one it expects.
std::optional<Quantity> parseQuantity(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && std::isalpha(static_cast<unsigned char>(text[end - 1]))) --end;
  if (end > 0 && text[end - 1] == '%') --end;
  std::string unit(text.substr(end));
  std::string_view digitsPart = text.substr(0, end);
  while (!digitsPart.empty() && isBlank(digitsPart.back())) digitsPart.remove_suffix(1);
  std::optional<double> value = number(digitsPart);
  if (!value || *value < 0 || *value > kLargestDemand) return std::nullopt;
  return Quantity{*value, unit};
}

// Which field holds what.
struct Layout {
  // Positions count from 0, and an empty one marks a column the record does not have. Either
  // demand is set, or value and instances together; without metric the record goes to *.
  std::optional<std::size_t> time;
  std::optional<std::size_t> metric;
  std::optional<std::size_t> demand;
  std::optional<std::size_t> value;
  std::optional<std::size_t> instances;
  // With a header, the number of columns it names, which each later record has to match.
  std::size_t fields = 0;
};

// Folds case and drops _, - and blanks, so "Instance_Count" and "instance count" both become
// "instancecount", the form used as key in readHeader.
std::string columnKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c != '_' && c != ' ' && c != '-') {
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return key;
}

// A header has only letters, _, - and blanks in its fields, none of them empty; the digits of a
// time are enough to rule out a data record. A misspelt column name still passes, so that
// readHeader can report it by name.
bool looksLikeHeader(const Record& record) {
  for (const std::string& field : record.fields) {
    if (field.empty()) return false;
    for (char c : field) {
      if (!std::isalpha(static_cast<unsigned char>(c)) && c != '_' && c != ' ' && c != '-') {
        return false;
      }
    }
  }
  return true;
}

std::expected<Layout, std::string> readHeader(const Record& record) {
  Layout layout;
  layout.fields = record.fields.size();
  // Pointers to members let one loop fill whichever position a name stands for. Several names
  // share a position, so a header with both "date" and "timestamp" is refused as a repeated
  // column.
  const std::map<std::string, std::optional<std::size_t> Layout::*> names = {
      {"time", &Layout::time},           {"timestamp", &Layout::time},
      {"date", &Layout::time},           {"datetime", &Layout::time},
      {"metric", &Layout::metric},       {"metrictype", &Layout::metric},
      {"demand", &Layout::demand},       {"value", &Layout::value},
      {"instances", &Layout::instances}, {"instancecount", &Layout::instances}};
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    auto it = names.find(columnKey(record.fields[i]));
    if (it == names.end()) {
      return std::unexpected("unknown column '" + Visible(record.fields[i]) +
                             "' (time, metric, demand, value, instances)");
    }
    if (layout.*(it->second)) {
      return std::unexpected("the column '" + Visible(record.fields[i]) + "' comes twice");
    }
    layout.*(it->second) = i;
  }
  if (!layout.time) return std::unexpected("the header names no time column");
  // Equal answers mean both columns or neither, and either case is an error.
  if (layout.demand.has_value() == layout.value.has_value()) {
    return std::unexpected(
        "the header names a demand column (requests per second) or a value column (in the "
        "metric's own unit, with instances), one of them");
  }
  // Exactly one of demand and value is set by now, so a mismatch is either a value without its
  // count or a count beside a demand.
  if (layout.value.has_value() != layout.instances.has_value()) {
    return std::unexpected(layout.value
                               ? "a value column needs an instances column: the count it was "
                                 "observed at"
                               : "an instances column goes with a value column, not demand");
  }
  return layout;
}

// Counts of observed values the model cannot tell exactly, per metric.
struct Unclear {
  int64_t idle = 0;  // at or below the value at rest
  int64_t full = 0;  // at the ceiling
};

// %g keeps six significant digits and drops trailing zeros: 600 prints as "600", 1234567 as
// "1.23457e+06". The buffer holds any double in this form.
std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::optional<double> ParseOffset(std::string_view text) {
  std::optional<Time> time = parseOffset(text);
  // A plain number of 1e9 or more parses as an instant, so the test of the kind is what refuses it
  // here.
  if (!time || time->kind != TimeKind::kOffset) return std::nullopt;
  return time->seconds;
}

std::expected<Workload, std::string> Workload::ReadCsv(const std::string& path,
                                                       const MetricModel& model) {
  std::expected<std::string, FileReadError> text = ReadBoundedFile(path, kLargestFile);
  if (!text) return std::unexpected(text.error().message);
  return ParseCsv(*text, path, model);
}

// Splits the text into records, settles which field is which, and turns each data record into one
// point of its metric's series. The first fault ends the parse, so a Workload comes back only when
// every record could be read. Observed values go through `model` here, so later readers of the
// series deal with demand alone.
std::expected<Workload, std::string> Workload::ParseCsv(std::string_view text,
                                                        const std::string& name,
                                                        const MetricModel& model) {
  Workload workload;
  // A new Workload starts as the built-in one; with the flag left set, Demand would never look at
  // the points.
  workload.builtIn_ = false;
  workload.description_ = name;
  // This form is for messages only; description_ keeps the name as given.
  const std::string file = Visible(name, 200);
  std::expected<std::vector<Record>, std::string> records = splitRecords(text, file);
  if (!records) return std::unexpected(records.error());
  std::optional<Layout> header;
  std::optional<TimeKind> kind;
  std::map<std::string, Unclear> unclear;
  for (std::size_t index = 0; index < records->size(); ++index) {
    const Record& record = (*records)[index];
    auto fault = [&](const std::string& reason) {
      return std::unexpected(file + ":" + std::to_string(record.line) + ": " + reason);
    };
    const std::vector<std::string>& fields = record.fields;
    // Only the first record kept can be a header. Blank and comment lines above it are already
    // gone, so they do not hide it.
    if (index == 0 && looksLikeHeader(record)) {
      std::expected<Layout, std::string> read = readHeader(record);
      if (!read) return fault(read.error());
      header = *read;
      continue;
    }
    Layout layout;
    if (header) {
      layout = *header;
      if (fields.size() != layout.fields) {
        return fault("expected " + std::to_string(layout.fields) +
                     " fields as the header names, found " + std::to_string(fields.size()));
      }
    } else if (fields.size() == 3) {
      // In the order of Layout's members: time, metric, demand, value, instances, number of
      // fields. Without a header the choice is made per record, so records of three and four
      // fields may share a file.
      layout = {0, 1, 2, std::nullopt, std::nullopt, 3};
    } else if (fields.size() == 4) {
      layout = {0, 1, std::nullopt, 2, 3, 4};
    } else {
      return fault(
          "expected 3 fields (time, metric, demand) or 4 (time, metric, value, instances), "
          "found " +
          std::to_string(fields.size()));
    }

    const std::string& timeText = fields[*layout.time];
    // An instant can come from either parser: a date with a zone from the first, a plain number of
    // 1e9 or more from the second.
    std::optional<Time> time = parseDateTime(timeText);
    if (!time) time = parseOffset(timeText);
    if (!time) {
      return fault("the time '" + Visible(timeText) +
                   "' is neither an offset (90, 15m, 1h30m) nor a timestamp "
                   "(2025-01-15T08:00:00Z, 2025-01-15 09:00, 1736928000)");
    }
    // `kind` is still empty at the first point, which therefore sets the kind for the whole file.
    if (kind && *kind != time->kind) {
      return fault(std::string(kindName(time->kind, false)) + " in a file of " +
                   kindName(*kind, true) + ": " + Visible(timeText));
    }
    kind = time->kind;

    const std::string metric = layout.metric ? fields[*layout.metric] : "*";
    if (metric != "*" && !IsKnownMetricType(metric)) {
      return fault("unknown metric '" + Visible(metric) +
                   "' (Memory, Throughput, ResponseTime, JVMHeapUsage, or * for all)");
    }

    double demand = 0;
    if (layout.demand) {
      const std::string& demandText = fields[*layout.demand];
      std::optional<Quantity> quantity = parseQuantity(demandText);
      if (!quantity || !quantity->unit.empty()) {
        std::string reason = "the demand '" + Visible(demandText) +
                             "' is not a number of requests per second from 0 to 1e9";
        // A quantity that parsed but carries a unit, such as "45%", was probably observed on an
        // instance, so the four-field form is suggested. Text that is no number in range gets the
        // plain reason.
        if (quantity) {
          reason +=
              " (a value in the metric's own unit goes with the instance count it was "
              "observed at: time,metric,value,instances)";
        }
        return fault(reason);
      }
      demand = quantity->value;
    } else {
      if (metric == "*") return fault("a value in a metric's own unit needs its metric, not *");
      const std::string& valueText = fields[*layout.value];
      const std::string unit(MetricUnit(metric));
      // The units compared here start with a blank, for use in messages, while parseQuantity
      // returns them bare. For a metric with any other unit the result is empty, so its values
      // must be written without one.
      const std::string expected = unit == " %" ? "%" : unit == " ms" ? "ms" : "";
      std::optional<Quantity> quantity = parseQuantity(valueText);
      if (!quantity || (!quantity->unit.empty() && quantity->unit != expected)) {
        return fault("the value '" + Visible(valueText) + "' is not a " + metric +
                     " value, a number of" + unit + " from 0 to 1e9");
      }
      const std::string& countText = fields[*layout.instances];
      std::optional<int64_t> count = ParseInteger(countText, 1, kMostInstances);
      if (!count) {
        return fault("the instance count '" + Visible(countText) +
                     "' is not a whole number from 1 to " + std::to_string(kMostInstances));
      }
      const double value = quantity->value;
      // A metric that rests at 0 is not counted: its 0 plainly means no demand, so there is
      // nothing to warn about.
      if (value <= model.AtRest(metric) && model.AtRest(metric) > 0) ++unclear[metric].idle;
      if (std::optional<double> ceiling = model.Ceiling(metric); ceiling && value >= *ceiling) {
        ++unclear[metric].full;
      }
      // LoadAt gives the load of one instance, so a load of 50 seen with 4 instances is a demand
      // of 200.
      demand = model.LoadAt(metric, value) * static_cast<double>(*count);
      // Value and count each passed their own bound, but the product can still be too large: a
      // load of 2000 at 1000000 instances is 2e9.
      if (demand > kLargestDemand) {
        return fault("the value '" + Visible(valueText) + "' at " + std::to_string(*count) +
                     " instances is a demand above 1e9 requests per second");
      }
    }

    std::vector<Point>& points = workload.series_[metric];
    // Equal times pass and make a step; going back is refused because the interpolation needs
    // points in order. Each metric is compared with its own last point only, so a file may list
    // one metric after another.
    if (!points.empty() && time->seconds < points.back().time) {
      return fault("the time '" + Visible(timeText) + "' is before the previous " + metric +
                   " point");
    }
    points.push_back({time->seconds, demand});
  }
  // Reached with no data record at all, as in an empty file or one with a header alone. Past this
  // check every series has at least one point, which the readers' front() and back() depend on.
  if (workload.series_.empty()) return std::unexpected(file + ": no demand points");
  // Both flags stay false for offsets, which Demand then measures from the start of the
  // simulation.
  workload.absolute_ = kind == TimeKind::kInstant;
  workload.local_ = kind == TimeKind::kLocal;
  for (const auto& [metric, counts] : unclear) {
    if (counts.idle > 0) {
      workload.warnings_.push_back(
          file + ": " + std::to_string(counts.idle) + " " + metric + " values are at or below " +
          shortNumber(model.AtRest(metric)) + std::string(MetricUnit(metric)) +
          ", what an idle instance reports under the metric model: they read as no demand "
          "(--model sets the model's constants)");
    }
    // Only a metric with a ceiling can have been counted here, so Ceiling has a value to
    // dereference below.
    if (counts.full > 0) {
      workload.warnings_.push_back(
          file + ": " + std::to_string(counts.full) + " " + metric + " values are at the " +
          shortNumber(*model.Ceiling(metric)) + std::string(MetricUnit(metric)) +
          " the metric model never exceeds: they read as the least demand that reaches it");
    }
  }
  return workload;
}

// Puts the window on the file's own time axis and compares each series used with it. A series
// wholly on one side gives one warning; otherwise each edge and the points outside are reported
// separately.
std::vector<std::string> Workload::CoverageWarnings(const std::vector<std::string>& metricTypes,
                                                    int64_t startMillis, int64_t endMillis,
                                                    ZoneClock& clock) const {
  std::vector<std::string> warnings;
  if (builtIn_) return warnings;
  const std::string file = Visible(description_, 200);
  const double startSeconds = static_cast<double>(startMillis) / 1000;
  const double endSeconds = static_cast<double>(endMillis) / 1000;
  // The window in the file's own time.
  double from = 0;
  // Offsets count from the start, so by default the window runs from 0 to its length.
  double to = endSeconds - startSeconds;
  if (absolute_) {
    from = startSeconds;
    to = endSeconds;
  } else if (local_) {
    from = static_cast<double>(clock.LocalSeconds(startMillis / 1000));
    to = static_cast<double>(clock.LocalSeconds(endMillis / 1000));
  }
  // Shows a time on the file's axis: an offset as "+" and a duration, the others as a local date.
  // Local times are already in the zone and get a shift of 0; instants get the zone's offset at
  // that very moment.
  auto when = [&](double time) {
    if (!absolute_ && !local_) {
      return "+" + HumanDuration(static_cast<int64_t>(std::llround(time)));
    }
    const int64_t seconds = static_cast<int64_t>(std::floor(time));
    return FormatLocal(seconds, local_ ? 0 : clock.OffsetSeconds(seconds));
  };
  auto span = [](double seconds) {
    return HumanDuration(static_cast<int64_t>(std::llround(seconds)));
  };
  // Holds the series already handled. Two metric types that both fall back to * would otherwise
  // produce the same sentences twice.
  std::vector<std::string> told;
  for (const std::string& metricType : metricTypes) {
    auto it = series_.find(metricType);
    if (it == series_.end()) it = series_.find("*");
    if (it == series_.end() || std::find(told.begin(), told.end(), it->first) != told.end()) {
      continue;
    }
    told.push_back(it->first);
    const std::string& key = it->first;
    const std::vector<Point>& points = it->second;
    // One point is a constant demand: nothing to hold flat.
    if (points.size() < 2) continue;
    const std::string what = "the " + key + " demand";
    const std::string flat = " requests/s";
    // Gaps at the edges up to the points' usual spacing are no news.
    std::vector<double> spacings;
    for (std::size_t i = 1; i < points.size(); ++i) {
      spacings.push_back(points[i].time - points[i - 1].time);
    }
    // Puts the median gap in its place without a full sort, so a single long gap does not stretch
    // what counts as usual: gaps of 60, 60 and 3600 give index 3 / 2 = 1, which is 60.
    std::nth_element(spacings.begin(), spacings.begin() + spacings.size() / 2, spacings.end());
    const double usual = spacings.empty() ? 0 : spacings[spacings.size() / 2];
    const Point& first = points.front();
    const Point& last = points.back();
    if (last.time < from) {
      warnings.push_back(file + ": " + what + " ends at " + when(last.time) +
                         ", before the window starts at " + when(from) +
                         ": it is held flat at its last value, " + shortNumber(last.demand) + flat +
                         ", throughout");
      // The one sentence covers the whole window; going on would report the same gap again at the
      // edges.
      continue;
    }
    if (first.time >= to) {
      warnings.push_back(file + ": " + what + " starts at " + when(first.time) +
                         ", after the window ends at " + when(to) +
                         ": it is held flat at its first value, " + shortNumber(first.demand) +
                         flat + ", throughout");
      continue;
    }
    // With a usual spacing of 60, a first point 45 seconds into the window is passed over, and one
    // 300 seconds into it is reported.
    if (first.time - from > usual) {
      warnings.push_back(file + ": " + what + " starts at " + when(first.time) + ", " +
                         span(first.time - from) + " after the window does: it is held flat " +
                         "at its first value, " + shortNumber(first.demand) + flat +
                         ", until then");
    }
    if (to - last.time > usual) {
      warnings.push_back(file + ": " + what + " ends at " + when(last.time) + ", " +
                         span(to - last.time) + " before the window does: it is held flat " +
                         "at its last value, " + shortNumber(last.demand) + flat + ", after that");
    }
    // Both counts compare strictly, so a point exactly on an edge of the window counts as inside.
    const auto before = std::count_if(points.begin(), points.end(),
                                      [&](const Point& point) { return point.time < from; });
    const auto after = std::count_if(points.begin(), points.end(),
                                     [&](const Point& point) { return point.time > to; });
    // Points outside can still shape the demand: the last one before the window is the left end of
    // the line that leads into it.
    if (before + after > 0) {
      std::string where;
      if (before > 0) where = std::to_string(before) + " before " + when(from);
      if (after > 0) {
        where += (where.empty() ? "" : ", ") + std::to_string(after) + " after " + when(to);
      }
      warnings.push_back(file + ": " + std::to_string(before + after) + " of the " +
                         std::to_string(points.size()) + " " + key +
                         " points lie outside the window (" + where +
                         "): they count only for the demand at its edges");
    }
  }
  return warnings;
}

}  // namespace sandbox
