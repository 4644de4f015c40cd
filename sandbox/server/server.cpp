#include "sandbox/server/server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sandbox/server/answer_encoding.h"
#include "sandbox/server/certificate.h"
#include "sandbox/server/service.h"

namespace sandbox {
namespace {

constexpr std::size_t kLargestCompressedBody = 1 << 20;

// Why 127.0.0.1:`port` cannot be bound, as ": <reason>": a probe socket
// with the server's options tells (the transport keeps the reason to
// itself).
std::string bindFailure(int port) {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return ": " + std::string(std::strerror(errno));
  int yes = 1;
  ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reason;
  if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(probe, 1) != 0) {
    reason = ": " + std::string(std::strerror(errno));
  }
  ::close(probe);
  return reason;
}

std::unique_ptr<httplib::Server> makeTlsServer(std::string& certificate) {
  CertificatePem pem = MakeSelfSignedCertificate();
  certificate = pem.certificate;
  std::unique_ptr<BIO, decltype(&BIO_free)> certBio(
      BIO_new_mem_buf(pem.certificate.data(), static_cast<int>(pem.certificate.size())), &BIO_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(
      BIO_new_mem_buf(pem.privateKey.data(), static_cast<int>(pem.privateKey.size())), &BIO_free);
  X509* cert = PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr);
  if (cert == nullptr || key == nullptr) {
    X509_free(cert);
    EVP_PKEY_free(key);
    throw std::runtime_error("cannot load the generated certificate");
  }
  auto server = std::make_unique<httplib::SSLServer>(cert, key);
  // The server has copied both into its TLS context.
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!server->is_valid()) throw std::runtime_error("cannot set up TLS");
  return server;
}

HttpRequest toRequest(const httplib::Request& request) {
  HttpRequest result;
  result.method = request.method;
  result.path = request.path;
  for (const auto& [name, value] : request.params) result.query.emplace(name, value);
  for (const auto& [name, value] : request.headers) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    result.headers.emplace(lower, value);
  }
  result.body = request.body;
  return result;
}

}  // namespace

Server::Server(Service& service, bool plainHttp, std::size_t maxBodyBytes)
    : service_(service), plainHttp_(plainHttp) {
  server_ = plainHttp ? std::make_unique<httplib::Server>() : makeTlsServer(certificate_);
  server_->set_payload_max_length(maxBodyBytes);
  // The transport writes an answer's head and body apart: with Nagle's
  // algorithm the body would wait for the client's delayed acknowledgement
  // of the head, some 40 ms per answer.
  server_->set_tcp_nodelay(true);
  // SO_REUSEADDR only: the transport's default adds SO_REUSEPORT, with which
  // a second sandbox would share the port and take half of the requests.
  server_->set_socket_options([](int socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    HttpResponse answer = service_.Handle(toRequest(request));
    if (log_) log_(request.method, request.target, answer.status, answer.body.size());
    response.status = answer.status;
    // The transport would compress answers typed exactly application/json
    // itself, with brotli at its highest quality: half a second for a
    // history of a thousand records. The sandbox encodes them instead, with
    // gzip at its fastest level for clients that accept gzip, and types them
    // so that the transport leaves them alone. Answers above 1 MiB go out as
    // they are, so that a client reads their length before their bytes.
    std::string type = answer.contentType;
    if (type == "application/json") {
      type = "application/json; charset=utf-8";
      response.set_header("Vary", "Accept-Encoding");
      if (answer.body.size() <= kLargestCompressedBody &&
          AcceptsGzip(request.get_header_value("Accept-Encoding"))) {
        answer.body = Gzip(answer.body);
        response.set_header("Content-Encoding", "gzip");
      }
    }
    // Long histories are tens of megabytes: hand the body over, not a copy.
    response.body = std::move(answer.body);
    response.set_header("Content-Type", type);
  };
  // One catch-all route per method: the service does its own routing.
  server_->Get(".*", handler);
  server_->Put(".*", handler);
  server_->Post(".*", handler);
  server_->Delete(".*", handler);
  server_->Patch(".*", handler);
  // Requests the transport refuses itself (an oversized body, a method
  // without a route, a malformed request line) still get a JSON error body.
  server_->set_error_handler(httplib::Server::HandlerWithResponse(
      [maxBodyBytes](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string message =
            "The request could not be handled (status " + std::to_string(response.status) + ").";
        if (response.status == 413) {
          response.status = 400;
          message = "The request body is larger than " + std::to_string(maxBodyBytes) + " bytes.";
        }
        response.set_content("{\"error\":\"" + message + "\"}", "application/json");
        return httplib::Server::HandlerResponse::Handled;
      }));
  server_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content(R"({"error":"Internal error."})", "application/json");
      });
}

Server::~Server() = default;

void Server::SetRequestLog(RequestLog log) { log_ = std::move(log); }

std::optional<std::string> Server::Bind(int port) {
  // Only ever loopback: the sandbox must not be reachable from elsewhere.
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ <= 0) {
    std::string message = "cannot listen on 127.0.0.1";
    if (port != 0) {
      message += ':' + std::to_string(port);
      message += bindFailure(port);
    }
    return message;
  }
  return std::nullopt;
}

std::string Server::Url() const {
  return std::string(plainHttp_ ? "http" : "https") + "://127.0.0.1:" + std::to_string(port_);
}

void Server::Serve() { server_->listen_after_bind(); }

void Server::Stop() { server_->stop(); }

}  // namespace sandbox
