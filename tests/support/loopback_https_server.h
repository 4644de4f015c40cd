#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/certificates.h"

namespace httplib {
class SSLServer;
}

namespace test_support {

// One part of a multipart body.
struct RecordedPart {
  std::string name;
  std::string filename;
  std::string contentType;
  std::string content;
};

// One request as the server received it.
struct RecordedRequest {
  std::string method;
  std::string path;                                 // without the query, unescaped
  std::string target;                               // path and query as sent, still escaped
  std::string query;                                // the raw query text after "?", still escaped
  std::multimap<std::string, std::string> headers;  // names as sent
  std::string body;                                 // empty for a multipart body
  std::vector<RecordedPart> parts;                  // the parts of a multipart body

  // The first value of a header (name matched ignoring case); empty if none.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

// What the server answers.
struct ScriptedReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";  // no header when empty
  std::vector<std::pair<std::string, std::string>> headers;
};

// An HTTPS server on 127.0.0.1 and a free port, serving on a background
// thread until destroyed. It records every request and answers each with the
// next queued reply; once the queue is down to one reply, that one repeats.
// Without any queued reply it answers 404 with an empty body.
class LoopbackHttpsServer {
 public:
  explicit LoopbackHttpsServer(const Certificate& certificate = Certificates().valid);
  ~LoopbackHttpsServer();
  LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
  LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

  int Port() const { return port_; }
  // "https://127.0.0.1:<port>", without a trailing slash.
  std::string Url() const;

  void Reply(int status, std::string body, std::string contentType = "application/json");
  void Reply(ScriptedReply reply);
  // Answers every request through `handler` instead of the queue.
  void Handle(std::function<ScriptedReply(const RecordedRequest&)> handler);

  std::vector<RecordedRequest> Requests() const;

 private:
  ScriptedReply next(const RecordedRequest& request);

  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::deque<ScriptedReply> replies_;
  std::function<ScriptedReply(const RecordedRequest&)> handler_;
  std::vector<RecordedRequest> requests_;
};

// A port on 127.0.0.1 on which nothing listens (bound once, then released).
int ClosedLoopbackPort();

}  // namespace test_support
