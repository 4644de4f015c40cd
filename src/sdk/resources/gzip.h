#pragma once

#include <span>
#include <string>

#include "sdk/common/error.h"

namespace sdk::resources {

// Decompresses one complete gzip stream held in memory. Fails with the
// decompressor's complaint (a bad header, a truncated or corrupt stream, a
// checksum mismatch, or bytes after the stream).
sdk::common::Result<std::string> Gunzip(std::span<const unsigned char> compressed);

}  // namespace sdk::resources
