/*
 * Checks the two halves of answer compression: reading an Accept-Encoding header to decide whether
 * gzip is allowed, and producing the gzip bytes. The bytes are inflated again with zlib by gunzip,
 * independently of the code under test.
 */
#include "sandbox/server/answer_encoding.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <string_view>

namespace sandbox {
namespace {

// The bytes of one gzip stream, inflated; "<corrupt>" when they are not one.
std::string gunzip(std::string_view compressed) {
  z_stream stream{};
  // 15 is the largest window, and adding 16 makes zlib accept only the gzip wrapper.
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return "<corrupt>";
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  char buffer[4096];
  int status = Z_OK;
  // A cut stream ends the loop too: without progress inflate returns an error status.
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  // Bytes left after the end would mean a second stream or trailing data.
  const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  return whole ? out : "<corrupt>";
}

TEST(AnswerEncodingTest, AcceptsGzipOnlyWithAWeightAboveZero) {
  struct Case {
    std::string_view header;
    bool gzip;
  };
  const Case cases[] = {
      {"gzip", true},
      {"deflate, gzip", true},
      {"GZip;Q=0.5", true},
      {"x-gzip", true},
      {"br;q=1.0, gzip;q=0.001", true},
      {"*", true},
      {"*;q=0, gzip", true},  // named codings outweigh the wildcard
      {"", false},
      {"identity", false},
      {"br", false},
      {"deflate, br", false},
      {"gzip;q=0", false},
      {"gzip;q=0.000, *", false},
      {"gzip; q=nonsense", false},
      {"*;q=0", false},
      {"gzipped, agzip", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(AcceptsGzip(c.header), c.gzip);
  }
}

TEST(AnswerEncodingTest, GzipGivesOneStreamOfTheBody) {
  std::string history = "[";
  for (int i = 0; i < 5000; ++i)
    history += R"({"status":0,"timestamp":)" + std::to_string(i) + "},";
  // The last comma becomes the closing bracket.
  history.back() = ']';
  for (const std::string& body : {std::string(), std::string("{}"), history}) {
    const std::string compressed = Gzip(body);
    EXPECT_EQ(gunzip(compressed), body);
  }
  // Guards against a stream that merely stores the repetitive body.
  EXPECT_LT(Gzip(history).size(), history.size() / 4);
}

}  // namespace
}  // namespace sandbox
