#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/engine/history_record.h"
#include "sandbox/engine/workload.h"
#include "sandbox/state/platform.h"

namespace sandbox {

// One HTTP request, as the transport hands it over.
struct HttpRequest {
  std::string method;
  std::string path;                               // without the query
  std::multimap<std::string, std::string> query;  // decoded names and values
  std::map<std::string, std::string> headers;     // names in lower case
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

// The platform's three services behind one entry point: the Cloud Foundry
// application lookup, the UAA token endpoint and the auto-scaling service.
// Every answer is JSON; a request the services cannot take gets a 4xx
// answer with an error body, never an exception. Thread-safe.
class Service {
 public:
  // Histories follow what the attached policies do under `workload`.
  Service(Platform& platform, Workload workload = Workload::BuiltIn())
      : platform_(platform), workload_(std::move(workload)) {}

  // The base URL clients reach the services at, for the token claims.
  void SetBaseUrl(std::string baseUrl);
  HttpResponse Handle(const HttpRequest& request);
  // Logs the configured user in and saves the state.
  TokenPair Login();

 private:
  HttpResponse handleLocked(const HttpRequest& request);
  HttpResponse listApps(const HttpRequest& request, const std::string& spaceGuid);
  HttpResponse token(const HttpRequest& request);
  HttpResponse policy(const HttpRequest& request, App& app);
  HttpResponse policyStatus(const HttpRequest& request, App& app);
  HttpResponse history(const HttpRequest& request, App& app);
  std::vector<HistoryRecord> historyOf(const App& app);

  std::mutex mutex_;
  Platform& platform_;
  Workload workload_;
  std::string baseUrl_;
};

// Decodes application/x-www-form-urlencoded text ("+" is a blank).
std::multimap<std::string, std::string> ParseForm(const std::string& text);

}  // namespace sandbox
