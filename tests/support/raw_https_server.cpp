/*
 * Serves scripted TLS answers from a single thread and builds gzip bodies for them. The
 * constructor loads the certificate before it opens the listener, so the thread starts with a
 * complete context. For each connection the thread completes the handshake, reads a head,
 * publishes it under the mutex and then runs the answer callback, which may take as long as it
 * likes. The next connection is accepted only after that callback returns.
 */
#include "support/raw_https_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "support/loopback_socket.h"

namespace test_support {
namespace {

// Reads up to the blank line that ends a request head; empty when the
// client went away first.
std::string readHead(SSL* ssl) {
  std::string head;
  char byte = 0;
  while (!head.ends_with("\r\n\r\n")) {
    if (SSL_read(ssl, &byte, 1) != 1) return "";
    head += byte;
  }
  return head;
}

bool sendAll(SSL* ssl, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // SSL_write takes an int length, so large answers go in pieces: 100000 bytes are offered as
    // 65536 and then 34464.
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - sent, 1 << 16));
    const int written = SSL_write(ssl, bytes.data() + sent, chunk);
    if (written <= 0) return false;
    sent += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

RawHttpsServer::RawHttpsServer(Answer answer, const Certificate& certificate)
    : answer_(std::move(answer)) {
  context_ = SSL_CTX_new(TLS_server_method());
  // A length of -1 makes OpenSSL read up to the terminating null. The BIO refers to the text
  // without copying it, so the certificate must live until parsing is done.
  BIO* certBio = BIO_new_mem_buf(certificate.certPem.data(), -1);
  BIO* keyBio = BIO_new_mem_buf(certificate.keyPem.data(), -1);
  X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
  const bool loaded = cert != nullptr && key != nullptr &&
                      SSL_CTX_use_certificate(context_, cert) == 1 &&
                      SSL_CTX_use_PrivateKey(context_, key) == 1;
  // The context holds its own references to the certificate and key, so these can be released
  // whether or not loading worked.
  X509_free(cert);
  EVP_PKEY_free(key);
  BIO_free(certBio);
  BIO_free(keyBio);
  if (!loaded) throw std::runtime_error("unreadable test certificate");

  listener_ = ListenOnLoopback(port_);
  thread_ = std::thread([this] { serve(); });
}

RawHttpsServer::~RawHttpsServer() {
  shutdown(listener_, SHUT_RDWR);  // wakes the blocked accept
  // Waits for a running answer callback to return. After the join no other thread touches the held
  // connections, so they are freed without a lock.
  thread_.join();
  close(listener_);
  for (auto [ssl, socket] : held_) {
    SSL_free(ssl);
    close(socket);
  }
  SSL_CTX_free(context_);
}

std::string RawHttpsServer::Url() const { return "https://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> RawHttpsServer::Heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

bool RawHttpsServer::WaitForRequest(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // Tests whether any head was ever recorded, so it returns at once when a request came before the
  // call.
  return arrived_.wait_for(lock, wait, [this] { return !heads_.empty(); });
}

void RawHttpsServer::serve() {
  for (;;) {
    const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) return;
    SSL* ssl = SSL_new(context_);
    SSL_set_fd(ssl, socket);
    // A failed handshake or a head cut short leaves this empty; the connection is then closed
    // without being recorded or answered.
    std::string head = SSL_accept(ssl) == 1 ? readHead(ssl) : "";
    AfterAnswer after = AfterAnswer::kClose;
    if (!head.empty()) {
      {
        std::lock_guard lock(mutex_);
        // Recorded before answering, so a waiting test proceeds even if the answer never ends. The
        // lock is released first, which lets Heads be called meanwhile.
        heads_.push_back(head);
      }
      arrived_.notify_all();
      after = answer_(head, [ssl](const std::string& bytes) { return sendAll(ssl, bytes); });
    }
    if (after == AfterAnswer::kHold) {
      // Ownership of both passes to the list, and the destructor releases them.
      held_.emplace_back(ssl, socket);
      continue;
    }
    SSL_free(ssl);
    close(socket);
  }
}

// The pause comes before each byte, the first included: 5 bytes at 10 ms take at least 50 ms.
bool Trickle(const RawSend& send, const std::string& bytes, std::chrono::milliseconds interval) {
  for (const char byte : bytes) {
    // The pause is the server's fault under test, not a wait for a result.
    std::this_thread::sleep_for(interval);
    if (!send(std::string(1, byte))) return false;
  }
  return true;
}

namespace {

// Deflates what `next` hands out (it fills a buffer and returns how much,
// 0 at the end) into the gzip format.
template <class Next>
std::string gzipStream(Next next) {
  z_stream stream{};
  // 16 + 15 window bits: the gzip wrapper.
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY);
  std::string out;
  std::string input(1 << 20, '\0');
  char buffer[1 << 16];
  int flush = Z_NO_FLUSH;
  do {
    const std::size_t filled = next(input);
    // Only a count of 0 ends the input; a partly filled buffer is followed by another call.
    flush = filled == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(filled);
    // A completely filled output buffer means deflate may have more to give, so it is called again
    // until it leaves room.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::string Gzip(const std::string& data) {
  std::size_t at = 0;
  return gzipStream([&](std::string& input) {
    const std::size_t count = std::min(input.size(), data.size() - at);
    std::copy_n(data.data() + at, count, input.data());
    at += count;
    return count;
  });
}

// For 2.5 MiB the callback reports 1 MiB, 1 MiB, 0.5 MiB and then 0, reusing the same 1 MiB input
// buffer.
std::string GzipZeros(std::size_t count) {
  std::size_t left = count;
  return gzipStream([&](std::string& input) {
    std::fill(input.begin(), input.end(), '\0');
    const std::size_t chunk = std::min(input.size(), left);
    left -= chunk;
    return chunk;
  });
}

}  // namespace test_support
