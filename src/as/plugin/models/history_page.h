#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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
// The first reading checks the text, and hands the records to whatever is
// made of them on the way, so that a page that reads well is read once
// before it is printed:
//
//   HistoryPage page(std::move(body));
//   std::optional<HistoryTable> table;
//   if (Status failed = page.Read(table, keptRowsLimit)) return *failed;
//   table->Print(page, out);  // reads the records again when it must
class HistoryPage {
 public:
  using Visitor = std::function<void(const HistoryRecord&)>;

  // A page over the text of an answer (its first JSON value is the
  // document, as an answer body is read), not read yet.
  explicit HistoryPage(std::string text) : text_(std::move(text)) {}

  // A page over records already decoded; Read hands them over.
  static HistoryPage FromResponse(HistoryResponse history);

  // The size of the answer's text (0 for a page of decoded records), known
  // before the first reading.
  std::size_t TextBytes() const { return text_.size(); }

  // The first reading, once, before any of the members below: makes `sink`
  // from `args` and hands it each record in order (sink->Add(record)). The
  // records are read straight from the text; when that reading gives up
  // half-way (see json/scan.h), the text is decoded through the generic
  // tree and `sink` is made anew from `args` and handed the records from
  // the first, so that it sees each record of the page once. Fails with the
  // decoding error of a text that is not a history document; `sink` is
  // then of no use.
  template <class Sink, class... Args>
  sdk::common::Status Read(std::optional<Sink>& sink, const Args&... args) {
    sink.emplace(args...);
    return read([&sink](const HistoryRecord& record) { sink->Add(record); },
                [&] { sink.emplace(args...); });
  }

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
  HistoryPage() = default;

  // Read's work: `renew` is called before the records are handed over again.
  sdk::common::Status read(const Visitor& visit, const std::function<void()>& renew);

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
