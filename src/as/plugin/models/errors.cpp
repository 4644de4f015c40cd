/*
 * Renders the API error as three labelled lines; an empty field still keeps its label.
 */
#include "as/plugin/models/errors.h"

#include <string>

namespace as::plugin::models {

std::string CFError::Text() const {
  return "Code: " + std::to_string(Code) + "\nErrorCode: " + ErrorCode +
         "\nDescription: " + Description;
}

}  // namespace as::plugin::models
