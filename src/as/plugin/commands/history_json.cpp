#include "as/plugin/commands/history_json.h"

#include "sdk/common/json/encode.h"
#include "sdk/tarvenn/terminal/streams.h"

namespace as::plugin::commands {
namespace {

namespace json = sdk::common::json;

// The document of `page`, written from its records, to `out`.
void writeFromRecords(const models::HistoryPage& page, sdk::tarvenn::terminal::OutputStream& out) {
  json::Writer writer(json::Indent::kTab, [&out](std::string_view piece) { out.Write(piece); });
  json::WriteValue(writer, page.Stream());
  std::string rest = writer.Take();
  rest += '\n';
  out.Write(rest);
}

}  // namespace

HistoryJson::HistoryJson(std::size_t keptTextLimit) : limit_(keptTextLimit) {
  if (limit_ == 0) {
    dropped_ = true;
    return;
  }
  writer_ = json::Writer(json::Indent::kTab, [this](std::string_view piece) {
    pieces_.emplace_back(piece);
    bytes_ += piece.size();
  });
  // The document up to its list's first element, as a page is written.
  writer_.BeginObject();
  writer_.Key("data");
  writer_.BeginArray();
}

std::size_t HistoryJson::KeptTextLimit(std::size_t textBytes) {
  return textBytes > kLongestKeptPage ? 0 : kKeptTextLimit;
}

void HistoryJson::Add(const models::HistoryRecord& record) {
  if (dropped_) return;
  json::WriteValue(writer_, record);
  ++records_;
  if (bytes_ + writer_.Text().size() > limit_) drop();
}

void HistoryJson::drop() {
  dropped_ = true;
  records_ = 0;
  bytes_ = 0;
  std::vector<std::string>().swap(pieces_);
  writer_ = json::Writer();
}

void HistoryJson::Print(const models::HistoryPage& page,
                        sdk::tarvenn::terminal::OutputStream& out) {
  // A page without records is written from the page: it has nothing to
  // read again, and its list may be null.
  if (dropped_ || records_ == 0 || records_ != page.Size()) {
    writeFromRecords(page, out);
    return;
  }
  writer_.EndArray();
  writer_.Key("timestamp");
  json::WriteValue(writer_, page.Timestamp());
  writer_.EndObject();
  for (const std::string& piece : pieces_) out.Write(piece);
  std::string rest = writer_.Take();
  rest += '\n';
  out.Write(rest);
}

}  // namespace as::plugin::commands
