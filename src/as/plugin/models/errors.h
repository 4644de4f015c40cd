#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/common/json/record.h"

namespace as::plugin::models {

// Error body of the Cloud Foundry API; a non-empty ErrorCode marks it as an
// error.
struct CFError {
  std::int64_t Code = 0;
  std::string Description;
  std::string ErrorCode;

  // "Code: <Code>\nErrorCode: <ErrorCode>\nDescription: <Description>",
  // untranslated, no line feed at the end.
  std::string Text() const;
  std::string Error() const { return Text(); }

  static constexpr std::string_view kJsonName = "CFError";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("code", self.Code);
    fields("description", self.Description);
    fields("error_code", self.ErrorCode);
  }
};

// Error body of the auto-scaling service; a non-empty Message marks it as an
// error. (A member function cannot share the struct's name, so the error
// text is Text() here and on CFError alike.)
struct Error {
  std::string Message;

  // The message unchanged.
  std::string Text() const { return Message; }

  static constexpr std::string_view kJsonName = "Error";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("error", self.Message);
  }
};

}  // namespace as::plugin::models
