/*
 * Writes history records as compact JSON by appending to one string that the caller owns. A small
 * object writer handles braces, commas and keys, and overloads chosen by the value's type write
 * integers or quoted text. The answer function filters records by start time and wraps the rest in
 * the outer object.
 */
#include "sandbox/engine/history_record.h"

#include <charconv>

namespace sandbox {
namespace {

// The longest int64_t, the minimum, takes 20 characters, so the buffer always suffices and `ec`
// needs no check.
void appendInteger(std::string& out, int64_t value) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

// A JSON string; control characters escaped, other bytes as they are (the
// texts come from validated policies and our own tables).
void appendText(std::string& out, const std::string& text) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

void appendValue(std::string& out, int64_t value) { appendInteger(out, value); }
void appendValue(std::string& out, const std::string& value) { appendText(out, value); }

// Writes the members of one JSON object, commas between them.
class ObjectWriter {
 public:
  // The braces follow the writer's lifetime, so it must be destroyed before anything is appended
  // after the object.
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  ~ObjectWriter() { out_ += '}'; }

  template <class Value>
  ObjectWriter& Member(const char* key, const Value& value) {
    begin(key);
    appendValue(out_, value);
    return *this;
  }

  // Starts a member whose value the caller writes.
  std::string& Nested(const char* key) {
    // Returns the buffer just past the colon; exactly one value must be appended before the next
    // member starts.
    begin(key);
    return out_;
  }

 private:
  void begin(const char* key) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += key;
    out_ += "\":";
  }

  std::string& out_;
  bool first_ = true;
};

}  // namespace

void AppendHistoryRecordJson(std::string& out, const HistoryRecord& record) {
  ObjectWriter object(out);
  object.Member("startTime", record.startTime)
      .Member("endTime", record.endTime)
      .Member("status", record.status)
      .Member("errorCode", record.errorCode)
      .Member("instancesBefore", record.instancesBefore)
      .Member("instancesAfter", record.instancesAfter)
      .Member("scheduleType", record.scheduleType)
      .Member("timezone", record.timezone);
  const HistoryTrigger& trigger = record.trigger;
  // This writer is a temporary: its closing brace is written at the end of the statement, and that
  // of `object` follows when the function returns.
  ObjectWriter(object.Nested("trigger"))
      .Member("breachDuration", trigger.breachDuration)
      .Member("metrics", trigger.metrics)
      .Member("threshold", trigger.threshold)
      .Member("thresholdType", trigger.thresholdType)
      .Member("triggerType", trigger.triggerType);
}

std::string HistoryAnswerJson(const std::vector<HistoryRecord>& records, const HistoryRange& range,
                              int64_t timestamp) {
  std::string out;
  // About 300 bytes a record; one allocation for long histories.
  out.reserve(records.size() * 320 + 64);
  out += "{\"data\":[";
  bool first = true;
  for (const HistoryRecord& record : records) {
    // Skipped before the comma is written, so a filtered record leaves no stray separator; if none
    // remain, data is [].
    if (!range.Contains(record.startTime)) continue;
    if (!first) out += ',';
    first = false;
    AppendHistoryRecordJson(out, record);
  }
  out += "],\"timestamp\":";
  appendInteger(out, timestamp);
  out += '}';
  return out;
}

}  // namespace sandbox
