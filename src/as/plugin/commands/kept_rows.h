#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace as::plugin::commands {

// Rows of text cells kept compactly, up to a number of bytes: each row is
// its cells' lengths and bytes, one row after another in blocks of 64 KiB,
// so that keeping rows costs about their text and nothing is copied as they
// grow.
class KeptRows {
 public:
  explicit KeptRows(std::size_t limit) : limit_(limit) {}

  // Keeps a row; once the rows would take more than the limit, every row is
  // dropped (and the memory given back) and no more are kept until Clear.
  void Add(std::span<const std::string_view> cells);

  // Drops every row and keeps rows again.
  void Clear();

  // Whether every row added since the last Clear is kept.
  bool Complete() const { return !dropped_; }
  std::size_t Size() const { return rows_; }

  // Hands each kept row's cells to `row`, in order.
  void ForEach(const std::function<void(std::span<const std::string_view>)>& row) const;

 private:
  void release();

  std::size_t limit_;
  bool dropped_ = false;
  std::size_t rows_ = 0;
  std::size_t bytes_ = 0;
  std::vector<std::string> blocks_;
};

}  // namespace as::plugin::commands
