// Reads any bytes as each answer body the plug-in decodes (and as a
// catalogue file), two ways: straight from the text, as the records decoder
// reads (json/scan.h), and through the generic tree (json/tree_decode.h). Both must leave the same
// record, written the same, and give the same error text, for the first JSON value of the text and
// for the whole text, into a fresh record and into one that holds values already. A history page
// read a record at a time must visit the records the tree holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "as/plugin/api/apps_response.h"
#include "as/plugin/models/default_values.h"
#include "as/plugin/models/errors.h"
#include "as/plugin/models/history.h"
#include "as/plugin/models/history_page.h"
#include "as/plugin/models/policy.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/json/encode.h"
#include "sdk/common/json/scan.h"
#include "sdk/common/json/tree_reader.h"
#include "sdk/common/types/unix_time.h"
#include "sdk/i18n/catalogue_file.h"
#include "sdk/tarvenn/authentication/iam_client.h"
#include "sdk/tarvenn/authentication/uaa_client.h"

namespace {

namespace json = sdk::common::json;
namespace models = as::plugin::models;
namespace uaa = sdk::tarvenn::authentication::uaa;
namespace iam = sdk::tarvenn::authentication::iam;

// Every kind of member the direct reading handles, and the generic one.
struct AllKinds {
  bool Flag = false;
  std::int32_t Small = 0;
  std::uint64_t Big = 0;
  double Ratio = 0;
  std::string Text;
  std::optional<std::vector<std::int64_t>> Numbers;
  std::map<std::string, std::string> Names;
  json::Value Raw;
  std::optional<models::Trigger> Trigger;

  static constexpr std::string_view kJsonName = "AllKinds";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("flag", self.Flag);
    fields("small", self.Small);
    fields("big", self.Big);
    fields("ratio", self.Ratio);
    fields("text", self.Text);
    fields("numbers", self.Numbers);
    fields("names", self.Names);
    fields("raw", self.Raw);
    fields("trigger", self.Trigger);
  }
};

[[noreturn]] void report(const char* name, const char* what, std::string_view text,
                         const std::string& direct, const std::string& tree) {
  std::fprintf(stderr, "%s: %s\ninput: %.*s\ndirect: %s\ntree:   %s\n", name, what,
               static_cast<int>(text.size()), text.data(), direct.c_str(), tree.c_str());
  std::abort();
}

std::string errorText(const sdk::common::Status& error) {
  return error ? "error: " + error->Message() : "no error";
}

// The text parsed by the general parser once, as its first value and as a
// whole.
struct Trees {
  sdk::common::Result<json::Value> first;
  sdk::common::Result<json::Value> whole;
};

template <class T>
void compare(std::string_view text, const Trees& trees, const char* name, const T& start = T{}) {
  for (bool firstValue : {true, false}) {
    T direct = start;
    const sdk::common::Status directError =
        firstValue ? json::ReadFirstInto(text, direct) : json::ReadInto(text, direct);
    T tree = start;
    const auto& parsed = firstValue ? trees.first : trees.whole;
    const sdk::common::Status treeError =
        parsed ? json::DecodeInto(*parsed, tree) : sdk::common::Status(parsed.error());
    if (errorText(directError) != errorText(treeError)) {
      report(name, "the errors differ", text, errorText(directError), errorText(treeError));
    }
    const std::string directWritten = json::Encode(direct);
    const std::string treeWritten = json::Encode(tree);
    if (directWritten != treeWritten) {
      report(name, "the records differ", text, directWritten, treeWritten);
    }
  }
}

void compareHistoryPage(std::string_view text, const Trees& trees) {
  // Each record read, by the last sink the page made.
  struct Recorder {
    void Add(const models::HistoryRecord& record) { visited.push_back(json::Encode(record)); }
    std::vector<std::string> visited;
  };
  models::HistoryPage page{std::string(text)};
  std::optional<Recorder> recorder;
  const sdk::common::Status failed = page.Read(recorder);
  sdk::common::Result<models::HistoryResponse> tree =
      trees.first ? json::DecodeValue<models::HistoryResponse>(*trees.first)
                  : std::unexpected(trees.first.error());
  if (!failed != tree.has_value()) {
    report("HistoryPage", "one reading fails", text, failed ? failed->Message() : "read",
           tree ? "read" : tree.error().Message());
  }
  if (failed || !tree) {
    if (failed && !tree && failed->Message() != tree.error().Message()) {
      report("HistoryPage", "the errors differ", text, failed->Message(), tree.error().Message());
    }
    return;
  }
  std::vector<std::string> held;
  for (const auto& record : tree->Data.value_or(std::vector<models::HistoryRecord>{})) {
    held.push_back(json::Encode(record));
  }
  std::vector<std::string> again;
  page.ForEachRecord(
      [&](const models::HistoryRecord& record) { again.push_back(json::Encode(record)); });
  if (recorder->visited != held || again != held) {
    report("HistoryPage", "the records differ", text, std::to_string(recorder->visited.size()),
           std::to_string(held.size()));
  }
  const std::string written = json::Encode(page.Stream(), json::Indent::kTab);
  const std::string treeWritten = json::Encode(*tree, json::Indent::kTab);
  if (written != treeWritten)
    report("HistoryPage", "the documents differ", text, written, treeWritten);
}

// Records holding values already, for the readings into a used record.
template <class T>
T used(std::string_view document) {
  return json::DecodeValue<T>(json::ParseGenerally(document, true).value()).value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The general parser alone, so that the tree's own shortcut (the same
  // Reader) cannot agree with the direct reading by sharing its fault.
  const Trees trees{json::ParseGenerally(text, false), json::ParseGenerally(text, true)};
  compare<AllKinds>(text, trees, "AllKinds");
  compare<AllKinds>(text, trees, "AllKinds (used)",
                    used<AllKinds>(R"({"text":"kept","names":{"a":"1","b":"2"},"numbers":[7],)"
                                   R"("trigger":{"metrics":"m"},"raw":{"k":[1]}})"));
  compare<models::Policy>(text, trees, "Policy");
  compare<models::PolicyDocument>(text, trees, "PolicyDocument");
  compare<models::HistoryResponse>(text, trees, "HistoryResponse");
  compare<models::DefaultValues>(text, trees, "DefaultValues");
  compare<models::DefaultValues>(
      text, trees, "DefaultValues (used)",
      used<models::DefaultValues>(R"({"AppType-Metric-Mapping":{"java":["Memory"]}})"));
  compare<models::Error>(text, trees, "Error");
  compare<models::CFError>(text, trees, "CFError");
  compare<as::plugin::api::AppsResponse>(text, trees, "AppsResponse");
  compare<uaa::Token>(text, trees, "uaa::Token");
  compare<uaa::APIError>(text, trees, "uaa::APIError");
  compare<iam::Token>(text, trees, "iam::Token");
  compare<iam::APIError>(text, trees, "iam::APIError");
  compare<iam::Endpoint>(text, trees, "iam::Endpoint");
  compare<std::vector<sdk::i18n::CatalogueFileEntry>>(text, trees, "catalogue");
  compareHistoryPage(text, trees);
  return 0;
}
