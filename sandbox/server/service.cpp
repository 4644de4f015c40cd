/*
 * Answers HTTP requests to the lookup, token and autoscaler endpoints under one lock. Handle
 * checks the body size, handleLocked picks a handler by path and, except at the token endpoint,
 * has the platform authorize the caller first; Handle then saves the state before the answer
 * leaves. The handlers share the App records: a policy PUT starts the data that history() reads, a
 * status change adds pauses to it and a DELETE ends it. Histories are not stored but simulated
 * again from that data, or made up where the settings give a record count. The private handlers
 * expect the mutex to be held already.
 */
#include "sandbox/server/service.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>
#include <variant>
#include <vector>

#include "sandbox/common/command_line.h"
#include "sandbox/engine/history_record.h"
#include "sandbox/engine/scaling_engine.h"
#include "sandbox/policy/default_values.h"
#include "sandbox/policy/policy_validation.h"
#include "sandbox/policy/scaling_policy.h"
#include "sandbox/server/synthetic_history.h"

namespace sandbox {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::size_t kMaxDepth = 32;
constexpr int64_t kHistoryDayMillis = 24LL * 3600 * 1000;

HttpResponse answer(int status, const json& body) {
  return {status, body.dump(), "application/json"};
}

HttpResponse serviceError(int status, const std::string& message) {
  return answer(status, {{"error", message}});
}

HttpResponse cfError(int status, int code, const std::string& errorCode,
                     const std::string& description) {
  return answer(status, {{"code", code}, {"description", description}, {"error_code", errorCode}});
}

// Token errors use OAuth's member names. The content type is set after answer(), which fills in
// plain application/json.
HttpResponse uaaError(int status, const std::string& code, const std::string& description) {
  HttpResponse response = answer(status, {{"error", code}, {"error_description", description}});
  response.contentType = "application/json;charset=UTF-8";
  return response;
}

// The lookup is exact, so callers pass the name in lower case. A missing header and an empty one
// look the same to them.
std::string header(const HttpRequest& request, const std::string& name) {
  auto it = request.headers.find(name);
  return it == request.headers.end() ? std::string() : it->second;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns "%2F" into 2 * 16 + 15 = 47, a slash. A percent sign without two hex digits after it, as
// in "100%" or "%zz", is kept as it stands rather than refused.
std::string percentDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Collects six bits per character and emits a byte whenever eight are there: "TWE=" gives 18 bits,
// so "Ma", and the 2 left over are dropped. Padding may be missing, but after the first = only
// more = may follow. Any other character outside the alphabet, a blank included, yields nullopt.
std::optional<std::string> base64Decode(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != '='; ++i) {
    std::size_t value = alphabet.find(text[i]);
    if (value == std::string::npos) return std::nullopt;
    buffer = (buffer << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xff);
    }
  }
  for (; i < text.size(); ++i) {
    if (text[i] != '=') return std::nullopt;
  }
  return out;
}

// Reads a request body as JSON: the document, or the 400 answer to send.
std::variant<json, HttpResponse> readJsonBody(const HttpRequest& request) {
  // Checked on the text before the parse, so that no document nested beyond the limit is ever
  // built.
  if (NestsDeeperThan(request.body, kMaxDepth)) {
    return serviceError(400, "The request body is nested too deeply.");
  }
  // The extra arguments mean no callback and no exceptions: bad input gives a discarded value
  // instead.
  json document = json::parse(request.body, nullptr, false);
  if (document.is_discarded()) return serviceError(400, "The request body is not valid JSON.");
  return document;
}

std::string isoTime(int64_t millis) {
  std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

ordered_json policyDocument(const App& app) {
  ordered_json document = {{"policyState", app.policyEnabled ? "ENABLED" : "DISABLED"},
                           {"policyId", app.policyId}};
  const ordered_json stored = ordered_json::parse(app.policy);
  for (const auto& [key, value] : stored.items()) {
    if (key != "policyState" && key != "policyId") document[key] = value;
  }
  return document;
}

// The first match wins, so a name holding both java and node gets java_buildpack.
std::string buildpackOf(const std::string& name) {
  if (name.find("java") != std::string::npos) return "java_buildpack";
  if (name.find("node") != std::string::npos) return "nodejs_buildpack";
  return "staticfile_buildpack";
}

}  // namespace

// Splits at & and at the first = before decoding, so an escaped %26 or %3D stays part of its name
// or value. "a=1&&b" gives a with "1" and b with an empty value; the empty piece is skipped.
// Repeated names are all kept.
std::multimap<std::string, std::string> ParseForm(const std::string& text) {
  std::multimap<std::string, std::string> values;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    if (!pair.empty()) {
      std::size_t equals = pair.find('=');
      values.emplace(percentDecode(pair.substr(0, equals)),
                     equals == std::string::npos ? "" : percentDecode(pair.substr(equals + 1)));
    }
    start = end + 1;
  }
  return values;
}

