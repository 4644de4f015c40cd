#include "sdk/common/rest/curl_transport.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>

#include "sdk/common/strings.h"

namespace sdk::common::rest {
namespace {

constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutSeconds = 30;

// libcurl and the many libraries it needs are loaded when the first request
// is made, so runs that send none (metadata, help, a failed login check)
// start as fast as a program without a network stack.
struct CurlApi {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  void (*easy_reset)(CURL* curl);
  CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...);
  CURLcode (*easy_perform)(CURL* curl);
  CURLcode (*easy_getinfo)(CURL* curl, CURLINFO info, ...);
  const char* (*easy_strerror)(CURLcode code);
  void (*easy_cleanup)(CURL* curl);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
};

template <class Function>
bool bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

constexpr const char* kCurlLibrary = "libcurl.so.4";

// The failure to load libcurl, naming the library and the package that
// brings it, so the user knows what to install.
Error curlMissing(std::string_view reason) {
  return Error("cannot load the HTTP library " + std::string(kCurlLibrary) +
               " (install libcurl 4, "
               "e.g. the Debian package libcurl4): " +
               std::string(reason));
}

Result<const CurlApi*> openCurl() {
  static CurlApi api;
  void* library = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    return std::unexpected(curlMissing(reason != nullptr ? reason : "unknown reason"));
  }
  const bool bound = bind(library, "curl_global_init", api.global_init) &&
                     bind(library, "curl_easy_init", api.easy_init) &&
                     bind(library, "curl_easy_reset", api.easy_reset) &&
                     bind(library, "curl_easy_setopt", api.easy_setopt) &&
                     bind(library, "curl_easy_perform", api.easy_perform) &&
                     bind(library, "curl_easy_getinfo", api.easy_getinfo) &&
                     bind(library, "curl_easy_strerror", api.easy_strerror) &&
                     bind(library, "curl_easy_cleanup", api.easy_cleanup) &&
                     bind(library, "curl_slist_append", api.slist_append) &&
                     bind(library, "curl_slist_free_all", api.slist_free_all);
  if (!bound) return std::unexpected(curlMissing("a function is missing"));
  api.global_init(CURL_GLOBAL_DEFAULT);
  return &api;
}

// The loaded and initialised library. Loaded once per process; a failure is
// remembered too.
const Result<const CurlApi*>& loadCurl() {
  static const Result<const CurlApi*> api = openCurl();
  return api;
}

std::string trim(std::string_view text) { return std::string(Trim(text, kJsonSpace)); }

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
  // A handle exists only when the library was loaded.
  if (handle_ != nullptr) (*loadCurl())->easy_cleanup(static_cast<CURL*>(handle_));
}

Result<HttpResponse> CurlTransport::RoundTrip(const HttpRequest& request) {
  std::lock_guard lock(mutex_);
  const Result<const CurlApi*>& loaded = loadCurl();
  if (!loaded) {
    return std::unexpected(NetworkError(request.method, request.url, loaded.error().Message(),
                                        NetworkFailure::kOther));
  }
  const CurlApi& api = **loaded;
  if (handle_ == nullptr) handle_ = api.easy_init();
  CURL* curl = static_cast<CURL*>(handle_);
  if (curl == nullptr) {
    return std::unexpected(NetworkError(
        request.method, request.url, "cannot initialise the HTTP client", NetworkFailure::kOther));
  }
  // The handle keeps its connections across a reset.
  api.easy_reset(curl);

  HttpResponse response;
  std::string body;
  api.easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  api.easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  api.easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  api.easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, options_.verifyPeer ? 1L : 0L);
  api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, options_.verifyPeer ? 2L : 0L);
  if (!options_.environmentProxy) api.easy_setopt(curl, CURLOPT_PROXY, "");
  // As other TLS clients on Linux do, SSL_CERT_FILE and SSL_CERT_DIR name the
  // trusted authorities in place of the system's (a private platform's CA).
  if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
    api.easy_setopt(curl, CURLOPT_CAINFO, file);
  }
  if (const char* dir = std::getenv("SSL_CERT_DIR"); dir != nullptr && *dir != '\0') {
    api.easy_setopt(curl, CURLOPT_CAPATH, dir);
  }
  curl_blob caBlob{};
  if (!options_.extraCaPem.empty()) {
    caBlob.data = options_.extraCaPem.data();
    caBlob.len = options_.extraCaPem.size();
    caBlob.flags = CURL_BLOB_NOCOPY;
    api.easy_setopt(curl, CURLOPT_CAINFO_BLOB, &caBlob);
  }

  if (request.method == "GET") {
    api.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    api.easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (request.method != "POST") {
    api.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.method == "POST" || !request.body.empty()) {
    api.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                    static_cast<curl_off_t>(request.body.size()));
    api.easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
  }

  curl_slist* headers = nullptr;
  for (const auto& [name, values] : request.header) {
    for (const std::string& value : values) {
      // "Name;" is how libcurl is told to send a header with an empty value.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      headers = api.slist_append(headers, line.c_str());
    }
  }
  // No "Expect: 100-continue" round trip before larger bodies.
  headers = api.slist_append(headers, "Expect:");
  if (!HasHeader(request.header, "Accept")) headers = api.slist_append(headers, "Accept:");
  api.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
  api.easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  api.easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
  api.easy_setopt(curl, CURLOPT_HEADERDATA, &response);

  CURLcode code = api.easy_perform(curl);
  api.slist_free_all(headers);
  if (code != CURLE_OK) {
    long verifyResult = X509_V_OK;
    api.easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
    Error error = NetworkError(request.method, request.url, api.easy_strerror(code),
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
