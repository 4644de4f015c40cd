/*
 * Joins trace values into one message and settles its line ending, for the print templates of
 * Printer.
 */
#include "sdk/tarvenn/trace/printer.h"

namespace sdk::tarvenn::trace {

using sdk::tarvenn::terminal::ValueText;

std::string Sprint(std::span<const FormatArg> args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // For 1, 2, "a", 3 this gives "1 2a3": the blank needs a value that is no text on both sides.
    if (i > 0 && !args[i - 1].IsText() && !args[i].IsText()) out += ' ';
    out += ValueText(args[i]);
  }
  return out;
}

std::string Sprintln(std::span<const FormatArg> args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ' ';
    out += ValueText(args[i]);
  }
  return out + "\n";
}

std::string Printer::endLine(std::string text) {
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

}  // namespace sdk::tarvenn::trace