// Takes the lock because token() reads baseUrl_ while other threads serve requests.
void Service::SetBaseUrl(std::string baseUrl) {
  std::lock_guard lock(mutex_);
  baseUrl_ = std::move(baseUrl);
}

// A failed save is only printed here and the tokens are still returned, whereas Handle turns it
// into a 500.
TokenPair Service::Login() {
  std::lock_guard lock(mutex_);
  TokenPair pair = platform_.Login(baseUrl_);
  if (std::optional<std::string> problem = platform_.Save())
    std::fprintf(stderr, "%s\n", problem->c_str());
  return pair;
}

// Holds the mutex from the size check to the save, so requests run one after another and no two
// handlers change an App at once. The mutex is not recursive: nothing called from here may call
// Handle, Login or SetBaseUrl.
HttpResponse Service::Handle(const HttpRequest& request) {
  std::lock_guard lock(mutex_);
  if (request.body.size() > platform_.Settings().maxBodyBytes) {
    return serviceError(400, "The request body is larger than " +
                                 std::to_string(platform_.Settings().maxBodyBytes) + " bytes.");
  }
  HttpResponse response = handleLocked(request);
  // Every request may have changed the state, if only a token's use count.
  if (std::optional<std::string> problem = platform_.Save()) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    // The handler's answer is dropped, so that a client is not told of a success that was not
    // stored.
    return serviceError(500, *problem);
  }
  return response;
}

// Outside the token endpoint the path is checked first, then the authorization, then method and
// app. An unknown path therefore gets 404 even without a token, and only authorized callers learn
// whether an app exists.
HttpResponse Service::handleLocked(const HttpRequest& request) {
  // Static, so the expressions are compiled once. regex_match has to cover the whole path, so
  // policy/status is not taken for policy.
  static const std::regex appsPath(R"(/v2/spaces/([^/]+)/apps/?)");
  static const std::regex policyPath(
      R"(/v1/autoscaler/apps/([^/]+)/(policy|policy/status|scalinghistory)/?)");
  std::smatch match;

  // Comes before Authorize because its callers identify themselves with client credentials instead
  // of an access token.
  if (request.path == "/oauth/token") {
    if (request.method != "POST") return uaaError(405, "method_not_allowed", "Use POST.");
    return token(request);
  }

  const bool isCloudFoundry = std::regex_match(request.path, match, appsPath);
  // The short circuit matters: once appsPath has matched, a second regex_match would overwrite the
  // captures in match.
  const bool isService = !isCloudFoundry && (std::regex_match(request.path, match, policyPath) ||
                                             request.path == "/settings/policy/default");
  if (!isCloudFoundry && !isService) {
    return serviceError(404, "There is no resource at " + request.path + ".");
  }

  switch (platform_.Authorize(header(request, "authorization"))) {
    case Access::kGranted:
      break;
    case Access::kMissing:
      return isCloudFoundry ? cfError(401, 10002, "CF-NotAuthenticated", "Authentication error")
                            : serviceError(401, "Authorization header is missing.");
    case Access::kUnknown:
    case Access::kExpired:
      return isCloudFoundry ? cfError(401, 1000, "CF-InvalidAuthToken", "Invalid Auth Token")
                            : serviceError(401, "The access token is invalid or has expired.");
  }

  if (isCloudFoundry) {
    if (request.method != "GET") {
      return cfError(405, 10000, "CF-NotAllowed", "Unknown request");
    }
    return listApps(request, match[1].str());
  }
  // Has to return before match is read below, as this path fills no captures.
  if (request.path == "/settings/policy/default") {
    if (request.method != "GET")
      return serviceError(405, "Method " + request.method + " is not allowed.");
    return answer(200, DefaultValues());
  }
  App* app = platform_.FindApp(match[1].str());
  if (app == nullptr)
    return serviceError(404, "Application " + match[1].str() + " does not exist.");
  const std::string resource = match[2].str();
  if (resource == "policy") return policy(request, *app);
  if (resource == "policy/status") return policyStatus(request, *app);
  return history(request, *app);
}

