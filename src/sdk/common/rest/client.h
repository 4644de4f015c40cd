#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/common/error.h"
#include "sdk/common/json/scan.h"
#include "sdk/common/rest/header.h"
#include "sdk/common/rest/request.h"
#include "sdk/common/rest/transport.h"

namespace sdk::common::rest {

// Where Client::Do puts an answer body: a value the JSON decodes into, or a
// byte sink. A default Target is "none".
class Target {
 public:
  // Decodes a body: its first JSON value when `firstValue`, else the whole
  // text as one JSON value.
  using Decoder = std::function<Status(std::string_view body, bool firstValue)>;
  // Saves the value's current state and returns what puts it back.
  using Snapshot = std::function<std::function<void()>()>;

  Target() = default;
  explicit Target(Decoder decode, Snapshot snapshot = {})
      : decode_(std::move(decode)), snapshot_(std::move(snapshot)) {}
  static Target Bytes(std::string& sink);

  explicit operator bool() const { return decode_ || sink_ != nullptr; }
  bool IsBytes() const { return sink_ != nullptr; }

  Status Decode(std::string_view body, bool firstValue) const { return decode_(body, firstValue); }
  void Write(std::string_view bytes) const { sink_->append(bytes); }
  // Restores the state of the moment of the call; does nothing for a
  // target without a snapshot.
  std::function<void()> Save() const;

 private:
  Decoder decode_;
  Snapshot snapshot_;
  std::string* sink_ = nullptr;
};

// A Target over `value`, decoded by the record rules of json/decode.h, read
// straight from the body (json/scan.h).
template <class T>
Target Into(T& value) {
  return Target(
      [&value](std::string_view body, bool firstValue) {
        return firstValue ? json::ReadFirstInto(body, value) : json::ReadInto(body, value);
      },
      [&value]() -> std::function<void()> { return [&value, saved = value] { value = saved; }; });
}

// What Do returns: the answer when one arrived, and the error if any. Both
// can be set (a non-2xx answer as ErrorResponse).
struct Reply {
  std::optional<HttpResponse> response;
  Status error;
};

// A non-2xx answer that did not decode: kind kErrorResponse with the text
// "Error response from server. Status code: <code>; message: <body>", the
// body's control characters shown escaped (VisibleText); Body() is the body
// as it came.
Error NewErrorResponse(int statusCode, std::string body);

// A decoder's error about an answer, made fit to show: any quoted text has
// its control characters escaped, and Detail() is
// json::DescribeWithoutContent of the original.
Error NewDecodeError(const Error& decoderError);

class Client {
 public:
  std::shared_ptr<Transport> HTTPClient;  // null: DefaultTransport()
  Header DefaultHeader;                   // added for names the request lacks

  // Builds and sends `request`. Accept and Content-Type default to
  // "application/json". A 2xx body decodes (its first JSON value) into
  // `success`, "empty response body" when there is none; a non-2xx body
  // decodes (as a whole) into `error`, and when that works Do reports no
  // error: the caller judges the error value. Otherwise a non-2xx answer is
  // an ErrorResponse. A body that does not decode gives the decoder's error
  // with the control characters of any quoted text escaped (its Detail() is
  // json::DescribeWithoutContent). A request that gets no answer returns the
  // transport's error unchanged.
  Reply Do(const Request& request, const Target& success = {}, const Target& error = {}) const;
};

Client NewClient();

}  // namespace sdk::common::rest
