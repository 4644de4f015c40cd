// as-sandbox: a local stand-in of the platform's three services, for trying
// the plug-in and for its end-to-end tests.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/host_config.h"
#include "sandbox/options.h"
#include "sandbox/platform.h"
#include "sandbox/server.h"
#include "sandbox/service.h"

namespace {

int run(const sandbox::Options& options) {
  sandbox::Platform platform(options);
  if (std::optional<std::string> problem = platform.Load()) {
    std::cerr << "as-sandbox: " << *problem << "\n";
    return 1;
  }
  sandbox::Service service(platform);
  sandbox::Server server(service, options.plainHttp, options.maxBodyBytes);
  if (std::optional<std::string> problem = server.Bind(options.port)) {
    std::cerr << "as-sandbox: " << *problem << "\n";
    return 1;
  }
  service.SetBaseUrl(server.Url());

  if (!options.initConfigDir.empty()) {
    sandbox::TokenPair tokens = service.Login();
    if (std::optional<std::string> problem =
            sandbox::WriteHostConfig(options.initConfigDir, server.Url(), tokens, options)) {
      std::cerr << "as-sandbox: " << *problem << "\n";
      return 1;
    }
  }

  // Scripts read this first line to learn the address.
  std::cout << "listening on " << server.Url() << std::endl;
  if (!options.initConfigDir.empty()) {
    std::cout << "host configuration written to " << options.initConfigDir << std::endl;
    // Clients that verify certificates (the token refresh always does) trust
    // the sandbox when SSL_CERT_FILE names this file.
    if (!server.Certificate().empty()) {
      const std::string path = options.initConfigDir + "/sandbox-certificate.pem";
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file << server.Certificate();
      if (!file.flush()) {
        std::cerr << "as-sandbox: cannot write " << path << "\n";
        return 1;
      }
      std::cout << "certificate written to " << path << std::endl;
    }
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
  auto options = sandbox::ParseOptions(arguments);
  if (!options) {
    std::cerr << "as-sandbox: " << options.error() << "\n\n" << sandbox::Usage();
    return 2;
  }
  if (options->help) {
    std::cout << sandbox::Usage();
    return 0;
  }
  try {
    return run(*options);
  } catch (const std::exception& error) {
    std::cerr << "as-sandbox: " << error.what() << "\n";
    return 1;
  }
}
