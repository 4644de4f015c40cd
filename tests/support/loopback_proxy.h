#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// A forwarding HTTP proxy on 127.0.0.1 that reaches only 127.0.0.1: a
// CONNECT request opens a tunnel (for https), an absolute-form request
// ("GET http://127.0.0.1:8080/path HTTP/1.1") is passed on in origin form
// (for http). Other targets get 403. It records each request line it was
// asked, so a test can tell that traffic went through it.
class LoopbackProxy {
 public:
  LoopbackProxy();
  ~LoopbackProxy();
  LoopbackProxy(const LoopbackProxy&) = delete;
  LoopbackProxy& operator=(const LoopbackProxy&) = delete;

  // "http://127.0.0.1:<port>", the form proxy settings take.
  std::string Url() const;
  // The request lines received ("CONNECT 127.0.0.1:4430 HTTP/1.1", ...).
  std::vector<std::string> RequestLines() const;

 private:
  void serve();
  void relay(int client);

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<int> sockets_;  // open client and upstream sockets
  std::vector<std::thread> relays_;
};

}  // namespace test_support
