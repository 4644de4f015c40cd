// Reads any bytes as the service's default values and runs policy-create's
// scaling-rule questions on them with a fixed set of answers. Whatever the
// answer holds, the dialogue and the error it may end with reach the
// terminal without a raw control character (line feeds and tabs aside); the
// only aborts are the three defined for malformed constraint strings.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "as/plugin/commands/create/policy_draft.h"
#include "as/plugin/commands/create/triggers.h"
#include "as/plugin/models/default_values.h"
#include "sdk/common/error.h"
#include "sdk/common/json/decode.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/ui.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace {

namespace create = as::plugin::commands::create;
namespace models = as::plugin::models;
namespace terminal = sdk::tarvenn::terminal;

// The first type and metric, every default, no second rule; then a second
// pass of other answers for questions that asked again.
constexpr std::string_view kAnswers = "0\n0\n\n\n\n\n\n\n\n\n\n\nn\n1\n1\n50\n90\n1\n2\n60\nn\n";

void refuseRawControls(const std::string& shown, const char* what) {
  if (!terminal::NeedsEscaping(shown)) return;
  std::fprintf(stderr, "a raw control character in the %s:\n%s\n", what,
               terminal::VisibleText(shown).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sdk::common::Result<models::DefaultValues> defaults =
      sdk::common::json::DecodeFirst<models::DefaultValues>(text);
  if (!defaults) return 0;
  terminal::SetColorEnabled(false);
  terminal::StringInput in{std::string(kAnswers)};
  terminal::StringOutput out;
  terminal::StringOutput err;
  terminal::UI ui = terminal::NewUI(in, out, err);
  create::PolicyDraft policy;
  try {
    const sdk::common::Status failed = create::setPolicyTriggers(
        ui, [&defaults] { return *defaults; }, policy, 4);
    if (failed) refuseRawControls(failed->Message(), "error");
  } catch (const sdk::common::Abort& abort) {
    refuseRawControls(abort.Text(), "abort");
  }
  refuseRawControls(out.Text(), "dialogue");
  refuseRawControls(err.Text(), "error stream");
  return 0;
}
