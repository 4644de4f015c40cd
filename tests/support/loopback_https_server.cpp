#include "support/loopback_https_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace test_support {
namespace {

// Taking the free function as a template argument keeps the deleter stateless, so the unique_ptr
// needs no function pointer at construction.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* pointer) const { Free(pointer); }
};

// The BIO reads `text` in place without copying it, so the string must outlive the BIO.
std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>> memoryBio(const std::string& text) {
  return std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>(
      BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

}  // namespace

// Compares names without regard to case, as HTTP requires. The result is empty both for a missing
// header and for one with an empty value; HasHeader tells the two apart.
std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return "";
}

bool RecordedRequest::HasHeader(const std::string& name) const {
  for (const auto& entry : headers) {
    if (strcasecmp(entry.first.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

LoopbackHttpsServer::LoopbackHttpsServer(const Certificate& certificate) {
  auto certBio = memoryBio(certificate.certPem);
  auto keyBio = memoryBio(certificate.keyPem);
  X509* cert = PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr);
  if (cert == nullptr || key == nullptr) throw std::runtime_error("unreadable test certificate");
  server_ = std::make_unique<httplib::SSLServer>(cert, key);
  // The server keeps its own references.
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!server_->is_valid()) throw std::runtime_error("test HTTPS server could not start");

  // One request per connection: a client that keeps a connection open would
  // otherwise hold up stop() for the whole keep-alive time.
  server_->set_keep_alive_max_count(1);
  // Shared by both kinds of handler below; they differ only in how they obtain the body and parts.
  auto respond = [this](const httplib::Request& request, std::string body,
                        std::vector<RecordedPart> parts, httplib::Response& response) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.path = request.path;
    recorded.target = request.target;
    // For the target "/a?x=1" the query is "x=1"; without a question mark it stays empty.
    auto question = request.target.find('?');
    if (question != std::string::npos) recorded.query = request.target.substr(question + 1);
    for (const auto& [name, value] : request.headers) {
      // httplib adds these itself; they were not sent.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
          name == "LOCAL_PORT") {
        continue;
      }
      recorded.headers.emplace(name, value);
    }
    recorded.body = std::move(body);
    recorded.parts = std::move(parts);
    // The request is recorded before the reply is sent, so a client that has its answer can
    // already find the request in Requests().
    ScriptedReply reply = next(recorded);
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) response.set_header(name, value);
    // With neither body nor content type, only the status and the scripted headers are set.
    if (!reply.body.empty() || !reply.contentType.empty()) {
      response.body = reply.body;
      if (!reply.contentType.empty()) response.set_header("Content-Type", reply.contentType);
    }
  };
  // `respond` is captured by value because the server keeps these handlers after the constructor's
  // locals are gone.
  auto serve = [respond](const httplib::Request& request, httplib::Response& response) {
    respond(request, request.body, {}, response);
  };
  // Read through a content reader, which hands over multipart bodies part by
  // part.
  auto serveRaw = [respond](const httplib::Request& request, httplib::Response& response,
                            const httplib::ContentReader& reader) {
    std::string body;
    std::vector<RecordedPart> parts;
    if (request.is_multipart_form_data()) {
      reader(
          [&parts](const httplib::MultipartFormData& header) {
            // The header callback comes once per part, before its content, so the part is added
            // here with empty content.
            parts.push_back({header.name, header.filename, header.content_type, ""});
            return true;
          },
          [&parts](const char* data, size_t length) {
            // Content can arrive in several pieces; each belongs to the part added last.
            parts.back().content.append(data, length);
            return true;
          });
    } else {
      reader([&body](const char* data, size_t length) {
        body.append(data, length);
        return true;
      });
    }
    respond(request, std::move(body), std::move(parts), response);
  };
  server_->Get(".*", serve);
  server_->Delete(".*", serve);
  server_->Post(".*", serveRaw);
  server_->Put(".*", serveRaw);
  server_->Patch(".*", serveRaw);
  // The system picks a free port. Binding before the thread starts means port_ is known, and a
  // failure can be thrown from here.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test HTTPS server could not bind 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() does nothing to a server whose loop has not started yet.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
  // The listening loop must be told to end first, or join() would wait for it forever. Joining
  // before the members go keeps the thread from using a destroyed server.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string LoopbackHttpsServer::Url() const {
  return "https://127.0.0.1:" + std::to_string(port_);
}

void LoopbackHttpsServer::Reply(int status, std::string body, std::string contentType) {
  Reply(ScriptedReply{status, std::move(body), std::move(contentType), {}});
}

void LoopbackHttpsServer::Reply(ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  // Replies are used in the order they were queued.
  replies_.push_back(std::move(reply));
}

// While a handler is set, queued replies are neither used nor removed; setting an empty function
// goes back to them.
void LoopbackHttpsServer::Handle(std::function<ScriptedReply(const RecordedRequest&)> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<RecordedRequest> LoopbackHttpsServer::Requests() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can go through it while further requests
  // come in.
  return requests_;
}

ScriptedReply LoopbackHttpsServer::next(const RecordedRequest& request) {
  std::function<ScriptedReply(const RecordedRequest&)> handler;
  // The answer when there is no handler and nothing was queued.
  ScriptedReply reply{404, "", "", {}};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    handler = handler_;
    if (!handler && !replies_.empty()) {
      reply = replies_.front();
      // The last reply stays in the queue and is repeated: with A and B queued, the answers are A,
      // B, B and so on.
      if (replies_.size() > 1) replies_.pop_front();
    }
  }
  // The handler runs on a copy after the lock is released, so it can call Requests() or Reply()
  // itself without deadlock.
  return handler ? handler(request) : reply;
}

// Finds a port number with no listener by letting the system assign one to a socket that is bound,
// never listened on, and closed again before returning.
int ClosedLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system to choose; getsockname then writes the chosen port into `address`.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("cannot bind 127.0.0.1");
  }
  close(fd);
  // The port is stored in network byte order and has to be converted for the caller.
  return ntohs(address.sin_port);
}

}  // namespace test_support
