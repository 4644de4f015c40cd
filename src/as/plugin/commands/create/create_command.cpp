/*
 * Runs the question dialogue that builds a policy, encodes the answers as JSON and saves or prints
 * the result. createPolicy collects the answers in a PolicyDraft, encodePolicy turns the draft
 * into text, and saveOrPrint repeats its question until the text is written, printed or the
 * question itself fails. A failure before that last step returns at once, with no document saved.
 * Paths that begin with "~" go through expandHome and the cached home directory.
 */
#include "as/plugin/commands/create/create_command.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "as/plugin/api/autoscaling_repository.h"
#include "as/plugin/commands/create/questions.h"
#include "as/plugin/commands/create/schedules.h"
#include "as/plugin/i18n/i18n.h"
#include "sdk/common/file_helpers/atomic_file.h"
#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/common/json/encode.h"
#include "sdk/common/json/writer.h"
#include "sdk/common/strings.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/ui.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace as::plugin::commands::create {

namespace {

using sdk::common::Error;
using sdk::common::Result;
using sdk::common::Status;
using sdk::tarvenn::terminal::UI;
namespace i18n = as::plugin::i18n;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads as an empty one; building a string from a null pointer is undefined.
  return value == nullptr ? "" : value;
}

Result<std::string> lookUpHome() {
#ifdef _WIN32
  if (std::string home = environment("HOME"); !home.empty()) return home;
  std::string drive = environment("HOMEDRIVE");
  std::string path = environment("HOMEPATH");
  if (!drive.empty() && !path.empty()) return drive + path;
  if (std::string profile = environment("USERPROFILE"); !profile.empty()) return profile;
  return std::unexpected(Error("HOMEDRIVE, HOMEPATH, and USERPROFILE are blank"));
#else
  if (std::string home = environment("HOME"); !home.empty()) return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  // A user without an entry gives a return of 0 with found null, so both are tested. pw_dir points
  // into buffer, hence the copy made before returning.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return std::string(found->pw_dir);
  }
  return std::unexpected(Error("cannot find the home directory of the user"));
#endif
}

// The home directory is looked up once per process.
const Result<std::string>& homeDirectory() {
  // A failed lookup is kept too, and a later change of HOME has no effect in this process.
  static const Result<std::string> home = lookUpHome();
  return home;
}

// One line that says which path could not be written and why: the system's
// reason, and what the write adds to it (a link not followed, a file written
// in place).
std::string saveFailure(std::string_view path, const Error& error) {
  // An error whose code is 0 has no system reason, so its own message is shown.
  std::string reason = error.Code() != 0 ? std::strerror(error.Code()) : error.Message();
  if (error.Code() != 0 && !error.Detail().empty()) reason += " (" + error.Detail() + ")";
  return sdk::tarvenn::terminal::FailureColor(
      i18n::T("Failed to save policy file '{{.FileName}}'. Error: {{.ErrorMessage}}",
              {{"FileName", sdk::tarvenn::terminal::VisibleText(path)},
               {"ErrorMessage", sdk::tarvenn::terminal::VisibleText(reason)}}));
}

// Asks where the document goes and saves or prints it. A path that cannot be
// written is explained and the question asked again: the answers that built
// the document are not lost to a mistyped path. The file is replaced
// atomically, so a failed write leaves an existing file as it was.
Status saveOrPrint(UI& ui, const std::string& document) {
  namespace file_helpers = sdk::common::file_helpers;
  while (true) {
    Result<std::string> answer =
        askText(ui, i18n::T("Save the policy file (or empty to print to console)"));
    if (!answer) return std::move(answer.error());
    // A view into answer, which must outlive it. An answer of blanks alone trims to nothing and so
    // prints the document.
    const std::string_view typed = sdk::common::Trim(*answer);
    Result<std::string> path = expandHome(typed);
    if (path && path->empty()) {
      ui.Writer().TakeWriteError();  // the prompts' failures do not count
      ui.Say("\n");
      ui.Say(document);
      return sdk::tarvenn::terminal::CheckWritten(ui.Writer());
    }
    // When the path cannot be expanded no write is tried; the expansion error stands in for the
    // write's and leads to the same message and a new question.
    Status failed =
        path ? file_helpers::WriteFileAtomically(*path, document, file_helpers::CreationMode(0666))
             : Status(path.error());
    if (!failed) return std::nullopt;
    ui.Say(saveFailure(path ? std::string_view(*path) : typed, *failed));
  }
}

}  // namespace

Result<std::string> expandHome(std::string_view path) {
  if (path.empty() || path.front() != '~') return std::string(path);
  if (path.size() > 1 && path[1] != '/' && path[1] != '\\') {
    return std::unexpected(Error("cannot expand user-specific home dir"));
  }
  const Result<std::string>& home = homeDirectory();
  if (!home) return std::unexpected(home.error());
  // For "~/p.json" the second part is "/p.json"; for "~" alone it is empty.
  return sdk::common::file_helpers::JoinPath({*home, path.substr(1)});
}

std::string encodePolicy(const PolicyDraft& policy) {
  namespace json = sdk::common::json;
  constexpr std::string_view kSchedulesKey = "schedules";
  json::Writer writer(json::Indent::kTab);
  // True from the start when there are no schedules, so neither call below reads the empty
  // optional.
  bool schedulesWritten = !policy.schedules.has_value();
  auto writeSchedules = [&] {
    writer.Key(kSchedulesKey);
    json::WriteValue(writer, *policy.schedules);
    schedulesWritten = true;
  };
  writer.BeginObject();
  for (const auto& [key, value] : policy.members) {
    // Puts the schedules before the first key that sorts after theirs. With just instanceMaxCount
    // and instanceMinCount, which both sort before "schedules", this never fires and the call
    // after the loop writes them.
    if (!schedulesWritten && key > kSchedulesKey) writeSchedules();
    writer.Key(key);
    writer.Write(value);
  }
  if (!schedulesWritten) writeSchedules();
  writer.EndObject();
  return writer.Take();
}

Status createPolicy(UI& ui, const DefaultValuesSource& readDefaults) {
  ui.Say(i18n::T("Creating a policy file from a series of Q&A..."));
  PolicyDraft policy;
  // The minimum is asked first because the question for the maximum takes it; the scaling rules
  // then take the maximum.
  Result<std::int64_t> min = getInstanceMinCount(ui);
  if (!min) return std::move(min.error());
  policy.members["instanceMinCount"] = *min;
  Result<std::int64_t> max = getInstanceMaxCount(ui, *min);
  if (!max) return std::move(max.error());
  policy.members["instanceMaxCount"] = *max;
  if (Status error = setPolicyTriggers(ui, readDefaults, policy, *max)) return error;
  if (Status error = setSchedules(ui, policy)) return error;
  const std::string document = encodePolicy(policy);
  ui.Say(i18n::T("Policy is created successfully."));
  return saveOrPrint(ui, document);
}

CreateCommand::CreateCommand(UI& ui, sdk::plugin::PluginContext& context)
    : ui_(ui), context_(context) {}

Status CreateCommand::Run(const cli::CommandInvocation& /*invocation*/) {
  // Making this function sends no request; the service is asked for the defaults when it is
  // called.
  return createPolicy(
      ui_, [this] { return api::NewAutoscalingRepository(context_)->GetDefaultValues(); });
}

}  // namespace as::plugin::commands::create
