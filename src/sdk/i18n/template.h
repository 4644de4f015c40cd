#pragma once

#include <string>
#include <string_view>

#include "sdk/common/error.h"
#include "sdk/i18n/i18n.h"

namespace sdk::i18n {

// Fills a message template whose only actions are references {{.Name}} to
// named values (blanks inside the braces allowed): integers in decimal,
// texts as they stand, nothing escaped. `values` null means the caller passed
// no values at all. A name missing from `values` gives "<no value>".
//
// Fails, with a text that starts with "template: " and names `templateName`,
// on an unclosed or unsupported action, and on any reference when `values`
// is null.
sdk::common::Result<std::string> ExecuteTemplate(std::string_view templateName,
                                                 std::string_view text,
                                                 const TemplateValues* values);

}  // namespace sdk::i18n
