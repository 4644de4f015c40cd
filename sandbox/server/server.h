#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace sandbox {

class Service;

// Serves a Service over HTTPS (with a fresh self-signed certificate) or plain
// HTTP, on 127.0.0.1 only.
class Server {
 public:
  Server(Service& service, bool plainHttp, std::size_t maxBodyBytes);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1 and `port` (0: a free port). The error says why not.
  std::optional<std::string> Bind(int port);
  int Port() const { return port_; }
  // "https://127.0.0.1:<port>" (or http), without a trailing slash.
  std::string Url() const;
  // Serves until Stop(); call after Bind().
  void Serve();
  // Ends Serve(); safe from another thread.
  void Stop();
  // Called after each request with its method, target (path and query),
  // answer status and body size; from the server's threads, one at a time
  // per request. Set before Serve().
  using RequestLog = std::function<void(const std::string& method, const std::string& target,
                                        int status, std::size_t bytes)>;
  void SetRequestLog(RequestLog log);
  // The server's self-signed certificate (PEM); empty over plain HTTP.
  const std::string& Certificate() const { return certificate_; }

 private:
  Service& service_;
  bool plainHttp_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::string certificate_;
  RequestLog log_;
};

}  // namespace sandbox