// Every q value must start with "name:", and an app must meet all of them, so two different names
// list nothing and no q lists the whole space. One bad filter refuses the request.
HttpResponse Service::listApps(const HttpRequest& request, const std::string& spaceGuid) {
  if (!platform_.HasSpace(spaceGuid)) {
    return cfError(404, 40004, "CF-SpaceNotFound",
                   "The app space could not be found: " + spaceGuid);
  }
  std::vector<std::string> names;
  auto [first, last] = request.query.equal_range("q");
  for (auto it = first; it != last; ++it) {
    if (it->second.rfind("name:", 0) != 0) {
      return cfError(400, 10005, "CF-BadQueryParameter",
                     "The query parameter is invalid: " + it->second);
    }
    names.push_back(it->second.substr(5));
  }
  json resources = json::array();
  for (const App* app : platform_.AppsOfSpace(spaceGuid)) {
    bool matches = true;
    for (const std::string& name : names) matches = matches && app->name == name;
    if (!matches) continue;
    // The guid, name, space and time come from the app and the buildpack from its name. State,
    // instances, memory and disk quota are fixed and do not follow the app's scaling history.
    resources.push_back({{"metadata",
                          {{"guid", app->guid},
                           {"url", "/v2/apps/" + app->guid},
                           {"created_at", isoTime(app->createdAtMillis)},
                           {"updated_at", isoTime(app->createdAtMillis)}}},
                         {"entity",
                          {{"name", app->name},
                           {"space_guid", app->spaceGuid},
                           {"state", "STARTED"},
                           {"instances", 2},
                           {"memory", 1024},
                           {"disk_quota", 1024},
                           {"buildpack", buildpackOf(app->name)}}}});
  }
  return answer(200, {{"total_results", resources.size()},
                      {"total_pages", 1},
                      {"prev_url", nullptr},
                      {"next_url", nullptr},
                      {"resources", resources}});
}

// Checks the client, then the grant type, then the refresh token, so no token reaches Refresh
// before the client credentials have matched.
HttpResponse Service::token(const HttpRequest& request) {
  const Options& settings = platform_.Settings();
  const std::string authorization = header(request, "authorization");
  std::optional<std::string> credentials;
  // More than 6 characters means that something follows the scheme and its blank. For other
  // spellings of the scheme, or text that does not decode, credentials stays unset and is refused
  // like a wrong secret.
  if (authorization.size() > 6 &&
      (authorization.compare(0, 6, "Basic ") == 0 || authorization.compare(0, 6, "basic ") == 0)) {
    credentials = base64Decode(authorization.substr(6));
  }
  if (!credentials || *credentials != settings.clientId + ":" + settings.clientSecret) {
    return uaaError(401, "unauthorized", "Bad credentials");
  }
  const auto form = ParseForm(request.body);
  auto grant = form.find("grant_type");
  if (grant == form.end() || grant->second != "refresh_token") {
    return uaaError(400, "unsupported_grant_type",
                    "Unsupported grant type: " + (grant == form.end() ? "" : grant->second));
  }
  auto refresh = form.find("refresh_token");
  if (refresh == form.end() || refresh->second.empty()) {
    return uaaError(400, "invalid_request", "Missing refresh_token parameter.");
  }
  std::optional<TokenPair> pair = platform_.Refresh(refresh->second, baseUrl_);
  if (!pair) {
    return uaaError(401, "invalid-token", "The refresh token is unknown or was already used.");
  }
  HttpResponse response =
      answer(200, {{"access_token", pair->accessToken},
                   {"token_type", "bearer"},
                   {"refresh_token", pair->refreshToken},
                   {"expires_in", pair->expiresInSeconds},
                   {"scope", "cloud_controller.read cloud_controller.write openid"},
                   {"jti", Platform::NewGuid()}});
  response.contentType = "application/json;charset=UTF-8";
  return response;
}

HttpResponse Service::policy(const HttpRequest& request, App& app) {
  const std::string noPolicy = "No policy is attached to application " + app.name + ".";
  if (request.method == "GET") {
    if (app.policy.empty()) return serviceError(404, noPolicy);
    return {200, policyDocument(app).dump(), "application/json"};
  }
  if (request.method == "DELETE") {
    if (app.policy.empty()) return serviceError(404, noPolicy);
    // historyPolicy is left alone, so the history stays readable after the policy is gone; the end
    // time set below stops it from growing.
    app.policy.clear();
    app.policyId.clear();
    if (app.historyEndMillis == 0) app.historyEndMillis = platform_.NowMillis();
    // json::object() is needed to answer "{}", since an empty brace list would make null.
    return answer(200, json::object());
  }
  if (request.method != "PUT")
    return serviceError(405, "Method " + request.method + " is not allowed.");

  std::variant<json, HttpResponse> body = readJsonBody(request);
  if (HttpResponse* refusal = std::get_if<HttpResponse>(&body)) return *refusal;
  json& document = std::get<json>(body);
  if (std::optional<std::string> fault = ValidatePolicy(document)) return serviceError(400, *fault);

  // Keep the members in the order the client sent them.
  ordered_json stored = ordered_json::parse(request.body);
  // The second parse is needed because json sorts members by name, and it cannot fail on text that
  // readJsonBody accepted. Erasing by key needs an object, so ValidatePolicy has to run first.
  stored.erase("policyState");
  stored.erase("policyId");
  // Read before app.policy is overwritten. A first PUT gets a new id and 201; a replacement keeps
  // its id and gets 200.
  const bool created = app.policy.empty();
  app.policy = stored.dump();
  if (created) app.policyId = Platform::NewGuid();
  // An accepted PUT also enables a disabled policy and starts its history afresh: new anchor, no
  // end and no pauses from the earlier policy.
  app.policyEnabled = true;
  app.historyPolicy = app.policy;
  app.historyAnchorMillis = platform_.NowMillis();
  app.historyEndMillis = 0;
  app.pausedSpans.clear();
  return {created ? 201 : 200, policyDocument(app).dump(), "application/json"};
}

