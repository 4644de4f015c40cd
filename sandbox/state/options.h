#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// Everything the command line of as-sandbox can set.
struct Options {
  int port = 0;  // 0: any free port
  bool plainHttp = false;
  std::string dataFile;  // empty: state lives in memory only (or in the --init-config directory)
  std::string workloadFile;      // empty: the built-in working day
  std::string logFile;           // record each request here; empty: nowhere
  bool verbose = false;          // record each request on standard error
  int64_t tokenTtlRequests = 0;  // 0: no limit by request count
  int64_t tokenTtlSeconds = 0;   // 0: no limit by age
  std::size_t maxBodyBytes = 64 * 1024;
  std::optional<int64_t> nowMillis;  // fixed clock for documents; none: real time
  // Applications whose history is that many made-up records instead of what
  // their policy did: by name, or "" for every application.
  std::map<std::string, int64_t> historyRecords;

  // Host configuration written with --init-config.
  std::string initConfigDir;
  bool sslVerify = false;  // keep certificate verification on in the host files
  std::string locale;
  std::string trace;

  // The logged-in user, the targeted space and the seeded applications.
  std::string userName = "sandbox-user";
  std::string userEmail = "sandbox-user@example.com";
  std::string orgName = "sandbox-org";
  std::string spaceName = "dev";
  std::string spaceGuid = "5f0c7c1e-2b8a-4d3e-9a61-8e2d4b7c1f05";
  std::vector<std::string> apps = {"myapp", "java-app", "node-app"};

  // Basic credentials the token endpoint accepts.
  std::string clientId = "cf";
  std::string clientSecret;

  bool help = false;
};

// Parses the arguments after the program name. The error is one line that
// names the offending argument.
std::expected<Options, std::string> ParseOptions(const std::vector<std::string>& arguments);

// The text printed for --help.
std::string Usage();

}  // namespace sandbox
