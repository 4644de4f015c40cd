/*
 * Decides from an Accept-Encoding header whether gzip may be used, and compresses a body in
 * memory. AcceptsGzip cuts the header at its commas and weightOf reads each element's parameters;
 * Gzip is independent of both, so the caller has to ask before it compresses.
 */
#include "sandbox/server/answer_encoding.h"

#include <zlib.h>

#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace sandbox {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool equalIgnoringCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(left[i])) !=
        std::tolower(static_cast<unsigned char>(right[i]))) {
      return false;
    }
  }
  return true;
}

// The weight of one element ("gzip;q=0.5"): 1 without a q parameter, 0 for
// a weight that does not read as a number.
double weightOf(std::string_view parameters) {
  while (!parameters.empty()) {
    const std::size_t semicolon = parameters.find(';');
    // When no semicolon is left, find gives npos and substr takes the whole rest; the next
    // statement then empties `parameters`, which ends the loop.
    const std::string_view parameter = trimmed(parameters.substr(0, semicolon));
    parameters =
        semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos ||
        !equalIgnoringCase(trimmed(parameter.substr(0, equals)), "q")) {
      continue;
    }
    const std::string_view value = trimmed(parameter.substr(equals + 1));
    double weight = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), weight);
    // The number must fill the whole value: "0.5" gives 0.5, while "1x", an empty value and "-1"
    // all give 0, which refuses the coding.
    return error == std::errc() && end == value.data() + value.size() && weight > 0 ? weight : 0;
  }
  return 1;
}

}  // namespace

// Keeps the weight of gzip apart from that of "*", so the order of the elements does not matter
// between them. For "*;q=1, gzip;q=0" the result is false, as the named coding overrides the
// wildcard. If gzip is named twice, the last one counts.
bool AcceptsGzip(std::string_view acceptEncoding) {
  std::optional<double> gzip;
  std::optional<double> any;
  while (!acceptEncoding.empty()) {
    const std::size_t comma = acceptEncoding.find(',');
    const std::string_view element = acceptEncoding.substr(0, comma);
    acceptEncoding =
        comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
    const std::size_t semicolon = element.find(';');
    const std::string_view coding = trimmed(element.substr(0, semicolon));
    const double weight =
        semicolon == std::string_view::npos ? 1 : weightOf(element.substr(semicolon + 1));
    if (equalIgnoringCase(coding, "gzip") || equalIgnoringCase(coding, "x-gzip")) {
      gzip = weight;
    } else if (coding == "*") {
      any = weight;
    }
  }
  return gzip ? *gzip > 0 : any.value_or(0) > 0;
}

std::string Gzip(std::string_view body) {
  z_stream stream{};
  // 15 window bits plus 16 writes the gzip wrapper.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("cannot set up gzip compression");
  }
  // The bound depends on the wrapper and level, so it is asked for after deflateInit2. The string
  // starts at this upper limit and is cut to total_out afterwards.
  std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
  // zlib's pointer type may lack const, but deflate only reads the input.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // Frees zlib's state before the status is tested, so that the throw below does not leak it.
  deflateEnd(&stream);
  // deflateBound leaves room for the whole stream, so one call finishes it.
  if (status != Z_STREAM_END) throw std::runtime_error("gzip compression failed");
  return out;
}

}  // namespace sandbox