HttpResponse Service::policyStatus(const HttpRequest& request, App& app) {
  if (request.method != "PUT")
    return serviceError(405, "Method " + request.method + " is not allowed.");
  std::variant<json, HttpResponse> body = readJsonBody(request);
  if (HttpResponse* refusal = std::get_if<HttpResponse>(&body)) return *refusal;
  const json& document = std::get<json>(body);
  // contains comes before the index, because [] on a const json needs the member to exist.
  if (!document.is_object() || !document.contains("enable") || !document["enable"].is_boolean()) {
    return serviceError(400,
                        "The body must be a JSON object whose member enable is true or false.");
  }
  if (app.policy.empty())
    return serviceError(404, "No policy is attached to application " + app.name + ".");
  const bool enable = document["enable"].get<bool>();
  // A disabled policy takes no new actions from this moment on.
  const int64_t now = platform_.NowMillis();
  // Pauses are kept as spans: disabling at 1000 adds {1000, INT64_MAX}, and enabling at 5000 makes
  // that {1000, 5000}. Both tests need the old policyEnabled, so it is set only afterwards;
  // repeating a request then changes no span.
  if (!enable && app.policyEnabled) app.pausedSpans.push_back({now, INT64_MAX});
  if (enable && !app.policyEnabled && !app.pausedSpans.empty()) {
    app.pausedSpans.back().toMillis = now;
  }
  app.policyEnabled = enable;
  return answer(200, {{"enable", app.policyEnabled}});
}

HttpResponse Service::history(const HttpRequest& request, App& app) {
  if (request.method != "GET")
    return serviceError(405, "Method " + request.method + " is not allowed.");
  std::optional<int64_t> bounds[2];
  const char* names[2] = {"startTime", "endTime"};
  for (int i = 0; i < 2; ++i) {
    auto it = request.query.find(names[i]);
    if (it == request.query.end()) continue;
    bounds[i] = ParseInteger(it->second);
    if (!bounds[i]) {
      return serviceError(
          400, std::string(names[i]) + " must be a whole number of milliseconds since 1970.");
    }
  }
  const HistoryRange range{bounds[0], bounds[1]};
  const auto& synthetic = platform_.Settings().historyRecords;
  // A record count under this app's name wins over the fallback entry; with neither, the history
  // is simulated from the policy.
  auto count = synthetic.find(app.name);
  if (count == synthetic.end()) count = synthetic.find("");
  const std::vector<HistoryRecord> records =
      count != synthetic.end() ? SyntheticHistory(count->second, platform_.NowMillis())
                               : historyOf(app);
  return {200, HistoryAnswerJson(records, range, platform_.NowMillis()), "application/json"};
}

// Runs the simulation anew on each call. A policy attached at time T is simulated from T -
// 86,400,000 ms on, so a new one has a day behind it at once. The window ends now, or at the
// deletion if that came first.
std::vector<HistoryRecord> Service::historyOf(const App& app) {
  if (app.historyPolicy.empty()) return {};
  const int64_t now = platform_.NowMillis();
  SimulationWindow window;
  window.startMillis = app.historyAnchorMillis - kHistoryDayMillis;
  window.endMillis = app.historyEndMillis != 0 ? std::min(now, app.historyEndMillis) : now;
  EngineSettings settings;
  settings.paused = app.pausedSpans;
  settings.keepSamples = false;
  std::vector<HistoryRecord> records =
      Simulate(ReadScalingPolicy(json::parse(app.historyPolicy)), workload_, window, settings)
          .records;
  std::reverse(records.begin(), records.end());  // newest first
  return records;
}

}  // namespace sandbox
