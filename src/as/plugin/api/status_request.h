#pragma once

#include <string_view>

#include "sdk/common/json/record.h"

namespace as::plugin::api {

// Body of the policy status change: {"enable":true} or {"enable":false}.
struct StatusRequest {
  bool Enable = false;

  static constexpr std::string_view kJsonName = "StatusRequest";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("enable", self.Enable);
  }
};

}  // namespace as::plugin::api
