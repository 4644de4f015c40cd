/*
 * Reads a constraint string from the service and words it as the hint for a number question.
 * getConstraint splits the text and converts its fields, and getConstraintPrompt picks a message
 * form by which numbers are present. For example, "30,1,100,%" becomes default 30, bottom 1, top
 * 100 and unit "%", and in English the hint "([1...100]%, default: 30%)".
 */
#include "as/plugin/commands/create/constraint.h"

#include <charconv>
#include <string>
#include <vector>

#include "as/plugin/i18n/i18n.h"
#include "as/plugin/i18n/sentence.h"
#include "sdk/common/error.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace as::plugin::commands::create {

namespace {

namespace i18n = as::plugin::i18n;

// A bound field: "x" is no bound (-1), otherwise it must be an integer.
std::int64_t boundField(std::string_view field, std::string_view complaint) {
  if (field == "x") return -1;
  std::optional<std::int64_t> value = parseDecimal(field);
  if (!value) throw sdk::common::Abort(std::string(complaint));
  return *value;
}

}  // namespace

std::vector<std::string> splitFields(std::string_view text) {
  std::vector<std::string> fields;
  while (true) {
    std::size_t comma = text.find(',');
    fields.emplace_back(text.substr(0, comma));
    // Must come before remove_prefix: npos + 1 wraps to 0, so nothing would be removed and the
    // loop would not end. An empty text gives one empty field, and "30,1," gives three fields, the
    // last one empty.
    if (comma == std::string_view::npos) return fields;
    text.remove_prefix(comma + 1);
  }
}

std::optional<std::int64_t> parseDecimal(std::string_view text) {
  // from_chars takes a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this check "+-5" would pass as -5, since from_chars accepts the minus sign that is
    // left.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end test refuses "12a"; the
  // error test refuses a number beyond 64 bits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Constraint getConstraint(std::string_view constraintString) {
  std::vector<std::string> fields = splitFields(constraintString);
  if (fields.size() < 3) throw sdk::common::Abort("Invalid value constraints from server side.");
  Constraint constraint;
  // A default that cannot be read counts as none, while a bad bound throws.
  constraint.Default = parseDecimal(fields[0]).value_or(-1);
  constraint.Bottom = boundField(fields[1], "Invalid lower threshold value from server side.");
  constraint.Top = boundField(fields[2], "Invalid upper threshold value from server side.");
  // After the number, as the language writes units ("300 seconds",
  // "300초"); a percent sign is attached. The unit word comes from the
  // service: shown, never obeyed.
  if (fields.size() > 3) {
    constraint.Unit = fields[3] == "%" ? std::string("%")
                                       : i18n::UnitAfterNumber(sdk::tarvenn::terminal::VisibleText(
                                             i18n::T(fields[3])));
  }
  return constraint;
}

std::string getConstraintPrompt(const Constraint& constraint) {
  const bool hasDefault = constraint.Default != -1;
  const bool hasBottom = constraint.Bottom != -1;
  const bool hasTop = constraint.Top != -1;
  // Indexed by default, bottom, top present (bits 0, 1, 2).
  static constexpr std::string_view kForms[] = {
      "",
      "(default: {{.DefaultValue}}{{.Unit}})",
      "(>={{.Bottom}}{{.Unit}})",
      "(>={{.Bottom}}{{.Unit}}, default: {{.DefaultValue}}{{.Unit}})",
      "(<={{.Top}}{{.Unit}})",
      "(<={{.Top}}{{.Unit}}, default: {{.DefaultValue}}{{.Unit}})",
      "([{{.Bottom}}...{{.Top}}]{{.Unit}})",
      "([{{.Bottom}}...{{.Top}}]{{.Unit}}, default: {{.DefaultValue}}{{.Unit}})",
  };
  // A bottom and a top without a default give 2 | 4 = 6, the plain range form.
  const int form = (hasDefault ? 1 : 0) | (hasBottom ? 2 : 0) | (hasTop ? 4 : 0);
  if (form == 0) return "";
  return i18n::T(kForms[form], {{"DefaultValue", constraint.Default},
                                {"Bottom", constraint.Bottom},
                                {"Top", constraint.Top},
                                {"Unit", constraint.Unit}});
}

}  // namespace as::plugin::commands::create
