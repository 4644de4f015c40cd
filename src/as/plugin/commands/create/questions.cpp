/*
 * Puts the questions of policy-create on the console and turns the typed lines into checked
 * values. Reading happens in askText and confirm; the other questions call askText in a loop,
 * complain through ui.Say and ask again until the answer fits. A reading error leaves such a loop
 * at once as the error of the result, so callers must test the result before they use the value.
 * Nothing is kept between questions.
 */
#include "as/plugin/commands/create/questions.h"

#include <optional>
#include <utility>

#include "as/plugin/commands/create/constraint.h"
#include "as/plugin/i18n/i18n.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin::commands::create {

namespace {

using sdk::common::Result;
using sdk::tarvenn::terminal::PromptOptions;
using sdk::tarvenn::terminal::UI;
namespace i18n = as::plugin::i18n;

constexpr std::string_view kCountComplaint =
    "Incorrect input. The count must be a positive integer. Please try again.";

// The questions of this command are read as text, shown as they stand and
// never repeated by the console itself.
PromptOptions questionOptions() {
  PromptOptions options;
  options.HideDefault = true;
  // Turns off the console's own asking again, because the loops below print their own translated
  // complaints.
  options.NoLoop = true;
  return options;
}

}  // namespace

Result<std::string> askText(UI& ui, std::string question) {
  std::string answer;
  if (sdk::common::Status error =
          ui.Prompt(std::move(question), questionOptions()).Resolve(answer)) {
    return std::unexpected(std::move(*error));
  }
  return answer;
}

Result<bool> confirm(UI& ui, std::string question) {
  bool answer = false;
  // Unlike the other questions, the console itself explains a bad answer and
  // asks again.
  PromptOptions options = questionOptions();
  options.NoLoop = false;
  if (sdk::common::Status error = ui.Prompt(std::move(question), options).Resolve(answer)) {
    return std::unexpected(std::move(*error));
  }
  return answer;
}

Result<std::int64_t> getIntegerInput(UI& ui, std::string_view question,
                                     std::string_view constraintString) {
  // Parsed ahead of the loop, so a malformed string throws before anything is asked. A Default,
  // Bottom or Top of -1 counts as not set. With "30,1,100" an empty answer gives 30, the answers 0
  // and 101 are refused, and 1 and 100 are accepted.
  const Constraint constraint = getConstraint(constraintString);
  const std::string line = i18n::T(question) + getConstraintPrompt(constraint);
  const std::string notAnInteger =
      "Incorrect input. The input must be an integer. Please try again.";
  while (true) {
    Result<std::string> answer = askText(ui, line);
    if (!answer) return std::unexpected(std::move(answer.error()));
    if (answer->empty()) {
      // The default wins even when it lies outside the bounds.
      if (constraint.Default != -1) return constraint.Default;
      ui.Say(i18n::T(notAnInteger));
      continue;
    }
    std::optional<std::int64_t> value = parseDecimal(*answer);
    if (!value) {
      ui.Say(i18n::T(notAnInteger));
    } else if (constraint.Bottom != -1 && *value < constraint.Bottom) {
      ui.Say(i18n::T(
          "Incorrect input. The input must be larger than or equal to {{.Bottom}}{{.Unit}}. Please "
          "try again.",
          {{"Bottom", constraint.Bottom}, {"Unit", constraint.Unit}}));
    } else if (constraint.Top != -1 && *value > constraint.Top) {
      ui.Say(i18n::T(
          "Incorrect input. The input must be smaller than or equal to {{.Top}}{{.Unit}}. Please "
          "try again.",
          {{"Top", constraint.Top}, {"Unit", constraint.Unit}}));
    } else {
      return *value;
    }
  }
}

Result<std::string> getStringInput(UI& ui, std::string question, const StringValidator& validator) {
  while (true) {
    Result<std::string> answer = askText(ui, question);
    if (!answer) return answer;
    // An empty std::function tests false, so a call without a validator takes the first answer.
    // The text returned is the very text the validator accepted, which lets callers parse it again
    // without another check.
    if (!validator || validator(*answer)) return answer;
  }
}

Result<std::int64_t> getInstanceMinCount(UI& ui) {
  while (true) {
    Result<std::string> answer = askText(ui, i18n::T("Default minimum instance count(>=1)"));
    if (!answer) return std::unexpected(std::move(answer.error()));
    std::optional<std::int64_t> count = parseDecimal(*answer);
    // Zero and negative counts share the complaint for text that is no number.
    if (count && *count > 0) return *count;
    ui.Say(i18n::T(kCountComplaint));
  }
}

Result<std::int64_t> getInstanceMaxCount(UI& ui, std::int64_t min) {
  while (true) {
    Result<std::string> answer = askText(ui, i18n::T("Allowable maximum instance count(>=1)"));
    if (!answer) return std::unexpected(std::move(answer.error()));
    std::optional<std::int64_t> count = parseDecimal(*answer);
    // The test against 1 comes before the test against min, so a bad answer gets one complaint.
    // With a min of 3, the answer 0 gets the positive-integer text, 2 gets the text about the
    // minimum, and 3 is accepted.
    if (!count || *count < 1) {
      ui.Say(i18n::T(kCountComplaint));
    } else if (*count >= min) {
      return *count;
    } else {
      ui.Say(i18n::T(
          "Incorrect input. Maximum instance count should be larger than or equal to minimum "
          "instance count. Please try again."));
    }
  }
}

}  // namespace as::plugin::commands::create
