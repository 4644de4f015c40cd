#include "as/plugin/commands/attach_command.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "as/plugin/api/autoscaling_repository.h"
#include "as/plugin/commands/command_support.h"
#include "as/plugin/i18n/i18n.h"
#include "as/plugin/models/policy.h"
#include "cli/command_invocation.h"
#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/json/value.h"
#include "sdk/tarvenn/terminal/ui.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace as::plugin::commands {

namespace {

using i18n::T;
using sdk::common::Error;
using sdk::common::Result;
using sdk::common::Status;

}  // namespace

Status AttachCommand::Run(const cli::CommandInvocation& invocation) {
  Result<std::string> appName = appNameArgument(invocation);
  if (!appName) return appName.error();
  std::string fileName = invocation.String("p");
  if (fileName.empty()) return Error(T("Please specify a JSON file."));
  return sendJSONFile(fileName, *appName);
}

Status AttachCommand::sendJSONFile(const std::string& fileName, const std::string& appName) {
  // Read up to file_helpers::kMaxFileBytes: a policy is a few KiB, and
  // /dev/zero or a huge file must not exhaust the memory. "-" is standard
  // input, so that a policy can be piped in (a file named "-" is "./-").
  Result<std::string> content =
      fileName == "-" ? sdk::common::file_helpers::ReadAll(STDIN_FILENO, "standard input")
                      : sdk::common::file_helpers::ReadFile(fileName);
  // The file name is the user's argument, shown escaped as a server's text is.
  const std::string shownFileName = sdk::tarvenn::terminal::VisibleText(fileName);
  if (!content) {
    std::string message =
        T("Failed to read policy file '{{.FileName}}'.", {{"FileName", shownFileName}});
    // An unreadable file needs no explanation; one that is too large does.
    if (content.error().Code() == EFBIG) message += "\n" + content.error().Message();
    return Error(message);
  }
  // One JSON object (or null) and nothing after it. The JSON reader skips a
  // byte-order mark, but a policy file must not begin with one.
  Result<models::PolicyDocument> policy =
      sdk::common::json::Decode<models::PolicyDocument>(*content);
  if (!policy || content->starts_with("\xEF\xBB\xBF")) {
    return Error(
        T("Invalid contents of JSON file '{{.FileName}}'.", {{"FileName", shownFileName}}));
  }

  Result<std::string> appGuid = findAppGuid(context_, appName);
  if (!appGuid) return appGuid.error();
  const std::string shownName = shownAppName(appName);
  // A file holding null is sent as null; the service judges it.
  sdk::common::json::Value body;
  if (*policy) body = sdk::common::json::Value(std::move(**policy));
  if (Status error = api::NewAutoscalingRepository(context_)->Attach(*appGuid, body)) {
    return Error(T("Error when sending request to set auto-scaling policy of application "
                   "'{{.AppName}}'.",
                   {{"AppName", shownName}}) +
                 "\n" + error->Message());
  }
  ui_.Ok();
  ui_.Say(T("Successfully set auto-scaling policy of application '{{.AppName}}'.",
            {{"AppName", shownName}}));
  return std::nullopt;
}

}  // namespace as::plugin::commands
