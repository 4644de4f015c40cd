/*
 * Gathers the pieces of an HTTP request and encodes them into one complete message in memory. The
 * setters store without checking; checks and encoding happen in Build, which works on copies. One
 * body form is sent: files win, with form fields travelling along as further parts, then form
 * fields alone, then whatever the last Body call stored. Failures come back as an Error in the
 * result.
 */
#include "sdk/common/rest/request.h"

#include <cmath>
#include <random>

#include "sdk/common/json/writer.h"

namespace sdk::common::rest {
namespace {

// JSON has no form for NaN and the infinities.
std::optional<std::string> unsupportedNumber(const json::Value& value) {
  // Walks the tree depth first, so the first number JSON cannot hold names the error; nullopt
  // means none was found, also for an empty array or object.
  switch (value.kind()) {
    case json::Value::Kind::kDouble: {
      double number = value.AsDouble();
      if (std::isnan(number)) return "NaN";
      if (std::isinf(number)) return number > 0 ? "+Inf" : "-Inf";
      return std::nullopt;
    }
    case json::Value::Kind::kArray:
      for (const json::Value& item : value.AsArray()) {
        if (auto bad = unsupportedNumber(item)) return bad;
      }
      return std::nullopt;
    case json::Value::Kind::kObject:
      for (const auto& [key, item] : value.AsObject()) {
        if (auto bad = unsupportedNumber(item)) return bad;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// A bare quote would end the quoted parameter early, and a bare backslash would escape what
// follows it: a"b\c becomes a\"b\\c.
std::string escapeQuotes(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string newBoundary() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device random;
  std::string boundary;
  // 60 digits stay within the 70 characters multipart allows. The parts are not searched for the
  // boundary; its randomness is what keeps it from occurring in them.
  for (int i = 0; i < 60; ++i) boundary += kDigits[random() % 16];
  return boundary;
}

}  // namespace

Request::Request(std::string rawUrl, std::string method)
    : method_(std::move(method)), rawUrl_(std::move(rawUrl)) {}

Request& Request::Method(std::string method) {
  method_ = std::move(method);
  return *this;
}

Request& Request::Add(std::string_view name, std::string value) {
  // The canonical key lets "content-type" and "Content-Type" share one entry, here and in Set.
  header_[CanonicalHeaderKey(name)].push_back(std::move(value));
  return *this;
}

Request& Request::Set(std::string_view name, std::string value) {
  header_[CanonicalHeaderKey(name)] = {std::move(value)};
  return *this;
}

Request& Request::Query(std::string key, std::string value) {
  queryParams_[std::move(key)].push_back(std::move(value));
  return *this;
}

Request& Request::Field(std::string key, std::string value) {
  formParams_[std::move(key)].push_back(std::move(value));
  return *this;
}

Request& Request::File(std::string fieldName, rest::File file) {
  files_[std::move(fieldName)].push_back(std::move(file));
  return *this;
}

Request& Request::Body(std::string bytes) {
  // The Body overloads fill the same variant, so a later call replaces an earlier one of another
  // kind.
  body_ = std::move(bytes);
  return *this;
}

Request& Request::Body(json::Value value) {
  body_ = std::move(value);
  return *this;
}

Request& Request::Body(BodyEncoder encoder) {
  body_ = std::move(encoder);
  return *this;
}

Result<HttpRequest> Request::Build() const {
  HttpRequest request;
  // The default comes before the token check, which refuses an empty text.
  request.method = method_.empty() ? "GET" : method_;
  request.url = rawUrl_;
  if (!IsToken(request.method)) {
    return std::unexpected(Error("net/http: invalid method \"" + request.method + "\""));
  }
  Result<Url> url = ParseUrl(rawUrl_);
  if (!url) return std::unexpected(url.error());
  if (!rawUrl_.empty() && !queryParams_.empty()) {
    // Values of a key already in the URL come first: "?a=1" with Query("a", "2") gives "a=1&a=2".
    // Without added parameters the URL keeps its own spelling and order.
    Values query = ParseQuery(url->rawQuery);
    for (const auto& [key, values] : queryParams_) {
      query[key].insert(query[key].end(), values.begin(), values.end());
    }
    url->rawQuery = EncodeQuery(query);
    request.url = url->String();
  }

  for (const auto& [name, values] : header_) {
    for (const std::string& value : values) {
      // The value is not quoted: it may be a credential.
      if (!IsValidHeaderValue(value)) {
        return std::unexpected(Error("net/http: invalid header field value for \"" + name + "\""));
      }
    }
  }
  // Copied before the body is encoded, so that the multipart and form branches can replace a
  // Content-Type set by the caller.
  request.header = header_;
  if (!files_.empty()) {
    std::string boundary = newBoundary();
    std::string body;
    auto beginPart = [&](const std::string& headers) {
      // An empty body marks the first part; later ones need the line break that ends the previous
      // content. The break added after `headers` makes the blank line before the content.
      body += body.empty() ? "--" : "\r\n--";
      body += boundary + "\r\n" + headers + "\r\n";
    };
    for (const auto& [field, files] : files_) {
      for (const rest::File& file : files) {
        beginPart("Content-Disposition: form-data; name=\"" + escapeQuotes(field) +
                  "\"; filename=\"" + escapeQuotes(file.Name) + "\"\r\nContent-Type: " +
                  (file.Type.empty() ? "application/octet-stream" : file.Type) + "\r\n");
        body += file.Content;
      }
    }
    for (const auto& [field, values] : formParams_) {
      for (const std::string& value : values) {
        beginPart("Content-Disposition: form-data; name=\"" + escapeQuotes(field) + "\"\r\n");
        body += value;
      }
    }
    // The trailing "--" marks the last boundary.
    body += "\r\n--" + boundary + "--\r\n";
    request.body = std::move(body);
    request.header["Content-Type"] = {"multipart/form-data; boundary=" + boundary};
  } else if (!formParams_.empty()) {
    request.body = EncodeQuery(formParams_);
    request.header["Content-Type"] = {"application/x-www-form-urlencoded"};
  } else if (const auto* bytes = std::get_if<std::string>(&body_)) {
    request.body = *bytes;
  } else if (const auto* tree = std::get_if<json::Value>(&body_)) {
    if (auto bad = unsupportedNumber(*tree)) {
      return std::unexpected(Error("Invalid JSON request: json: unsupported value: " + *bad));
    }
    request.body = json::Write(*tree);
  } else if (const auto* encoder = std::get_if<BodyEncoder>(&body_)) {
    Result<std::string> text = (*encoder)();
    if (!text) return std::unexpected(Error("Invalid JSON request: " + text.error().Message()));
    request.body = std::move(*text);
  }
  return request;
}

Request GetRequest(std::string rawUrl) { return Request(std::move(rawUrl), "GET"); }
Request PostRequest(std::string rawUrl) { return Request(std::move(rawUrl), "POST"); }
Request PutRequest(std::string rawUrl) { return Request(std::move(rawUrl), "PUT"); }
Request DeleteRequest(std::string rawUrl) { return Request(std::move(rawUrl), "DELETE"); }

}  // namespace sdk::common::rest
