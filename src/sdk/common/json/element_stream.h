#pragma once

#include <cstddef>
#include <functional>

namespace sdk::common::json {

// A list too long to hold, as a record member. Reading (scan.h) hands each
// element in turn to `visit`, decoded into one value that is reused, and
// keeps only whether the list was there and how many elements it had;
// writing (encode.h) takes the elements from `elements`, or writes null when
// the list is not `present`. Null or a missing member reads as absent. Only
// the direct reading of scan.h reads it; the generic tree does not.
template <class T>
struct ElementStream {
  std::function<void(const T&)> visit;
  std::function<void(const std::function<void(const T&)>&)> elements;
  bool present = false;
  std::size_t size = 0;
};

}  // namespace sdk::common::json
