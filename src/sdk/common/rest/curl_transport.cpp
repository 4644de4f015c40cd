#include "sdk/common/rest/curl_transport.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>

namespace sdk::common::rest {
namespace {

constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutSeconds = 30;

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

size_t collectBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Called once per header line of every answer, redirects and interim
// answers included; a status line starts the record afresh.
size_t collectHeader(char* data, size_t size, size_t count, void* target) {
  auto* response = static_cast<HttpResponse*>(target);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    *response = HttpResponse{};
    std::string status = trim(line);
    size_t blank = status.find(' ');
    response->proto = status.substr(0, blank);
    response->status = blank == std::string::npos ? "" : status.substr(blank + 1);
    response->statusCode = std::atoi(response->status.c_str());
    return size * count;
  }
  size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return size * count;
  response->header[CanonicalHeaderKey(trim(line.substr(0, colon)))].push_back(
      trim(line.substr(colon + 1)));
  return size * count;
}

NetworkFailure classify(CURLcode code, long verifyResult) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return NetworkFailure::kConnect;
    case CURLE_PEER_FAILED_VERIFICATION:
      switch (verifyResult) {
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
          return NetworkFailure::kUnknownAuthority;
        // libcurl checks the name itself, before it records the chain's
        // result, which then still holds its initial "not verified" mark.
        case X509_V_OK:
        case X509_V_ERR_UNSPECIFIED:
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
          return NetworkFailure::kHostMismatch;
        default:
          return NetworkFailure::kInvalidCertificate;
      }
    default:
      return NetworkFailure::kOther;
  }
}

std::shared_ptr<Transport>& defaultTransportSlot() {
  static std::shared_ptr<Transport> transport;
  return transport;
}

}  // namespace

CurlTransport::CurlTransport(CurlOptions options) : options_(std::move(options)) {}

CurlTransport::~CurlTransport() {
  if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

Result<HttpResponse> CurlTransport::RoundTrip(const HttpRequest& request) {
  std::lock_guard lock(mutex_);
  initialiseCurlOnce();
  if (handle_ == nullptr) handle_ = curl_easy_init();
  CURL* curl = static_cast<CURL*>(handle_);
  if (curl == nullptr) {
    return std::unexpected(NetworkError(
        request.method, request.url, "cannot initialise the HTTP client", NetworkFailure::kOther));
  }
  // The handle keeps its connections across a reset.
  curl_easy_reset(curl);

  HttpResponse response;
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, options_.verifyPeer ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, options_.verifyPeer ? 2L : 0L);
  if (!options_.environmentProxy) curl_easy_setopt(curl, CURLOPT_PROXY, "");
  // As other TLS clients on Linux do, SSL_CERT_FILE and SSL_CERT_DIR name the
  // trusted authorities in place of the system's (a private platform's CA).
  if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
    curl_easy_setopt(curl, CURLOPT_CAINFO, file);
  }
  if (const char* dir = std::getenv("SSL_CERT_DIR"); dir != nullptr && *dir != '\0') {
    curl_easy_setopt(curl, CURLOPT_CAPATH, dir);
  }
  curl_blob caBlob{};
  if (!options_.extraCaPem.empty()) {
    caBlob.data = options_.extraCaPem.data();
    caBlob.len = options_.extraCaPem.size();
    caBlob.flags = CURL_BLOB_NOCOPY;
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &caBlob);
  }

  if (request.method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (request.method != "POST") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.method == "POST" || !request.body.empty()) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
  }

  curl_slist* headers = nullptr;
  for (const auto& [name, values] : request.header) {
    for (const std::string& value : values) {
      // "Name;" is how libcurl is told to send a header with an empty value.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      headers = curl_slist_append(headers, line.c_str());
    }
  }
  // No "Expect: 100-continue" round trip before larger bodies.
  headers = curl_slist_append(headers, "Expect:");
  if (!HasHeader(request.header, "Accept")) headers = curl_slist_append(headers, "Accept:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response);

  CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  if (code != CURLE_OK) {
    long verifyResult = X509_V_OK;
    curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
    Error error = NetworkError(request.method, request.url, curl_easy_strerror(code),
                               classify(code, verifyResult));
    error.WithDetail(std::to_string(verifyResult));
    return std::unexpected(std::move(error));
  }
  response.body = std::move(body);
  // libcurl inflated the body, so its encoding and length headers no longer
  // describe what the caller gets.
  if (auto encoding = response.header.find("Content-Encoding");
      encoding != response.header.end() &&
      encoding->second != std::vector<std::string>{"identity"}) {
    response.header.erase(encoding);
    response.header.erase("Content-Length");
  }
  return response;
}

std::shared_ptr<Transport> DefaultTransport() {
  std::shared_ptr<Transport>& transport = defaultTransportSlot();
  if (!transport) {
    CurlOptions options;
    options.environmentProxy = true;
    transport = std::make_shared<CurlTransport>(options);
  }
  return transport;
}

void SetDefaultTransport(std::shared_ptr<Transport> transport) {
  defaultTransportSlot() = std::move(transport);
}

}  // namespace sdk::common::rest
