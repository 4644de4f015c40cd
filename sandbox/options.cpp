/*
 * Turns the server's command-line arguments into an Options value, or into a message that names
 * the problem. ParseOptions is driven by two tables: switches, which set a flag, and valued
 * options, whose setters check the text and write it through a reference. The loop finds the table
 * entry and the value that belongs to it. Checks and defaults that depend on more than one option
 * come after the loop, so they hold for any order of arguments.
 */
#include "sandbox/options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

namespace sandbox {
namespace {

// The whole text must be one decimal number within the inclusive bounds. "80x" fails because
// parsing stops before the end, and a number too large for int64_t fails through ec. from_chars
// skips no spaces and takes no leading plus.
std::optional<int64_t> parseInteger(const std::string& text, int64_t minimum, int64_t maximum) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < minimum || value > maximum) {
    return std::nullopt;
  }
  return value;
}

constexpr int64_t kMaxHistoryRecords = 1000000;

// Empty items are dropped, so "a,,b," gives a and b, and "," gives an empty list. Spaces are kept
// as part of a name.
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> items;
  std::string current;
  for (char c : text) {
    if (c == ',') {
      if (!current.empty()) items.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) items.push_back(current);
  return items;
}

}  // namespace

// The defaults and limits in this text are written by hand, so a change to an option's default, to
// its range or to kMaxHistoryRecords must be repeated here.
std::string Usage() {
  return R"(Usage: as-sandbox [options]

A local stand-in of the platform's Cloud Foundry API, UAA token endpoint and
auto-scaling service. It listens on 127.0.0.1 only and prints
"listening on <url>" as its first line of output.

Options:
  --port N                  port on 127.0.0.1 (default 0: a free port)
  --http                    plain HTTP instead of HTTPS with a self-signed certificate
  --data FILE               load the state from FILE and save every change to it
                            (default with --init-config: DIR/sandbox-state.json)
  --workload FILE           demand for the scaling histories from a CSV file
                            (time, metric, demand) instead of the built-in working day
  --log FILE                append a line per request (time, method, target, status)
  -v, --verbose             write those lines to standard error
  --token-ttl-requests N    an access token serves N requests (default 0: no limit)
  --token-ttl-seconds S     an access token lives S seconds (default 0: no limit)
  --max-body BYTES          largest request body accepted (default 65536)
  --now MILLIS              fixed clock for policies and history (milliseconds since 1970)
  --history-records [APP=]N the history of APP (default: every application) is N
                            made-up records, up to 1000000, for trying long histories
  --init-config DIR         log a user in: write the host configuration files under DIR
  --ssl-verify              keep certificate verification on in those files
  --locale LOCALE           locale written to the core configuration file
  --trace VALUE             trace setting written to the core configuration file
  --user NAME               user name of the login (default sandbox-user)
  --email EMAIL             e-mail of the login (default sandbox-user@example.com)
  --org NAME                organization name (default sandbox-org)
  --space NAME              space name (default dev)
  --space-guid GUID         GUID of the targeted space
  --apps A,B,...            applications of the space (default myapp,java-app,node-app)
  --client-id ID            client ID the token endpoint accepts (default cf)
  --client-secret SECRET    client secret the token endpoint accepts (default empty)
  -h, --help                print this text

  as-sandbox simulate POLICY.json [options]
                            what a policy would do, without a server (see
                            as-sandbox simulate --help)
)";
}

