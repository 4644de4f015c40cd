/*
 * Puts an HTTP or HTTPS listener on loopback in front of a Service. The constructor builds the
 * transport and registers its handlers, Bind takes the port, and Serve then accepts connections
 * until Stop is called. Each routed request is copied into an HttpRequest, answered by
 * Service::Handle and copied back into the transport's response. Failures outside the service are
 * given JSON bodies by the error and exception handlers.
 */
#include "sandbox/server.h"

#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "sandbox/certificate.h"
#include "sandbox/service.h"

namespace sandbox {
namespace {

// Sends the new certificate through PEM and parses it back into the OpenSSL objects that SSLServer
// takes. The PEM text also goes out through `certificate`, which is set before anything here can
// fail to parse.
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
    // One of the two may have loaded; freeing a null pointer does nothing, so both can be released
    // without asking which.
    X509_free(cert);
    EVP_PKEY_free(key);
    throw std::runtime_error("cannot load the generated certificate");
  }
  auto server = std::make_unique<httplib::SSLServer>(cert, key);
  // The server has copied both into its TLS context.
  X509_free(cert);
  EVP_PKEY_free(key);
  // SSLServer's constructor does not throw when its TLS context fails, so the state has to be
  // asked for.
  if (!server->is_valid()) throw std::runtime_error("cannot set up TLS");
  return server;
}

HttpRequest toRequest(const httplib::Request& request) {
  HttpRequest result;
  result.method = request.method;
  result.path = request.path;
  for (const auto& [name, value] : request.params) result.query.emplace(name, value);
  for (const auto& [name, value] : request.headers) {
    // HTTP header names ignore letter case, so they are stored in one form: "Content-Type" becomes
    // "content-type", and lookups must use small letters. Values keep their case.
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
  // The handler holds `this`, so the Server must stay at the same address for as long as it
  // serves.
  auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    HttpResponse answer = service_.Handle(toRequest(request));
    response.status = answer.status;
    response.set_content(answer.body, answer.contentType.c_str());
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
        // This handler also runs for error statuses the service chose. A body already present is
        // the service's own answer and goes out untouched.
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string message =
            "The request could not be handled (status " + std::to_string(response.status) + ").";
        // An oversized body is reported as 400 instead of 413; with a limit of 1000 the message
        // ends "larger than 1000 bytes."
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

// Returns the error text, or nothing on success. Port 0 lets the system choose a free port, and
// port_ then holds the one chosen, so Url() is meaningful only after this has succeeded.
std::optional<std::string> Server::Bind(int port) {
  // Only ever loopback: the sandbox must not be reachable from elsewhere.
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ <= 0) {
    std::string message = "cannot listen on 127.0.0.1";
    if (port != 0) message += ':' + std::to_string(port);
    return message;
  }
  return std::nullopt;
}

std::string Server::Url() const {
  return std::string(plainHttp_ ? "http" : "https") + "://127.0.0.1:" + std::to_string(port_);
}

// Needs a successful Bind first and blocks the calling thread, so Stop has to come from another
// one.
void Server::Serve() { server_->listen_after_bind(); }

void Server::Stop() { server_->stop(); }

}  // namespace sandbox
