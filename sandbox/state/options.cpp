/*
 * Turns the server's command line into an Options value and holds the help text that describes it.
 * ParseOptions first registers every argument with a CommandLine, then lets it parse; values go
 * straight into the Options, or into locals where the type differs or where it matters that the
 * argument was given. The locals are copied over after the parse, and checks that involve more
 * than one option run last, so the order of arguments does not matter to them. The outcome is a
 * filled Options or a one-line error.
 */
#include "sandbox/state/options.h"

#include <algorithm>
#include <map>

#include "sandbox/common/command_line.h"
#include "sandbox/common/timestamp.h"
#include "sandbox/common/visible_text.h"

namespace sandbox {
namespace {

// Upper bound that --history-records enforces; Usage spells the same number out by hand, so the
// two change together.
constexpr int64_t kMaxHistoryRecords = 1000000;

// Splits at commas and drops empty items, so "a,,b," gives a and b, and "," gives an empty list.
// Blanks and repeated names are kept as they are.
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

// The defaults in this text are typed by hand and repeat the initializers of Options, for instance
// 65536 for 64 * 1024; a changed default has to be changed here too.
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
                            instead of the built-in working day (its forms:
                            as-sandbox simulate --help)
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
  as-sandbox check POLICY.json [options]
                            what is wrong with a policy, without a workload
                            (see as-sandbox check --help)
)";
}

std::expected<Options, std::string> ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  int64_t port = 0;
  // Starts at the default because it is copied back whether or not --max-body was given; starting
  // at 0 would leave a limit of 0 bytes.
  int64_t maxBody = static_cast<int64_t>(options.maxBodyBytes);
  int64_t now = 0;
  bool nowGiven = false;
  std::string apps;
  bool appsGiven = false;

  CommandLine line;
  line.Integer({"--port"}, &port, 0, 65535);
  line.Text({"--data"}, &options.dataFile);
  line.Text({"--workload"}, &options.workloadFile);
  line.Text({"--log"}, &options.logFile);
  line.Integer({"--token-ttl-requests"}, &options.tokenTtlRequests, 0, INT64_MAX);
  // The cap of INT64_MAX / 1000 leaves ample room for Platform::issue to add the lifetime to the
  // current time in seconds without overflow.
  line.Integer({"--token-ttl-seconds"}, &options.tokenTtlSeconds, 0, INT64_MAX / 1000);
  line.Integer({"--max-body"}, &maxBody, 1, 1 << 30);
  // nowGiven tells --now 0 from no --now at all, which leaves nowMillis unset and the real clock
  // in use.
  line.Valued({"--now"}, [&](const std::string& value) -> std::optional<std::string> {
    std::optional<int64_t> millis = ParseInteger(value, 0, kLatestMillis);
    if (!millis) return "must be an integer from 0 to " + std::to_string(kLatestMillis);
    now = *millis;
    nowGiven = true;
    return std::nullopt;
  });
  line.Text({"--init-config"}, &options.initConfigDir);
  line.Text({"--locale"}, &options.locale);
  line.Text({"--trace"}, &options.trace);
  line.Text({"--user"}, &options.userName);
  line.Text({"--email"}, &options.userEmail);
  line.Text({"--org"}, &options.orgName);
  line.Text({"--space"}, &options.spaceName);
  line.Text({"--space-guid"}, &options.spaceGuid);
  line.Valued({"--apps"}, [&](const std::string& value) -> std::optional<std::string> {
    apps = value;
    appsGiven = true;
    return std::nullopt;
  });
  // Splits at the first '=': "myapp=500" stores 500 under myapp, while "500" stores it under the
  // empty name, meaning every application. A name given twice keeps its last count. The name is
  // not checked here, since --apps may come later on the command line.
  line.Valued({"--history-records"}, [&](const std::string& value) -> std::optional<std::string> {
    const std::size_t equals = value.find('=');
    const std::string app = equals == std::string::npos ? "" : value.substr(0, equals);
    std::optional<int64_t> count = ParseInteger(
        equals == std::string::npos ? value : value.substr(equals + 1), 0, kMaxHistoryRecords);
    if (!count) return "must be an integer from 0 to " + std::to_string(kMaxHistoryRecords);
    options.historyRecords[app] = *count;
    return std::nullopt;
  });
  line.Text({"--client-id"}, &options.clientId);
  line.Text({"--client-secret"}, &options.clientSecret);
  line.Switch({"--http"}, &options.plainHttp);
  line.Switch({"--ssl-verify"}, &options.sslVerify);
  line.Switch({"--help", "-h"}, &options.help);
  line.Switch({"--verbose", "-v"}, &options.verbose);
  if (std::optional<std::string> problem = line.Parse(arguments)) return std::unexpected(*problem);
  options.port = static_cast<int>(port);
  options.maxBodyBytes = static_cast<std::size_t>(maxBody);
  if (nowGiven) options.nowMillis = now;
  if (appsGiven) {
    // Replaces the default applications rather than adding to them; a value such as "," names none
    // and is refused.
    options.apps = splitList(apps);
    if (options.apps.empty()) return std::unexpected("--apps needs at least one name");
  }
  // Runs against the final list: without --apps, "web=10" is refused because web is not among the
  // defaults. The empty name stands for every application and is skipped.
  for (const auto& [app, count] : options.historyRecords) {
    if (!app.empty() &&
        std::find(options.apps.begin(), options.apps.end(), app) == options.apps.end())
      return std::unexpected("--history-records names an application the space does not have: " +
                             Visible(app));
  }
  // The state lives beside the login it belongs to, so that a restart with
  // the same directory keeps both.
  if (options.dataFile.empty() && !options.initConfigDir.empty()) {
    // Reached only without --data, so an explicit file wins over the directory.
    options.dataFile = options.initConfigDir + "/sandbox-state.json";
  }
  if (options.spaceGuid.empty()) return std::unexpected("--space-guid must not be empty");
  return options;
}

}  // namespace sandbox
