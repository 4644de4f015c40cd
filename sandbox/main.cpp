// as-sandbox: a local stand-in of the platform's three services, for trying
// the plug-in and for its end-to-end tests; `as-sandbox simulate` runs the
// scaling engine on a policy without a server.
//
// The sandbox shares no code with src/ on purpose, so that it stays an
// independent check of the plug-in (see sandbox/README.md for its parts).
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/check/check_command.h"
#include "sandbox/common/command_line.h"
#include "sandbox/common/timestamp.h"
#include "sandbox/common/visible_text.h"
#include "sandbox/engine/workload.h"
#include "sandbox/server/host_config.h"
#include "sandbox/server/server.h"
#include "sandbox/server/service.h"
#include "sandbox/simulate/simulate_command.h"
#include "sandbox/state/options.h"
#include "sandbox/state/platform.h"

namespace {

// Exit statuses: 0 success (and no finding), 1 an error, 2 a bad command
// line, 3 findings about the policy (check, simulate --check).
constexpr int kUsageError = 2;
constexpr int kFindings = 3;

// The width of the terminal for charts: COLUMNS when set, else the
// terminal's own, else 80.
int terminalWidth() {
  if (const char* columns = std::getenv("COLUMNS"); columns != nullptr) {
    if (std::optional<int64_t> value = sandbox::ParseInteger(columns, 20, 1000)) {
      return static_cast<int>(*value);
    }
  }
  winsize size{};
  if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
      size.ws_col >= 20) {
    return size.ws_col;
  }
  return 80;
}

// Prints a command's output and picks its status.
int finish(const std::expected<sandbox::CommandOutput, std::string>& output) {
  if (!output) {
    std::cerr << "as-sandbox: " << output.error() << "\n";
    return 1;
  }
  std::cerr << output->err << std::flush;
  std::cout << output->out << std::flush;
  return output->findings ? kFindings : 0;
}

int check(const std::vector<std::string>& arguments) {
  auto options = sandbox::ParseCheckOptions(arguments);
  if (!options) {
    std::cerr << "as-sandbox check: " << options.error() << " (see as-sandbox check --help)\n";
    return kUsageError;
  }
  if (options->help) {
    std::cout << sandbox::CheckUsage();
    return 0;
  }
  return finish(sandbox::RunCheck(*options, terminalWidth()));
}

int simulate(const std::vector<std::string>& arguments) {
  auto options = sandbox::ParseSimulateOptions(arguments);
  if (!options) {
    std::cerr << "as-sandbox simulate: " << options.error()
              << " (see as-sandbox simulate --help)\n";
    return kUsageError;
  }
  if (options->help) {
    std::cout << sandbox::SimulateUsage();
    return 0;
  }
  return finish(sandbox::RunSimulate(*options, terminalWidth()));
}

// Where each request is recorded: a file, standard error, or both.
class RequestLog {
 public:
  std::optional<std::string> Open(const sandbox::Options& options) {
    verbose_ = options.verbose;
    if (options.logFile.empty()) return std::nullopt;
    file_.open(options.logFile, std::ios::app);
    if (!file_)
      return "cannot write the log file '" + options.logFile + "': " + std::strerror(errno);
    return std::nullopt;
  }
  bool Enabled() const { return verbose_ || file_.is_open(); }

  void Record(const std::string& method, const std::string& target, int status, std::size_t bytes) {
    const std::time_t now = std::time(nullptr);
    std::string line = sandbox::FormatLocal(now, 0, true) + "Z " + sandbox::Visible(method, 20) +
                       " " + sandbox::Visible(target, 300) + " " + std::to_string(status) + " " +
                       std::to_string(bytes) + " bytes\n";
    line[10] = 'T';  // 2025-01-15T08:00:00Z
    std::lock_guard lock(mutex_);
    if (file_.is_open()) file_ << line << std::flush;
    if (verbose_) std::cerr << line << std::flush;
  }

 private:
  std::mutex mutex_;
  std::ofstream file_;
  bool verbose_ = false;
};

