// Loads any bytes as the host's two configuration files (the core file's
// bytes, a NUL byte, the Cloud Foundry file's bytes), reads the values the
// plug-in reads, then stores new tokens the way a token refresh does. A
// file that loaded must keep every key it had after that raw write; a file
// that does not load aborts the run as in the plug-in and is left as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "sdk/common/json/value.h"
#include "sdk/tarvenn/configuration/cf_config_data.h"
#include "sdk/tarvenn/configuration/core_config.h"
#include "sdk/tarvenn/configuration/persistor.h"
#include "sdk/tarvenn/configuration/tn_config_data.h"

namespace {

namespace configuration = sdk::tarvenn::configuration;
namespace json = sdk::common::json;
using sdk::common::Status;

// A file kept in memory.
class MemoryPersistor : public configuration::Persistor {
 public:
  explicit MemoryPersistor(std::string* bytes) : bytes_(bytes) {}
  bool Exists() const override { return true; }
  Status Load(configuration::DataInterface& data) override { return data.Unmarshal(*bytes_); }
  Status Save(configuration::DataInterface& data) override {
    sdk::common::Result<std::string> text = data.Marshal();
    if (!text) return text.error();
    *bytes_ = std::move(*text);
    return std::nullopt;
  }

 private:
  std::string* bytes_;
};

[[noreturn]] void fail(const char* what, const std::string& before, const std::string& after) {
  std::fprintf(stderr, "%s\nbefore:\n%s\nafter:\n%s\n", what, before.c_str(), after.c_str());
  std::abort();
}

// After a raw write that stored `token` under `key`: the file is a JSON
// object in which `key` holds the token and, when `keepsKeys`, every key of
// `before` is still there.
void checkRawWrite(bool keepsKeys, const std::string& before, const std::string& after,
                   std::string_view key, std::string_view token) {
  sdk::common::Result<json::Value> old = json::Parse(before);
  sdk::common::Result<json::Value> now = json::Parse(after);
  if (!now || now->kind() != json::Value::Kind::kObject) {
    fail("the written file is not a JSON object", before, after);
  }
  const json::Value::Object& members = now->AsObject();
  auto stored = members.find(key);
  if (stored == members.end() || stored->second != json::Value(token)) {
    fail("the written file lacks the new token", before, after);
  }
  if (!keepsKeys || !old || old->kind() != json::Value::Kind::kObject) return;
  for (const auto& [name, value] : old->AsObject()) {
    if (!members.contains(name)) fail("a key of the file was lost", before, after);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string coreBefore(input.substr(0, nul));
  const std::string cfBefore(nul == std::string_view::npos ? "" : input.substr(nul + 1));

  // Whether each file loads on its own: the CF file of another version reads
  // as empty without error but then has nothing in raw to keep.
  configuration::TNConfigData coreProbe;
  const bool coreLoads = !coreProbe.Unmarshal(coreBefore);
  configuration::CFConfigData cfProbe;
  const bool cfLoads = !cfProbe.Unmarshal(cfBefore);
  const bool cfKeepsKeys = cfLoads && cfProbe.ConfigVersion == configuration::kCFConfigVersion;

  std::string core = coreBefore;
  std::string cf = cfBefore;
  // As in the plug-in, a load or save error aborts the command.
  std::unique_ptr<configuration::ReadWriter> config = configuration::NewCoreConfigFromPersistor(
      std::make_unique<MemoryPersistor>(&cf), std::make_unique<MemoryPersistor>(&core),
      [](const sdk::common::Error& error) { throw sdk::common::Abort(error.Message()); });
  try {
    // What the plug-in context reads.
    (void)config->IsLoggedIn();
    (void)config->Locale();
    (void)config->Trace();
    (void)config->IsSSLDisabled();
    (void)config->APIEndpoint();
    (void)config->IAMToken();
    (void)config->UserEmail();
    (void)config->UserDisplayText();
    (void)config->PluginRepos();
    configuration::CFConfig& cfConfig = config->CFConfig();
    (void)cfConfig.HasTargetedSpace();
    (void)cfConfig.CurrentSpace();
    (void)cfConfig.APIEndpoint();
    (void)cfConfig.UAAToken();
    (void)cfConfig.UAARefreshToken();
    (void)cfConfig.UAAEndpoint();

    // A token refresh stores both tokens of the CF file with raw writes.
    cfConfig.SetUAAToken("bearer fuzz.access.token");
    cfConfig.SetUAARefreshToken("fuzz-refresh");
    config->SetIAMToken("Bearer fuzz.iam.token");
  } catch (const sdk::common::Abort&) {
    if (coreLoads && cfLoads)
      fail("files that load on their own were refused", coreBefore, cfBefore);
    if (core != coreBefore) fail("the core file changed after a failed load", coreBefore, core);
    if (cf != cfBefore) fail("the CF file changed after a failed load", cfBefore, cf);
    return 0;
  }
  if (!coreLoads || !cfLoads) fail("a damaged file was not reported", coreBefore, cfBefore);
  checkRawWrite(cfKeepsKeys, cfBefore, cf, "RefreshToken", "fuzz-refresh");
  checkRawWrite(true, coreBefore, core, "IAMToken", "Bearer fuzz.iam.token");
  return 0;
}
