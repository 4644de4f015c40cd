// Loads any bytes from disk as the host's two configuration files (the core
// file's bytes, a NUL byte, the Cloud Foundry file's bytes), as the plug-in
// does. The files hold tokens, so an error must tell what is wrong and where
// without a byte of the files' text values: it names the file and then says
// only one of a closed set of things (a position, a field and a type), and
// none of the bytes the text values are made of appears in it.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/tarvenn/configuration/core_config.h"
#include "secret_values.h"

namespace {

namespace configuration = sdk::tarvenn::configuration;

// A directory of this process for the two files, removed at exit.
const std::filesystem::path& directory() {
  static const std::filesystem::path path = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "host-file-error-XXXXXX").string();
    std::filesystem::path made = mkdtemp(pattern.data());
    std::atexit([] { std::filesystem::remove_all(directory()); });
    return made;
  }();
  return path;
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

[[noreturn]] void fail(const char* what, const std::string& message, std::string_view input) {
  std::fprintf(stderr, "%s\nmessage: %s\ninput: %.*s\n", what, message.c_str(),
               static_cast<int>(input.size()), input.data());
  std::abort();
}

// What may follow "<path>: " in a load error.
const std::regex& allowedReason() {
  static const std::regex reason{std::string(fuzz_support::kDecodeReasons)};
  return reason;
}

void checkMessage(const std::string& message, std::string_view input) {
  const std::filesystem::path& base = directory();
  std::string reason;
  for (const char* file : {"config.json", ".cf/config.json"}) {
    const std::string prefix = (base / file).string() + ": ";
    if (message.starts_with(prefix)) reason = message.substr(prefix.size());
  }
  if (reason.empty()) fail("the error does not begin with the file's name", message, input);
  if (reason.find_first_of(fuzz_support::kSecretBytes) != std::string::npos) {
    fail("a byte of a text value of the file appears in the error", message, input);
  }
  if (!std::regex_match(reason, allowedReason())) fail("the error says more", message, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string secret =
      fuzz_support::WithSecretValues(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view input = secret;
  const std::size_t nul = input.find('\0');
  const std::filesystem::path& base = directory();
  writeFile(base / "config.json", input.substr(0, nul));
  writeFile(base / ".cf/config.json",
            nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));

  std::vector<std::string> errors;
  std::unique_ptr<configuration::ReadWriter> config = configuration::NewCoreConfigFromPath(
      (base / ".cf/config.json").string(), (base / "config.json").string(),
      [&errors](const sdk::common::Error& error) { errors.push_back(error.Message()); });
  (void)config->Locale();
  (void)config->CFConfig().UAAToken();
  for (const std::string& message : errors) checkMessage(message, input);
  return 0;
}
