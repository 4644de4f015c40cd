#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "as/plugin/models/history.h"
#include "sdk/common/error.h"

namespace as::plugin::models {

// One page of scaling history kept as the text of the answer and read a
// record at a time whenever its records are wanted. A long history (100,000
// records are some 31 MB of text) then costs its text and one record, where
// holding the records would cost several times the text.
//
//   auto page = HistoryPage::Read(std::move(body), measureRow, resetWidths);
//   page->ForEachRecord(printRow);
class HistoryPage {
 public:
  using Visitor = std::function<void(const HistoryRecord&)>;

  // Reads `text` (its first JSON value, as an answer body is read) as a
  // HistoryResponse and keeps it, handing each record to `visit` in order.
  // `begin` (if any) is told the text's size before the first record. The
  // records are read straight from the text; when that reading gives up
  // half-way (see json/scan.h), `restart` (if any) is called, the text is
  // decoded through the generic tree and the records are visited again
  // from the first. Fails with the decoding error of a text that is not a
  // history document; nothing has then been visited since the last restart
  // that counts.
  static sdk::common::Result<HistoryPage> Read(
      std::string text, const Visitor& visit = {}, const std::function<void()>& restart = {},
      const std::function<void(std::size_t textBytes)>& begin = {});

  // A page over records already decoded.
  static HistoryPage FromResponse(HistoryResponse history);

  // False when the document had no record list (absent or null).
  bool HasData() const { return present_; }
  std::size_t Size() const { return size_; }
  std::int64_t Timestamp() const { return timestamp_; }

  // Hands every record to `visit`, in order.
  void ForEachRecord(const Visitor& visit) const;

  // The page as a record that writes its records one at a time (for
  // `history-show --json`); valid while the page lives.
  HistoryStream Stream() const;

 private:
  std::string text_;
  // Whether the records are held in `records_` (given, or decoded through
  // the tree) instead of read from `text_`.
  bool held_ = false;
  std::vector<HistoryRecord> records_;
  bool present_ = false;
  std::size_t size_ = 0;
  std::int64_t timestamp_ = 0;
};

}  // namespace as::plugin::models
