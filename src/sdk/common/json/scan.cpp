/*
 * Maps a key read from JSON text to its field's index, and settles once, at construction, whether
 * a record's keys suit direct reading.
 */
#include "sdk/common/json/scan.h"

#include "sdk/common/strings.h"

namespace sdk::common::json {

FieldKeys::FieldKeys(std::vector<std::string_view> keys) : keys_(std::move(keys)) {
  // Claimed fields are bits of one 64-bit mask in JsonScan, so index 64 would overshift.
  readable_ = keys_.size() <= kMaxFields;
  for (std::size_t i = 0; readable_ && i < keys_.size(); ++i) {
    for (std::size_t j = i + 1; j < keys_.size(); ++j) {
      if (EqualIgnoringAsciiCase(keys_[i], keys_[j])) readable_ = false;
    }
  }
}

int FieldKeys::Find(std::string_view key, std::size_t guess) const {
  // After the last field, guess equals the key count. Matching pointers, from NextKey returning
  // its expected key, spare the character comparison.
  if (guess < keys_.size() &&
      ((keys_[guess].data() == key.data() && keys_[guess].size() == key.size()) ||
       keys_[guess] == key)) {
    return static_cast<int>(guess);
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (EqualIgnoringAsciiCase(keys_[i], key)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace sdk::common::json
