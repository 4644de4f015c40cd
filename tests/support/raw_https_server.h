#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/certificates.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace test_support {

// What RawHttpsServer does with a connection once its answer is written.
enum class AfterAnswer {
  kClose,  // close it (without a TLS close notify, as a dropped connection)
  kHold,   // keep it open without sending a byte more, until the server goes
};

// Writes bytes to the client; false once the client has gone.
using RawSend = std::function<bool(const std::string& bytes)>;

// An HTTPS server on 127.0.0.1 for answers no well-behaved server gives: cut,
// endless, inflating to gigabytes, or none at all. For each connection it
// reads one request head (not the body), records it, and calls
// `answer(head, send)`, which writes whatever bytes it likes. Connections are
// served one after the other on one thread; held ones stay open until the
// server goes away.
class RawHttpsServer {
 public:
  using Answer = std::function<AfterAnswer(const std::string& head, const RawSend& send)>;

  explicit RawHttpsServer(Answer answer, const Certificate& certificate = Certificates().valid);
  ~RawHttpsServer();
  RawHttpsServer(const RawHttpsServer&) = delete;
  RawHttpsServer& operator=(const RawHttpsServer&) = delete;

  // "https://127.0.0.1:<port>", without a trailing slash.
  std::string Url() const;
  // The request heads received so far, request line first.
  std::vector<std::string> Heads() const;
  // Whether a request head has arrived, waiting up to `wait` for one.
  bool WaitForRequest(std::chrono::milliseconds wait);

 private:
  void serve();

  Answer answer_;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> heads_;
  std::vector<std::pair<SSL*, int>> held_;  // touched by the serving thread only
};

// Sends `bytes` one at a time, `interval` apart, as a server that trickles
// its answer does; true when all went, false once the client has gone.
bool Trickle(const RawSend& send, const std::string& bytes, std::chrono::milliseconds interval);

// `data` compressed in the gzip format.
std::string Gzip(const std::string& data);
// `count` zero bytes compressed in the gzip format, made without holding
// them in memory (a few hundred MiB of zeros make a few hundred KiB).
std::string GzipZeros(std::size_t count);

}  // namespace test_support
