#include "as/plugin/commands/attach_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "as/plugin/api/autoscaling_repository.h"
#include "as/plugin/commands/command_support.h"
#include "as/plugin/i18n/i18n.h"
#include "as/plugin/models/policy.h"
#include "cli/command_invocation.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/json/value.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin::commands {

namespace {

using i18n::T;
using sdk::common::Error;
using sdk::common::Result;
using sdk::common::Status;

// The whole content of `path`, or nothing when it cannot be read for any
// reason (missing, a directory, no permission, a read error).
std::optional<std::string> readWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[65536];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (count == 0) break;
    content.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return content;
}

}  // namespace

Status AttachCommand::Run(const cli::CommandInvocation& invocation) {
  Result<std::string> appName = appNameArgument(invocation);
  if (!appName) return appName.error();
  std::string fileName = invocation.String("p");
  if (fileName.empty()) return Error(T("Please specify a JSON file."));
  return sendJSONFile(fileName, *appName);
}

Status AttachCommand::sendJSONFile(const std::string& fileName, const std::string& appName) {
  std::optional<std::string> content = readWholeFile(fileName);
  if (!content) {
    return Error(T("Failed to read policy file '{{.FileName}}'.", {{"FileName", fileName}}));
  }
  // One JSON object (or null) and nothing after it. The JSON reader skips a
  // byte-order mark, but a policy file must not begin with one.
  Result<models::PolicyDocument> policy =
      sdk::common::json::Decode<models::PolicyDocument>(*content);
  if (!policy || content->starts_with("\xEF\xBB\xBF")) {
    return Error(T("Invalid contents of JSON file '{{.FileName}}'.", {{"FileName", fileName}}));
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
