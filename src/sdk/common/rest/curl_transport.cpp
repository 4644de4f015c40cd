#include "sdk/common/rest/curl_transport.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>

#include "sdk/common/rest/url.h"
#include "sdk/common/strings.h"
#include "sdk/tarvenn/env.h"
#include "sdk/tarvenn/terminal/limit_setting.h"

namespace sdk::common::rest {
namespace {

constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutSeconds = 30;
// The largest answer head (status line and header lines) taken. libcurl
// itself takes no header line longer than this, and says "Out of memory"
// when one comes.
constexpr std::size_t kMaxHeadBytes = 100 * 1024;

std::string headTooLarge() {
  return "the answer's header is larger than " + SizeText(kMaxHeadBytes) + ", the limit";
}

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

using SteadyClock = std::chrono::steady_clock;

// What the callbacks of one transfer share. A callback that stops the
// transfer says why in `failure` (libcurl's own code then only says that a
// callback stopped it).
struct transfer {
  const CurlApi* api = nullptr;
  CURL* curl = nullptr;
  const CurlOptions* options = nullptr;
  HttpResponse response;
  std::string body;
  SteadyClock::time_point start = SteadyClock::now();
  SteadyClock::time_point lastActivity = start;
  curl_off_t downloaded = 0;
  curl_off_t uploaded = 0;
  std::size_t headBytes = 0;  // of the answer whose head is being read
  bool headComplete = false;  // the blank line after that head has come
  std::string failure;
  bool outOfMemory = false;  // thrown again once out of libcurl's C frames
};

// "scheme://host:port" of an absolute URL with letter case and default port
// made regular; empty for a URL without scheme and host.
std::string originOf(std::string_view url) {
  Result<Url> parsed = ParseUrl(url);
  if (!parsed || parsed->scheme.empty() || !parsed->hasAuthority) return "";
  std::string host = LowerAscii(parsed->host);
  const size_t colon = host.rfind(':');
  const size_t bracket = host.rfind(']');
  if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket)) {
    host += parsed->scheme == "https" ? ":443" : ":80";
  }
  return parsed->scheme + "://" + host;
}

// Why a redirect to `location` (a Location header) must not be followed from
// the current URL of the transfer; empty when it may.
std::string refusedRedirect(const transfer& state, std::string_view location) {
  std::string target(location);
  char* current = nullptr;
  state.api->easy_getinfo(state.curl, CURLINFO_EFFECTIVE_URL, &current);
  const std::string currentUrl = current != nullptr ? current : "";
  // "//host/path" keeps the scheme of the current URL.
  if (target.starts_with("//")) target = currentUrl.substr(0, currentUrl.find(':') + 1) + target;
  Result<Url> parsed = ParseUrl(target);
  if (!parsed || parsed->scheme.empty()) return "";  // a path on the same server
  if (parsed->scheme != "http" && parsed->scheme != "https") {
    return "redirect to a protocol other than http and https refused: " + std::string(location);
  }
  if (state.options->sameOriginRedirects && originOf(target) != originOf(currentUrl)) {
    return "redirect to another origin refused: " + std::string(location);
  }
  return "";
}

