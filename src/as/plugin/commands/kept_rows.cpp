/*
 * Packs rows of text cells into large string blocks and reads them back in the order they were
 * added. Add and ForEach must agree on one row format: the cell count, then the length of each
 * cell, then the cells' bytes with nothing between them.
 */
#include "as/plugin/commands/kept_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace as::plugin::commands {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

using Length = std::uint32_t;

void appendLength(std::string& block, std::size_t length) {
  const auto value = static_cast<Length>(length);
  block.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::size_t readLength(const std::string& block, std::size_t& at) {
  Length value = 0;
  std::memcpy(&value, block.data() + at, sizeof value);
  at += sizeof value;
  return value;
}

}  // namespace

void KeptRows::Add(std::span<const std::string_view> cells) {
  if (dropped_) return;
  // Cells "ab" and "cde" take 4 bytes for the count, 8 for the lengths and 5 of text: 17.
  std::size_t size = sizeof(Length);
  for (const std::string_view cell : cells) size += sizeof(Length) + cell.size();
  if (bytes_ + size > limit_) {
    release();
    dropped_ = true;
    return;
  }
  // A block is filled only within its reserved capacity, so appending never reallocates it; a row
  // larger than kBlock gets a block reserved at its size.
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < size) {
    blocks_.emplace_back().reserve(std::max(kBlock, size));
  }
  std::string& block = blocks_.back();
  appendLength(block, cells.size());
  for (const std::string_view cell : cells) appendLength(block, cell.size());
  for (const std::string_view cell : cells) block.append(cell);
  bytes_ += size;
  ++rows_;
}

void KeptRows::Clear() {
  release();
  dropped_ = false;
}

void KeptRows::release() {
  rows_ = 0;
  bytes_ = 0;
  std::vector<std::string>().swap(blocks_);
}

void KeptRows::ForEach(const std::function<void(std::span<const std::string_view>)>& row) const {
  std::vector<std::string_view> cells;
  for (const std::string& block : blocks_) {
    for (std::size_t at = 0; at < block.size();) {
      const std::size_t count = readLength(block, at);
      cells.resize(count);
      // at walks the lengths while start walks the text behind them; after the last cell, start is
      // where the next row begins.
      std::size_t start = at + count * sizeof(Length);
      for (std::string_view& cell : cells) {
        const std::size_t length = readLength(block, at);
        cell = std::string_view(block).substr(start, length);
        start += length;
      }
      at = start;
      row(cells);
    }
  }
}

}  // namespace as::plugin::commands
