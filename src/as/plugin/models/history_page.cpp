#include "as/plugin/models/history_page.h"

#include <utility>

#include "sdk/common/json/scan.h"
#include "sdk/common/json/tree_decode.h"
#include "sdk/common/json/value.h"

namespace as::plugin::models {

sdk::common::Status HistoryPage::read(const Visitor& visit, const std::function<void()>& renew) {
  if (held_) {
    ForEachRecord(visit);
    return std::nullopt;
  }
  HistoryStream stream;
  stream.Data.visit = visit;
  if (sdk::common::json::ScanFirst(text_, stream)) {
    present_ = stream.Data.present;
    size_ = stream.Data.size;
    timestamp_ = stream.Timestamp;
    return std::nullopt;
  }
  // The tree applies every rule and words every error; the text is not
  // needed after it. (The records decoder would only try the direct
  // reading again.)
  renew();
  sdk::common::Result<sdk::common::json::Value> tree = sdk::common::json::ParseFirst(text_);
  if (!tree) return std::move(tree.error());
  auto decoded = sdk::common::json::DecodeValue<HistoryResponse>(*tree);
  if (!decoded) return std::move(decoded.error());
  *this = FromResponse(std::move(*decoded));
  ForEachRecord(visit);
  return std::nullopt;
}

HistoryPage HistoryPage::FromResponse(HistoryResponse history) {
  HistoryPage page;
  page.held_ = true;
  page.present_ = history.Data.has_value();
  if (history.Data) page.records_ = std::move(*history.Data);
  page.size_ = page.records_.size();
  page.timestamp_ = history.Timestamp;
  return page;
}

void HistoryPage::ForEachRecord(const Visitor& visit) const {
  if (held_) {
    for (const HistoryRecord& record : records_) visit(record);
    return;
  }
  HistoryStream stream;
  stream.Data.visit = visit;
  // Read once already, so this reading cannot give up.
  sdk::common::json::ScanFirst(text_, stream);
}

HistoryStream HistoryPage::Stream() const {
  HistoryStream stream;
  stream.Data.present = present_;
  stream.Data.size = size_;
  stream.Data.elements = [this](const Visitor& write) { ForEachRecord(write); };
  stream.Timestamp = timestamp_;
  return stream;
}

}  // namespace as::plugin::models