int serve(const sandbox::Options& options) {
  if (!options.initConfigDir.empty() && ::mkdir(options.initConfigDir.c_str(), 0700) != 0 &&
      errno != EEXIST) {
    std::cerr << "as-sandbox: cannot create directory '" << options.initConfigDir
              << "': " << std::strerror(errno) << "\n";
    return 1;
  }
  sandbox::Workload workload = sandbox::Workload::BuiltIn();
  if (!options.workloadFile.empty()) {
    auto read = sandbox::Workload::ReadCsv(options.workloadFile);
    if (!read) {
      std::cerr << "as-sandbox: " << read.error() << "\n";
      return 1;
    }
    workload = std::move(*read);
  }
  RequestLog log;
  if (std::optional<std::string> problem = log.Open(options)) {
    std::cerr << "as-sandbox: " << *problem << "\n";
    return 1;
  }
  sandbox::Platform platform(options);
  if (std::optional<std::string> problem = platform.Load()) {
    std::cerr << "as-sandbox: " << *problem << "\n";
    return 1;
  }
  sandbox::Service service(platform, std::move(workload));
  sandbox::Server server(service, options.plainHttp, options.maxBodyBytes);
  if (log.Enabled()) {
    server.SetRequestLog([&log](const std::string& method, const std::string& target, int status,
                                std::size_t bytes) { log.Record(method, target, status, bytes); });
  }
  if (std::optional<std::string> problem = server.Bind(options.port)) {
    std::cerr << "as-sandbox: " << *problem << "\n";
    return 1;
  }
  service.SetBaseUrl(server.Url());

  std::string certificatePath;
  if (!options.initConfigDir.empty()) {
    sandbox::TokenPair tokens = service.Login();
    if (std::optional<std::string> problem =
            sandbox::WriteHostConfig(options.initConfigDir, server.Url(), tokens, options)) {
      std::cerr << "as-sandbox: " << *problem << "\n";
      return 1;
    }
    // Clients that verify certificates (the token refresh always does) trust
    // the sandbox when SSL_CERT_FILE names this file.
    if (!server.Certificate().empty()) {
      certificatePath = options.initConfigDir + "/sandbox-certificate.pem";
      std::ofstream file(certificatePath, std::ios::binary | std::ios::trunc);
      file << server.Certificate();
      if (!file.flush()) {
        std::cerr << "as-sandbox: cannot write " << certificatePath << "\n";
        return 1;
      }
    }
  }

  // Scripts read this first line to learn the address.
  std::cout << "listening on " << server.Url() << std::endl;
  if (!options.initConfigDir.empty()) {
    std::cout << "host configuration written to " << options.initConfigDir << std::endl;
    std::cout << "state kept in " << options.dataFile << std::endl;
    if (!certificatePath.empty()) {
      std::cout << "certificate written to " << certificatePath << std::endl;
    }
    std::cout << "to use it from a shell:\n  export ORVANECLOUD_CONFIG_HOME="
              << options.initConfigDir;
    if (!certificatePath.empty()) std::cout << " SSL_CERT_FILE=" << certificatePath;
    std::cout << std::endl;
  }

  // SIGINT and SIGTERM are blocked in every thread and taken by one waiter,
  // which stops the server so that main can end normally.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  std::thread waiter([&] {
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
  });
  server.Serve();
  // Serve() may also end on its own; wake the waiter then.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();

  if (std::optional<std::string> problem = platform.Save()) {
    std::cerr << "as-sandbox: " << *problem << "\n";
    return 1;
  }
  std::cout << "stopped" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    if (!arguments.empty() && arguments[0] == "simulate") {
      return simulate({arguments.begin() + 1, arguments.end()});
    }
    if (!arguments.empty() && arguments[0] == "check") {
      return check({arguments.begin() + 1, arguments.end()});
    }
    auto options = sandbox::ParseOptions(arguments);
    if (!options) {
      std::cerr << "as-sandbox: " << options.error() << " (see as-sandbox --help)\n";
      return kUsageError;
    }
    if (options->help) {
      std::cout << sandbox::Usage();
      return 0;
    }
    return serve(*options);
  } catch (const std::exception& error) {
    std::cerr << "as-sandbox: " << error.what() << "\n";
    return 1;
  }
}
