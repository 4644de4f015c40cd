#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "as/plugin/models/history_page.h"
#include "sdk/common/json/writer.h"

namespace sdk::tarvenn::terminal {
class OutputStream;
}

namespace as::plugin::commands {

// history-show --json for histories of any length. Add sees each record
// once, as the page is first read, and writes its JSON text into a kept
// buffer; Print then writes the document from there, so that a short page
// is read once. The text of a long page is not kept (it would add to the
// memory the page's own text takes), nor the text that grows past the
// limit, and Print reads and writes every record again. Either way the
// document is the one the indented writer gives for the page, followed by a
// line feed.
//
//   std::optional<HistoryJson> document;
//   page.Read(document, HistoryJson::KeptTextLimit(page.TextBytes()));
//   document->Print(page, out);
class HistoryJson {
 public:
  // Kept text takes at most this many bytes by default: some 3,000 records.
  static constexpr std::size_t kKeptTextLimit = 1280 * 1024;
  // The longest page text whose records are kept as JSON text. Kept text
  // is new memory, about 1.3 times the page, and saves less than it seems:
  // its pages must be faulted in. Only short pages keep it, for the memory
  // goal (the trade measured is in bench/RESULTS.md).
  static constexpr std::size_t kLongestKeptPage = 1024 * 1024;

  explicit HistoryJson(std::size_t keptTextLimit = kKeptTextLimit);
  HistoryJson(const HistoryJson&) = delete;
  HistoryJson& operator=(const HistoryJson&) = delete;

  // The limit of kept text for a page of `textBytes` bytes of text: none
  // beyond kLongestKeptPage.
  static std::size_t KeptTextLimit(std::size_t textBytes);

  // Writes `record` as the next element of the page's list.
  void Add(const models::HistoryRecord& record);

  // Writes the document of `page` to `out`; once.
  void Print(const models::HistoryPage& page, sdk::tarvenn::terminal::OutputStream& out);

 private:
  // Drops the kept text and keeps no more.
  void drop();

  std::size_t limit_;
  bool dropped_ = false;
  std::size_t records_ = 0;
  std::size_t bytes_ = 0;
  // The text the writer handed over, in pieces of some 64 KiB, and the
  // writer holding the rest.
  std::vector<std::string> pieces_;
  sdk::common::json::Writer writer_;
};

}  // namespace as::plugin::commands
