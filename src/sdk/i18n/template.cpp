/*
 * Copies a template to the output piece by piece, replacing each {{.Name}} with its value. The
 * scan runs once from left to right and stops at the first error, discarding what was built so
 * far.
 */
#include "sdk/i18n/template.h"

#include <variant>

#include "sdk/common/strings.h"

namespace sdk::i18n {

using sdk::common::Error;
using sdk::common::Result;

namespace {

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

// The Name of an action ".Name", or empty when the action is anything else.
std::string_view referencedName(std::string_view action) {
  action = sdk::common::Trim(action, sdk::common::kJsonSpace);
  // The length test comes first because action[1] is read. A name cannot start with a digit, so
  // ".1a" is refused.
  if (action.size() < 2 || action[0] != '.' || !isNameStart(action[1])) return {};
  for (char c : action.substr(1)) {
    // A second dot or an inner blank ends here, so ".User.Name" counts as unsupported.
    if (!isNameChar(c)) return {};
  }
  return action.substr(1);
}

Error templateError(std::string_view templateName, std::string_view reason) {
  return Error("template: " + std::string(templateName) + ": " + std::string(reason));
}

}  // namespace

Result<std::string> ExecuteTemplate(std::string_view templateName, std::string_view text,
                                    const TemplateValues* values) {
  std::string out;
  out.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t open = text.find("{{", position);
    if (open == std::string_view::npos) {
      out.append(text.substr(position));
      break;
    }
    out.append(text.substr(position, open - position));
    const std::size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos)
      return std::unexpected(templateError(templateName, "unclosed action"));
    // In "Hi {{.Name}}!" open is 3 and close is 10, so the action is the 5 characters ".Name" and
    // the scan goes on at 12, the "!".
    const std::string_view action = text.substr(open + 2, close - open - 2);
    const std::string_view name = referencedName(action);
    if (name.empty()) {
      return std::unexpected(
          templateError(templateName, "unsupported action {{" + std::string(action) + "}}"));
    }
    // Tested after the name, so an unsupported action is reported as such even when no values were
    // passed.
    if (values == nullptr) {
      return std::unexpected(
          templateError(templateName, "no data for the reference {{." + std::string(name) + "}}"));
    }
    const auto value = values->find(name);
    if (value == values->end()) {
      out.append("<no value>");
    } else if (const auto* number = std::get_if<std::int64_t>(&value->second)) {
      out.append(std::to_string(*number));
    } else {
      out.append(std::get<std::string>(value->second));
    }
    // Scanning resumes in the template, not in the inserted value, so a value containing "{{"
    // stays literal.
    position = close + 2;
  }
  return out;
}

}  // namespace sdk::i18n
