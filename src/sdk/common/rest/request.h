#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/common/json/encode.h"
#include "sdk/common/json/value.h"
#include "sdk/common/rest/header.h"
#include "sdk/common/rest/transport.h"
#include "sdk/common/rest/url.h"

namespace sdk::common::rest {

// A file of a multipart body.
struct File {
  std::string Name;     // file name in the part header
  std::string Content;  // the bytes
  std::string Type;     // part content type; empty means application/octet-stream
};

// Collects what a request is made of; Build() turns it into an HttpRequest.
// Every setter returns the request itself, so calls chain. Build() leaves
// the request unchanged and may run again: each run encodes the body anew.
class Request {
 public:
  // Writes a JSON body; fails with the writer's complaint.
  using BodyEncoder = std::function<Result<std::string>()>;

  explicit Request(std::string rawUrl, std::string method = "GET");

  Request& Method(std::string method);
  Request& Add(std::string_view name, std::string value);  // appends a header value
  Request& Set(std::string_view name, std::string value);  // replaces the header's values
  Request& Query(std::string key, std::string value);
  Request& Field(std::string key, std::string value);
  Request& File(std::string fieldName, rest::File file);
  // Bytes sent unchanged.
  Request& Body(std::string bytes);
  // A generic tree, sent as compact JSON.
  Request& Body(json::Value value);
  // A record or anything else written as compact JSON by `encoder`.
  Request& Body(BodyEncoder encoder);
  // A copy of a record (or any type json::Encode writes), sent as compact
  // JSON.
  template <class T>
  Request& JSONBody(T value) {
    return Body(BodyEncoder(
        [value = std::move(value)]() -> Result<std::string> { return json::Encode(value); }));
  }

  // Fails with "Invalid JSON request: <why>" when the body cannot be written
  // as JSON, with the URL parser's error for a URL it cannot read, and with
  // "net/http: invalid header field value for "<name>"" for a header value
  // holding a line break or another control character.
  Result<HttpRequest> Build() const;

  const std::string& GetMethod() const { return method_; }
  const std::string& RawUrl() const { return rawUrl_; }
  const Header& GetHeader() const { return header_; }

 private:
  std::string method_;
  std::string rawUrl_;
  Header header_;
  Values queryParams_;
  Values formParams_;
  std::map<std::string, std::vector<rest::File>> files_;
  std::variant<std::monostate, std::string, json::Value, BodyEncoder> body_;
};

Request GetRequest(std::string rawUrl);
Request PostRequest(std::string rawUrl);
Request PutRequest(std::string rawUrl);
Request DeleteRequest(std::string rawUrl);

}  // namespace sdk::common::rest
