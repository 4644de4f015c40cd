// Reads any bytes as a stored token text and decodes its claims, as the
// plug-in does with the tokens in the host's files. Bad tokens give empty
// claims and never an error, so the only findings here are crashes, hangs
// and undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sdk/tarvenn/configuration/token_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  namespace configuration = sdk::tarvenn::configuration;
  (void)configuration::NewIAMTokenInfo(token);
  (void)configuration::NewUAATokenInfo(token);
  (void)configuration::DecodeBase64URL(token);
  return 0;
}
