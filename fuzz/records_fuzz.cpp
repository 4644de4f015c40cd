// Reads any bytes as each answer body and file the plug-in decodes into a
// record: the service's policy, history, default values and error bodies,
// the Cloud Foundry application list and error body, the token services'
// answers, and a policy file. Whatever decodes must write and read back to
// the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "as/plugin/api/apps_response.h"
#include "as/plugin/models/default_values.h"
#include "as/plugin/models/errors.h"
#include "as/plugin/models/history.h"
#include "as/plugin/models/policy.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/json/encode.h"
#include "sdk/common/types/unix_time.h"
#include "sdk/tarvenn/authentication/iam_client.h"
#include "sdk/tarvenn/authentication/uaa_client.h"

namespace {

namespace json = sdk::common::json;
namespace models = as::plugin::models;
namespace uaa = sdk::tarvenn::authentication::uaa;
namespace iam = sdk::tarvenn::authentication::iam;

template <class T>
void decodeAndRewrite(std::string_view text, const char* name) {
  (void)json::Decode<T>(text);
  sdk::common::Result<T> record = json::DecodeFirst<T>(text);
  if (!record) return;
  const std::string written = json::Encode(*record, json::Indent::kTab);
  sdk::common::Result<T> again = json::Decode<T>(written);
  if (!again) {
    std::fprintf(stderr, "%s: the written record does not read back: %s\n%s\n", name,
                 again.error().Message().c_str(), written.c_str());
    std::abort();
  }
  const std::string rewritten = json::Encode(*again, json::Indent::kTab);
  if (rewritten != written) {
    std::fprintf(stderr, "%s: the record read back is written differently:\n%s\n%s\n", name,
                 written.c_str(), rewritten.c_str());
    std::abort();
  }
  (void)json::Encode(*again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  decodeAndRewrite<models::Policy>(text, "Policy");
  decodeAndRewrite<models::PolicyDocument>(text, "PolicyDocument");
  decodeAndRewrite<models::HistoryResponse>(text, "HistoryResponse");
  decodeAndRewrite<models::DefaultValues>(text, "DefaultValues");
  decodeAndRewrite<models::Error>(text, "Error");
  decodeAndRewrite<models::CFError>(text, "CFError");
  decodeAndRewrite<as::plugin::api::AppsResponse>(text, "AppsResponse");
  decodeAndRewrite<uaa::Token>(text, "uaa::Token");
  decodeAndRewrite<uaa::APIError>(text, "uaa::APIError");
  decodeAndRewrite<iam::Token>(text, "iam::Token");
  decodeAndRewrite<iam::APIError>(text, "iam::APIError");
  decodeAndRewrite<iam::Endpoint>(text, "iam::Endpoint");
  return 0;
}
