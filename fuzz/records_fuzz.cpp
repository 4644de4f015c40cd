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

// `first` is the first JSON value of the input, as DecodeFirst reads it;
// whole-text decoding differs only in the parse, which json_value_fuzz covers.
// A generic document (`generic`) may still change a number's kind in its
// first write (a double -0 is written as -0, which reads back as the integer
// 0), so its text is checked from the second write on, as in
// json_value_fuzz.
template <class T>
void decodeAndRewrite(const json::Value& first, const char* name, bool generic = false) {
  sdk::common::Result<T> record = json::DecodeValue<T>(first);
  if (!record) return;
  if (generic) {
    sdk::common::Result<T> settled = json::Decode<T>(json::Encode(*record, json::Indent::kTab));
    if (!settled) {
      std::fprintf(stderr, "%s: the written record does not read back: %s\n", name,
                   settled.error().Message().c_str());
      std::abort();
    }
    record = std::move(settled);
  }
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
  const sdk::common::Result<json::Value> first = json::ParseFirst(text);
  if (!first) return 0;
  const json::Value& tree = *first;
  decodeAndRewrite<models::Policy>(tree, "Policy");
  decodeAndRewrite<models::PolicyDocument>(tree, "PolicyDocument", /*generic=*/true);
  decodeAndRewrite<models::HistoryResponse>(tree, "HistoryResponse");
  decodeAndRewrite<models::DefaultValues>(tree, "DefaultValues");
  decodeAndRewrite<models::Error>(tree, "Error");
  decodeAndRewrite<models::CFError>(tree, "CFError");
  decodeAndRewrite<as::plugin::api::AppsResponse>(tree, "AppsResponse");
  decodeAndRewrite<uaa::Token>(tree, "uaa::Token");
  decodeAndRewrite<uaa::APIError>(tree, "uaa::APIError");
  decodeAndRewrite<iam::Token>(tree, "iam::Token");
  decodeAndRewrite<iam::APIError>(tree, "iam::APIError");
  decodeAndRewrite<iam::Endpoint>(tree, "iam::Endpoint");
  return 0;
}