size_t collectBody(char* data, size_t size, size_t count, void* target) {
  auto* state = static_cast<transfer*>(target);
  const size_t bytes = size * count;
  state->lastActivity = SteadyClock::now();
  if (bytes > state->options->maxResponseBytes - state->body.size()) {
    state->failure =
        "the answer is larger than " + SizeText(state->options->maxResponseBytes) + ", the limit";
    return 0;
  }
  try {
    if (state->body.empty()) {
      // Room for the announced length at once, so that a long answer is not
      // copied over and over as it grows (never more than the limit; an
      // encoded answer only announces its encoded length).
      curl_off_t announced = -1;
      state->api->easy_getinfo(state->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      if (announced > 0) {
        state->body.reserve(
            std::min(static_cast<size_t>(announced), state->options->maxResponseBytes));
      }
    }
    state->body.append(data, bytes);
  } catch (const std::bad_alloc&) {
    state->outOfMemory = true;
    return 0;
  }
  return bytes;
}

// Called once per header line of every answer, redirects and interim
// answers included; a status line starts the record afresh.
size_t readHeader(transfer& state, std::string_view line) {
  HttpResponse& response = state.response;
  if (line.starts_with("HTTP/")) {
    state.headBytes = 0;
    state.headComplete = false;
  }
  state.headBytes += line.size();
  if (state.headBytes > kMaxHeadBytes) {
    state.failure = headTooLarge();
    return 0;
  }
  if (line == "\r\n" || line == "\n") state.headComplete = true;
  if (line.starts_with("HTTP/")) {
    response = HttpResponse{};
    std::string status = trim(line);
    size_t blank = status.find(' ');
    response.proto = status.substr(0, blank);
    response.status = blank == std::string::npos ? "" : status.substr(blank + 1);
    response.statusCode = std::atoi(response.status.c_str());
    return line.size();
  }
  size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return line.size();
  std::string name = CanonicalHeaderKey(trim(line.substr(0, colon)));
  std::string value = trim(line.substr(colon + 1));
  if (name == "Location" && response.statusCode >= 300 && response.statusCode <= 399) {
    state.failure = refusedRedirect(state, value);
    if (!state.failure.empty()) return 0;
  }
  response.header[name].push_back(std::move(value));
  return line.size();
}

size_t collectHeader(char* data, size_t size, size_t count, void* target) {
  auto* state = static_cast<transfer*>(target);
  state->lastActivity = SteadyClock::now();
  try {
    return readHeader(*state, std::string_view(data, size * count));
  } catch (const std::bad_alloc&) {
    state->outOfMemory = true;
    return 0;
  }
}

// "120 seconds" for whole seconds, "1500 ms" otherwise.
std::string durationText(std::chrono::milliseconds duration) {
  if (duration.count() % 1000 != 0) return std::to_string(duration.count()) + " ms";
  const auto seconds = duration.count() / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Why the transfer must end now, or "" while it may go on: it stalled, or
// it is too slow as a whole (its first stallTimeout is free, then every
// second must have brought minimumSpeed bytes on average).
std::string overdue(const transfer& state, SteadyClock::time_point now) {
  const CurlOptions& options = *state.options;
  if (now - state.lastActivity >= options.stallTimeout) {
    return "no data received for " + durationText(options.stallTimeout);
  }
  if (options.minimumSpeed == 0) return "";
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - state.start);
  const auto moved = static_cast<std::uint64_t>(state.downloaded + state.uploaded);
  const auto earned = std::chrono::milliseconds(moved * 1000 / options.minimumSpeed);
  if (elapsed <= options.stallTimeout + earned) return "";
  return "the transfer is too slow: " + std::to_string(moved) + " bytes in " +
         durationText(std::chrono::duration_cast<std::chrono::seconds>(elapsed)) +
         "; after the first " + durationText(options.stallTimeout) + " it must move " +
         SizeText(options.minimumSpeed) + " a second";
}

// Called at least once a second while a transfer runs, also when nothing
// moves; ends a transfer that stalled or is too slow.
int watchProgress(void* target, curl_off_t, curl_off_t downloaded, curl_off_t,
                  curl_off_t uploaded) {
  auto* state = static_cast<transfer*>(target);
  const SteadyClock::time_point now = SteadyClock::now();
  if (downloaded != state->downloaded || uploaded != state->uploaded) {
    state->downloaded = downloaded;
    state->uploaded = uploaded;
    state->lastActivity = now;
  }
  std::string why = overdue(*state, now);
  if (why.empty()) return 0;
  state->failure = std::move(why);
  return 1;
}

// Restricts a handle to http and https, for the first URL and every
// redirect. The library is loaded at run time and may predate the text
// options (7.85); it then knows the bit masks.
void allowHttpOnly(const CurlApi& api, CURL* curl) {
  constexpr long kHttpOnly = CURLPROTO_HTTP | CURLPROTO_HTTPS;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK) {
    api.easy_setopt(curl, CURLOPT_PROTOCOLS, kHttpOnly);
  }
  if (api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
    api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, kHttpOnly);
  }
#pragma GCC diagnostic pop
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

  transfer state;
  state.api = &api;
  state.curl = curl;
  state.options = &options_;
  api.easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  allowHttpOnly(api, curl);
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
  api.easy_setopt(curl, CURLOPT_WRITEDATA, &state);
  api.easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
  api.easy_setopt(curl, CURLOPT_HEADERDATA, &state);
  api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watchProgress);
  api.easy_setopt(curl, CURLOPT_XFERINFODATA, &state);

  CURLcode code = api.easy_perform(curl);
  api.slist_free_all(headers);
  if (state.outOfMemory) throw std::bad_alloc();
  if (code == CURLE_OUT_OF_MEMORY && !state.headComplete && state.failure.empty()) {
    state.failure = headTooLarge();  // one header line beyond what libcurl takes
  }
  if (code != CURLE_OK) {
    long verifyResult = X509_V_OK;
    api.easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
    Error error = NetworkError(request.method, request.url,
                               state.failure.empty() ? api.easy_strerror(code) : state.failure,
                               classify(code, verifyResult));
    error.WithDetail(std::to_string(verifyResult));
    return std::unexpected(std::move(error));
  }
  HttpResponse response = std::move(state.response);
  response.body = std::move(state.body);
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

CurlOptions WithLimitsFromEnvironment(CurlOptions options) {
  namespace terminal = tarvenn::terminal;
  options.maxResponseBytes =
      terminal::SizeSetting(kMaxAnswerSizeVariable, options.maxResponseBytes);
  options.stallTimeout = terminal::SecondsSetting(kStallTimeoutVariable, options.stallTimeout);
  // 0 is a speed here: no limit.
  if (Trim(tarvenn::GetEnv(kMinimumSpeedVariable)) == "0") {
    options.minimumSpeed = 0;
  } else {
    options.minimumSpeed = terminal::SizeSetting(kMinimumSpeedVariable, options.minimumSpeed);
  }
  return options;
}

std::shared_ptr<Transport> DefaultTransport() {
  std::shared_ptr<Transport>& transport = defaultTransportSlot();
  if (!transport) {
    CurlOptions options;
    options.environmentProxy = true;
    // Token requests carry the refresh token in their body.
    options.sameOriginRedirects = true;
    transport = std::make_shared<CurlTransport>(WithLimitsFromEnvironment(options));
  }
  return transport;
}

void SetDefaultTransport(std::shared_ptr<Transport> transport) {
  defaultTransportSlot() = std::move(transport);
}

}  // namespace sdk::common::rest
