#pragma once

#include <expected>
#include <optional>
#include <string>
#include <utility>

namespace sdk::common {

// What kind of failure an Error is, for the few callers that must branch on
// it. Most code only reads Message().
enum class ErrorKind {
  kGeneric,
  kDecode,         // a document did not decode into its record
  kErrorResponse,  // a non-2xx HTTP answer; StatusCode() and Body() are set
  kNetwork,        // the request never got an answer (connection, TLS, ...)
  kInvalidToken,   // the token service refused the refresh token
  kNotFound,
};

// Why a request got no answer, for callers that word their own message.
enum class NetworkFailure {
  kNone,                // not a network failure
  kOther,               // after the connection was made, redirect limit, ...
  kConnect,             // refused, unreachable or unresolvable host
  kUnknownAuthority,    // certificate signed by an untrusted authority
  kHostMismatch,        // certificate not valid for the requested host
  kInvalidCertificate,  // expired, not yet valid, wrong use, ...
};

// An expected failure. Message() is the complete text the user will read.
class Error {
 public:
  Error() = default;
  explicit Error(std::string message, ErrorKind kind = ErrorKind::kGeneric)
      : message_(std::move(message)), kind_(kind) {}

  // A non-2xx answer: the message is the one the REST layer builds from the
  // status and body.
  static Error Response(std::string message, int statusCode, std::string body) {
    Error error(std::move(message), ErrorKind::kErrorResponse);
    error.statusCode_ = statusCode;
    error.body_ = std::move(body);
    return error;
  }

  const std::string& Message() const { return message_; }
  ErrorKind Kind() const { return kind_; }
  // The HTTP status of the answer that failed (an error response, a token
  // service's refusal); 0 when there was none.
  int StatusCode() const { return statusCode_; }
  Error& WithStatusCode(int statusCode) {
    statusCode_ = statusCode;
    return *this;
  }
  const std::string& Body() const { return body_; }

  // Extra detail some kinds carry (a network error's X.509 verify result, a
  // token service's error code). Empty when unused.
  const std::string& Detail() const { return detail_; }
  Error& WithDetail(std::string detail) {
    detail_ = std::move(detail);
    return *this;
  }
  // The system's errno of a file-system failure; 0 otherwise.
  int Code() const { return code_; }
  Error& WithCode(int code) {
    code_ = code;
    return *this;
  }
  // Why a request of kind kNetwork got no answer; kNone for other errors.
  NetworkFailure Failure() const { return failure_; }
  Error& WithFailure(NetworkFailure failure) {
    failure_ = failure;
    return *this;
  }

 private:
  std::string message_;
  ErrorKind kind_ = ErrorKind::kGeneric;
  int statusCode_ = 0;
  std::string body_;
  std::string detail_;
  int code_ = 0;
  NetworkFailure failure_ = NetworkFailure::kNone;
};

template <class T>
using Result = std::expected<T, Error>;

// The result of an operation that yields nothing but may fail.
using Status = std::optional<Error>;

// An abort: a failure that unwinds to the recovery handler in main, which
// prints Text() on standard output (or exits with it as the status when it is
// a decimal integer).
class Abort {
 public:
  explicit Abort(std::string text) : text_(std::move(text)) {}
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace sdk::common
