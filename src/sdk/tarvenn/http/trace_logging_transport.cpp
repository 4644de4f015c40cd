#include "sdk/tarvenn/http/trace_logging_transport.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "sdk/common/rest/curl_transport.h"
#include "sdk/common/rest/url.h"
#include "sdk/i18n/i18n.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/visible_text.h"
#include "sdk/tarvenn/trace/logger.h"
#include "sdk/tarvenn/trace/sanitize.h"

namespace sdk::tarvenn::http {
namespace {

using common::rest::HttpRequest;
using common::rest::HttpResponse;
using Clock = std::chrono::system_clock;

// 2006-01-02T15:04:05 and "Z" or the local offset as +07:00.
std::string timestamp(Clock::time_point when) {
  std::time_t seconds = Clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  std::string out = text;
  long offset = local.tm_gmtoff;
  if (offset == 0) return out + "Z";
  int minutes = static_cast<int>((offset < 0 ? -offset : offset) / 60) % (24 * 60);
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return out + zone;
}

// Every part that came from a server or a file goes in with its control
// characters escaped (a trace is read on a terminal); the CR LF that end
// the dump's own lines stay.
void appendHeaders(std::string& out, const common::rest::Header& header) {
  for (const auto& [name, values] : header) {
    for (const std::string& value : values) {
      terminal::AppendVisibleText(out, name);
      out += ": ";
      terminal::AppendVisibleText(out, value);
      out += "\r\n";
    }
  }
}

// A translated heading of the dump ("REQUEST:") in its colour and the blank
// that follows it; none after the full-width colon that Chinese and
// Japanese end it with ("要求：[…]").
std::string heading(const std::string& text) {
  return terminal::HeaderColor(text) + (text.ends_with("\uFF1A") ? "" : " ");
}

}  // namespace

std::string DumpRequest(const HttpRequest& request, bool withBody) {
  std::string requestUri = "/";
  std::string host;
  if (auto url = common::rest::ParseUrl(request.url)) {
    requestUri = url->RequestUri();
    host = url->host;
  }
  std::string out = terminal::VisibleText(request.method + " " + requestUri) +
                    " HTTP/1.1\r\nHost: " + terminal::VisibleText(host) + "\r\n";
  appendHeaders(out, request.header);
  out += "\r\n";
  if (withBody) terminal::AppendVisibleText(out, request.body);
  return out;
}

std::string DumpResponse(const HttpResponse& response) {
  std::string out = terminal::VisibleText(response.proto + " " + response.status) + "\r\n";
  appendHeaders(out, response.header);
  out += "\r\n";
  terminal::AppendVisibleText(out, response.body);
  return out;
}

TraceLoggingTransport::TraceLoggingTransport(std::shared_ptr<common::rest::Transport> inner)
    : inner_(inner ? std::move(inner) : common::rest::DefaultTransport()) {}

common::Result<HttpResponse> TraceLoggingTransport::RoundTrip(const HttpRequest& request) {
  using sdk::i18n::T;
  trace::Printer& logger = trace::Logger();
  // Untraced runs skip the dumps: they would copy every body for nothing.
  if (logger.Discards()) return inner_->RoundTrip(request);
  Clock::time_point start = Clock::now();
  auto started = std::chrono::steady_clock::now();
  bool multipart =
      common::rest::HeaderValue(request.header, "Content-Type").find("multipart/form-data") !=
      std::string::npos;
  std::string requestDump = "\n";
  requestDump += heading(T("REQUEST:")) + "[" + timestamp(start) + "]\n";
  requestDump += trace::Sanitize(DumpRequest(request, !multipart)) + "\n";
  logger.Print(requestDump);
  if (multipart) logger.Println("[MULTIPART/FORM-DATA CONTENT HIDDEN]");

  common::Result<HttpResponse> response = inner_->RoundTrip(request);
  if (!response) return response;

  Clock::time_point arrival = Clock::now();
  double elapsed =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  char milliseconds[32];
  std::snprintf(milliseconds, sizeof milliseconds, "%.0fms", elapsed);
  std::string responseDump = "\n";
  responseDump += heading(T("RESPONSE:")) + "[" + timestamp(arrival) + "] ";
  responseDump += heading(T("Elapsed:")) + milliseconds + "\n";
  responseDump += trace::Sanitize(DumpResponse(*response)) + "\n";
  logger.Print(responseDump);
  return response;
}

std::shared_ptr<TraceLoggingTransport> NewTraceLoggingTransport(
    std::shared_ptr<common::rest::Transport> inner) {
  return std::make_shared<TraceLoggingTransport>(std::move(inner));
}

}  // namespace sdk::tarvenn::http
