#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "as/plugin/models/history.h"
#include "sdk/common/types/local_zone.h"

namespace as::plugin::commands {

// The cells of history-show's table, made for many rows: the translated
// texts are looked up once, the local time zone is read once, the current
// time (for actions that have not ended) is taken once, at the first such
// action, and every cell is appended to a caller's buffer. Each row reads
// as getStatus, formatRFC1123Time, getDuration, getEvent, getDescription
// and the instance count would write it.
//
// Text from the service that reaches a cell (a metric name that no
// catalogue knows) is shown with its control characters escaped.
class HistoryCells {
 public:
  static constexpr std::size_t kColumns = 6;

  HistoryCells();

  // The six translated column headers.
  std::vector<std::string> Headers() const;

  void AppendStatus(std::string& out, std::string_view status) const;
  void AppendStartTime(std::string& out, std::int64_t startMilliseconds) const;
  void AppendDuration(std::string& out, std::int64_t startMilliseconds,
                      std::int64_t endMilliseconds);
  void AppendEvent(std::string& out, const models::HistoryRecord& record);
  void AppendDescription(std::string& out, std::int64_t instancesBefore,
                         std::int64_t instancesAfter) const;

  // The whole row of `record` into `buffer` (cleared first), and where each
  // of its cells lies in it: cell i is buffer[ends[i-1], ends[i]).
  void AppendRow(std::string& buffer, std::size_t (&ends)[kColumns],
                 const models::HistoryRecord& record);

 private:
  // A translated message with one placeholder, split around it once so
  // that it is filled for each row without the template engine.
  class Message {
   public:
    Message(std::string_view id, std::string_view name);
    void Append(std::string& out, std::string_view value) const;

   private:
    std::vector<std::string> parts_;
  };

  sdk::common::types::LocalZone zone_;
  std::optional<std::chrono::system_clock::time_point> now_;
  std::string failed_;
  std::string completed_;
  std::string inProgress_;
  std::string lowerThan_;
  std::string higherThan_;
  std::string belowMinimum_;
  std::string aboveMaximum_;
  Message forSeconds_;
  Message recurringSchedule_;
  Message specificDate_;
  Message add_;
  Message remove_;
  // The sentences of the rule events met so far, by their trigger's values.
  static constexpr std::size_t kKeptEvents = 256;
  std::unordered_map<std::string, std::string> events_;
  std::string eventKey_;
  std::string scratch_;
};

}  // namespace as::plugin::commands
