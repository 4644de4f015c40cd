#include "sdk/resources/gzip.h"

#include <zlib.h>

#include <array>
#include <cstddef>
#include <utility>

namespace sdk::resources {

using sdk::common::Error;
using sdk::common::Result;

Result<std::string> Gunzip(std::span<const unsigned char> compressed) {
  if (compressed.size() < 2 || compressed[0] != 0x1f || compressed[1] != 0x8b) {
    return std::unexpected(Error("gzip: invalid header"));
  }
  z_stream stream{};
  // 15 window bits plus 16 accepts the gzip wrapper only.
  if (inflateInit2(&stream, 15 + 16) != Z_OK) {
    return std::unexpected(Error("gzip: cannot initialise the decompressor"));
  }
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());

  std::string output;
  std::array<unsigned char, 16384> buffer;
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    output.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    // Z_BUF_ERROR with input left over cannot happen (the output buffer is
    // emptied each round); without input it means the stream was cut short.
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  std::string complaint;
  if (status == Z_STREAM_END) {
    if (stream.avail_in != 0) complaint = "gzip: unexpected data after the compressed stream";
  } else if (status == Z_BUF_ERROR) {
    complaint = "unexpected EOF";
  } else {
    complaint = std::string("gzip: ") + (stream.msg != nullptr ? stream.msg : "corrupt input");
  }
  inflateEnd(&stream);
  if (!complaint.empty()) return std::unexpected(Error(std::move(complaint)));
  return output;
}

}  // namespace sdk::resources
