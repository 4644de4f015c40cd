#include "as/plugin/commands/history_cells.h"

#include <charconv>

#include "as/plugin/commands/history_time.h"
#include "as/plugin/commands/metrics.h"
#include "as/plugin/i18n/i18n.h"
#include "as/plugin/i18n/sentence.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace as::plugin::commands {
namespace {

using i18n::T;

// Stands for the value while a message is split; no catalogue holds it.
constexpr std::string_view kMarker = "\x1e\x1f\x1e";

template <class Integer>
void appendInteger(std::string& out, Integer value) {
  char buffer[48];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

// 128-bit integers (a GNU extension, named once here).
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 WideMagnitude;

// A 128-bit integer in decimal.
void appendInteger(std::string& out, Wide value) {
  const bool negative = value < 0;
  auto magnitude =
      negative ? -static_cast<WideMagnitude>(value) : static_cast<WideMagnitude>(value);
  char buffer[48];
  char* end = buffer + sizeof buffer;
  char* at = end;
  do {
    *--at = static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude > 0);
  if (negative) *--at = '-';
  out.append(at, end);
}

}  // namespace

HistoryCells::Message::Message(std::string_view id, std::string_view name) {
  // T fills the placeholder wherever the translation has it (or nowhere,
  // for a text without it), so the parts around the marker are the
  // message for every value.
  const std::string filled = T(id, {{std::string(name), std::string(kMarker)}});
  std::size_t start = 0;
  for (std::size_t at = filled.find(kMarker); at != std::string::npos;
       at = filled.find(kMarker, start)) {
    parts_.push_back(filled.substr(start, at - start));
    start = at + kMarker.size();
  }
  parts_.push_back(filled.substr(start));
}

void HistoryCells::Message::Append(std::string& out, std::string_view value) const {
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (i > 0) out += value;
    out += parts_[i];
  }
}

HistoryCells::HistoryCells()
    : failed_(T("Failed")),
      completed_(T("Completed")),
      inProgress_(T("In Progress")),
      lowerThan_(T("is lower than")),
      higherThan_(T("is higher than")),
      belowMinimum_(T("Current instance number less than the minimum instance count.")),
      aboveMaximum_(T("Current instance number greater than the maximum instance count.")),
      forSeconds_("for {{.BreachDuration}} seconds", "BreachDuration"),
      recurringSchedule_("Recurring schedule {{.Datetime}} triggered.", "Datetime"),
      specificDate_("Specific date schedule {{.Datetime}} triggered.", "Datetime"),
      add_("Add {{.Gap}} instance(s).", "Gap"),
      remove_("Remove {{.Gap}} instance(s).", "Gap") {}

std::vector<std::string> HistoryCells::Headers() const {
  return {T("Status"), T("Start Time"),  T("Duration"),
          T("Event"),  T("Description"), T("Instances After")};
}

void HistoryCells::AppendStatus(std::string& out, std::string_view status) const {
  if (status == "FAILED") {
    out += failed_;
  } else if (status == "COMPLETED") {
    out += completed_;
  } else if (status == "REALIZING") {
    out += inProgress_;
  }
}

void HistoryCells::AppendStartTime(std::string& out, std::int64_t startMilliseconds) const {
  appendRFC1123Time(out, zone_, startMilliseconds);
}

void HistoryCells::AppendDuration(std::string& out, std::int64_t startMilliseconds,
                                  std::int64_t endMilliseconds) {
  // One current time for the whole table, so that a row measures the same
  // when it is printed.
  if (endMilliseconds == 0 && !now_) now_ = std::chrono::system_clock::now();
  appendDuration(out, startMilliseconds, endMilliseconds,
                 now_.value_or(std::chrono::system_clock::time_point()));
}

void HistoryCells::AppendEvent(std::string& out, const models::HistoryRecord& record) {
  if (record.ScheduleType == "RECURRING" || record.ScheduleType == "SPECIFICDATE") {
    scratch_.clear();
    appendScheduleTime(scratch_, zone_, record.StartTime);
    (record.ScheduleType == "RECURRING" ? recurringSchedule_ : specificDate_).Append(out, scratch_);
    return;
  }
  if (!record.ScheduleType.empty()) return;

  const models::Trigger& trigger = record.Trigger;
  if (trigger.TriggerType == "PolicyChange") {
    out += record.InstancesBefore < record.InstancesAfter ? belowMinimum_ : aboveMaximum_;
    return;
  }
  // Histories repeat a few rules, so their sentences are kept.
  eventKey_.clear();
  eventKey_ += trigger.Metrics;
  eventKey_ += '\0';
  eventKey_ += trigger.ThresholdType;
  eventKey_ += '\0';
  appendInteger(eventKey_, trigger.Threshold);
  eventKey_ += '\0';
  appendInteger(eventKey_, trigger.BreachDuration);
  if (const auto known = events_.find(eventKey_); known != events_.end()) {
    out += known->second;
    return;
  }
  // The threshold is followed by its metric's unit, as the policy sentences
  // write it, so that 80% memory does not read as 80 seconds. The four parts
  // are joined as the language writes words: with blanks, or none in
  // Chinese and Japanese.
  std::string threshold;
  appendInteger(threshold, trigger.Threshold);
  threshold += MetricUnit(trigger.Metrics);
  std::string duration;
  appendInteger(duration, trigger.BreachDuration);
  std::string forSeconds;
  forSeconds_.Append(forSeconds, duration);
  std::string event = i18n::EndSentence(
      i18n::JoinWords({sdk::tarvenn::terminal::VisibleText(MetricLabel(trigger.Metrics)),
                       trigger.ThresholdType == "lower"   ? lowerThan_
                       : trigger.ThresholdType == "upper" ? higherThan_
                                                          : std::string(),
                       threshold, forSeconds}));
  out += event;
  // A history of ever new rules must not grow the memory without bound.
  if (events_.size() >= kKeptEvents) events_.clear();
  events_.emplace(eventKey_, std::move(event));
}

void HistoryCells::AppendDescription(std::string& out, std::int64_t instancesBefore,
                                     std::int64_t instancesAfter) const {
  // Wide enough that counts at the ends of the 64-bit range cannot overflow.
  const Wide gap = static_cast<Wide>(instancesAfter) - instancesBefore;
  if (gap == 0) return;
  std::string digits;
  appendInteger(digits, gap > 0 ? gap : -gap);
  (gap > 0 ? add_ : remove_).Append(out, digits);
}

void HistoryCells::AppendRow(std::string& buffer, std::size_t (&ends)[kColumns],
                             const models::HistoryRecord& record) {
  buffer.clear();
  AppendStatus(buffer, record.Status);
  ends[0] = buffer.size();
  AppendStartTime(buffer, record.StartTime);
  ends[1] = buffer.size();
  AppendDuration(buffer, record.StartTime, record.EndTime);
  ends[2] = buffer.size();
  AppendEvent(buffer, record);
  ends[3] = buffer.size();
  AppendDescription(buffer, record.InstancesBefore, record.InstancesAfter);
  ends[4] = buffer.size();
  appendInteger(buffer, record.InstancesAfter);
  ends[5] = buffer.size();
}

}  // namespace as::plugin::commands