// Stops at the first problem, with a message such as "--port must be an integer from 0 to 65535:
// 70000". --help merely sets a flag and parsing goes on, so a bad argument beside it is still an
// error.
std::expected<Options, std::string> ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  using Setter = std::function<std::optional<std::string>(const std::string&)>;
  // The setter holds a reference to the field, so it must not outlive `options`. It takes any
  // string, including an empty one.
  auto text = [](std::string& field) -> Setter {
    return [&field](const std::string& value) -> std::optional<std::string> {
      field = value;
      return std::nullopt;
    };
  };
  // The bounds are copied into the setter, and the field is written only after the value has
  // passed them.
  auto integer = [](int64_t& field, int64_t minimum, int64_t maximum) -> Setter {
    return [&field, minimum, maximum](const std::string& value) -> std::optional<std::string> {
      std::optional<int64_t> parsed = parseInteger(value, minimum, maximum);
      if (!parsed)
        return "must be an integer from " + std::to_string(minimum) + " to " +
               std::to_string(maximum);
      field = *parsed;
      return std::nullopt;
    };
  };
  // The integer setter writes to an int64_t, so options of other types are read into locals here
  // and converted after the loop.
  int64_t port = 0;
  // Starts from the default, so that copying it back without --max-body changes nothing.
  int64_t maxBody = static_cast<int64_t>(options.maxBodyBytes);
  int64_t now = 0;
  // Tells "--now 0" apart from no --now at all.
  bool nowGiven = false;
  std::string apps;
  bool appsGiven = false;

  const std::map<std::string, Setter> valued = {
      {"--port", integer(port, 0, 65535)},
      {"--data", text(options.dataFile)},
      {"--workload", text(options.workloadFile)},
      {"--log", text(options.logFile)},
      {"--token-ttl-requests", integer(options.tokenTtlRequests, 0, INT64_MAX)},
      {"--token-ttl-seconds", integer(options.tokenTtlSeconds, 0, INT64_MAX / 1000)},
      {"--max-body", integer(maxBody, 1, 1 << 30)},
      {"--now",
       [&](const std::string& value) -> std::optional<std::string> {
         nowGiven = true;
         return integer(now, 0, INT64_MAX / 2)(value);
       }},
      {"--init-config", text(options.initConfigDir)},
      {"--locale", text(options.locale)},
      {"--trace", text(options.trace)},
      {"--user", text(options.userName)},
      {"--email", text(options.userEmail)},
      {"--org", text(options.orgName)},
      {"--space", text(options.spaceName)},
      {"--space-guid", text(options.spaceGuid)},
      {"--apps",
       [&](const std::string& value) -> std::optional<std::string> {
         appsGiven = true;
         apps = value;
         return std::nullopt;
       }},
      {"--history-records",
       [&](const std::string& value) -> std::optional<std::string> {
         // "myapp=500" sets 500 for myapp. A plain "500" is stored under the empty name, which
         // stands for every application.
         const std::size_t equals = value.find('=');
         const std::string app = equals == std::string::npos ? "" : value.substr(0, equals);
         int64_t count = 0;
         if (std::optional<std::string> problem = integer(count, 0, kMaxHistoryRecords)(
                 equals == std::string::npos ? value : value.substr(equals + 1))) {
           return problem;
         }
         // The name is not checked here, because an --apps that changes the list may still follow.
         // A later count for the same name replaces the earlier one.
         options.historyRecords[app] = count;
         return std::nullopt;
       }},
      {"--client-id", text(options.clientId)},
      {"--client-secret", text(options.clientSecret)},
  };
  const std::map<std::string, bool*> switches = {
      {"--http", &options.plainHttp},  {"--ssl-verify", &options.sslVerify},
      {"--help", &options.help},       {"-h", &options.help},
      {"--verbose", &options.verbose}, {"-v", &options.verbose},
  };

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inlineValue;
    // Only arguments that begin with "--" are split, and at the first equals sign, so
    // "--history-records=myapp=500" keeps "myapp=500" as its value. "-v=1" stays whole and is
    // reported as unknown.
    if (std::size_t equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      // The value is taken before the name is cut, since both come from the same string.
      inlineValue = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    // A switch with a value, such as "--http=1", is not accepted here; it falls through to the
    // other table, is not found there and ends as an unknown argument.
    if (auto it = switches.find(name); it != switches.end() && !inlineValue) {
      *it->second = true;
      continue;
    }
    auto it = valued.find(name);
    if (it == valued.end()) return std::unexpected("unknown argument: " + arguments[i]);
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken as the value even when it begins with a dash, and advancing i
      // keeps it from being read as an option.
      value = arguments[++i];
    } else {
      return std::unexpected(name + " needs a value");
    }
    if (std::optional<std::string> problem = it->second(value)) {
      return std::unexpected(name + " " + *problem + ": " + value);
    }
  }
  // The ranges given in the table make both conversions exact: at most 65535 for the port and 1 <<
  // 30 for the body size.
  options.port = static_cast<int>(port);
  options.maxBodyBytes = static_cast<std::size_t>(maxBody);
  if (nowGiven) options.nowMillis = now;
  if (appsGiven) {
    // The given list replaces the default applications and does not add to them.
    options.apps = splitList(apps);
    if (options.apps.empty()) return std::unexpected("--apps needs at least one name");
  }
  // Runs after --apps has taken effect, so names are compared with the final list. The empty name
  // is no application and is let through.
  for (const auto& [app, count] : options.historyRecords) {
    if (!app.empty() &&
        std::find(options.apps.begin(), options.apps.end(), app) == options.apps.end())
      return std::unexpected("--history-records names an application the space does not have: " +
                             app);
  }
  // The state lives beside the login it belongs to, so that a restart with
  // the same directory keeps both.
  if (options.dataFile.empty() && !options.initConfigDir.empty()) {
    // An explicit --data wins. With neither option, dataFile stays empty.
    options.dataFile = options.initConfigDir + "/sandbox-state.json";
  }
  // An empty value can arrive as "--space-guid=", which the text setter accepts.
  if (options.spaceGuid.empty()) return std::unexpected("--space-guid must not be empty");
  return options;
}

}  // namespace sandbox
