/*
 * Relays loopback traffic with one accepting thread and one further thread per client. Each relay
 * reads a request head, records its first line, connects to the loopback port named in the target
 * and then copies bytes both ways until one side ends. The recorded lines and the list of sockets
 * are shared under the mutex. Sockets on that list are closed only in the destructor, after the
 * threads using them have been joined, so no thread can touch a descriptor number that was reused.
 */
#include "support/loopback_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "support/loopback_socket.h"

namespace test_support {
namespace {

bool sendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // May take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// A connection to 127.0.0.1:`port`, or -1.
int connectLoopback(int port) {
  const int upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(upstream);
    return -1;
  }
  return upstream;
}

// The port of "127.0.0.1:<port>" or "localhost:<port>" at the start of
// `authority`; 0 for any other host.
int loopbackPort(std::string_view authority) {
  for (std::string_view host : {"127.0.0.1:", "localhost:"}) {
    if (authority.starts_with(host))
      return std::atoi(std::string(authority.substr(host.size())).c_str());
  }
  return 0;
}

// Copies bytes both ways until either side closes.
void pump(int client, int upstream) {
  char buffer[1 << 16];
  for (;;) {
    pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) return;
    for (int index = 0; index < 2; ++index) {
      // Hang-ups and errors also set revents; the recv below then reports them as zero or less and
      // ends the pump.
      if (fds[index].revents == 0) continue;
      const ssize_t count = recv(fds[index].fd, buffer, sizeof buffer, 0);
      if (count <= 0) return;
      if (!sendAll(index == 0 ? upstream : client,
                   std::string_view(buffer, static_cast<std::size_t>(count)))) {
        return;
      }
    }
  }
}

}  // namespace

LoopbackProxy::LoopbackProxy() {
  listener_ = ListenOnLoopback(port_);
  thread_ = std::thread([this] { serve(); });
}

LoopbackProxy::~LoopbackProxy() {
  // Wakes the blocked accept, so serve returns and can add no more relays while the ones below are
  // shut down and joined.
  shutdown(listener_, SHUT_RDWR);
  thread_.join();
  {
    std::lock_guard lock(mutex_);
    for (int socket : sockets_) shutdown(socket, SHUT_RDWR);  // ends every pump
  }
  for (std::thread& relay : relays_) relay.join();
  for (int socket : sockets_) close(socket);
  close(listener_);
}

std::string LoopbackProxy::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> LoopbackProxy::RequestLines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void LoopbackProxy::serve() {
  for (;;) {
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    std::lock_guard lock(mutex_);
    sockets_.push_back(client);
    relays_.emplace_back([this, client] { relay(client); });
  }
}

void LoopbackProxy::relay(int client) {
  std::string head;
  char byte = 0;
  while (!head.ends_with("\r\n\r\n")) {
    // Reading single bytes leaves whatever follows the head, such as a request body, in the socket
    // for pump to forward.
    if (recv(client, &byte, 1, 0) != 1) return;
    head += byte;
  }
  const std::string line = head.substr(0, head.find("\r\n"));
  {
    std::lock_guard lock(mutex_);
    // Recorded before the target is examined, so refused requests are listed too.
    lines_.push_back(line);
  }
  const std::size_t firstBlank = line.find(' ');
  const std::size_t lastBlank = line.rfind(' ');
  const std::string method = line.substr(0, firstBlank);
  std::string target = line.substr(firstBlank + 1, lastBlank - firstBlank - 1);
  const bool tunnel = method == "CONNECT";
  if (!tunnel && target.starts_with("http://")) target = target.substr(7);
  const int port = loopbackPort(target);
  const int upstream = port > 0 ? connectLoopback(port) : -1;
  if (upstream < 0) {
    sendAll(client, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  {
    std::lock_guard lock(mutex_);
    sockets_.push_back(upstream);
  }
  bool started = false;
  if (tunnel) {
    started = sendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n");
  } else {
    // The request line in origin form, the rest of the head as it came.
    const std::size_t slash = target.find('/');
    const std::string path = slash == std::string::npos ? "/" : target.substr(slash);
    started =
        sendAll(upstream, method + " " + path + line.substr(lastBlank) + head.substr(line.size()));
  }
  if (started) pump(client, upstream);
}

}  // namespace test_support
