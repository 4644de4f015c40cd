#pragma once

#include <string>
#include <string_view>

namespace sdk::tarvenn::terminal {

// The colours of the program, each a list of terminal attribute numbers.
enum class Color {
  kHeader,              // 1: bold
  kCommand,             // 33;1: bold yellow
  kFailure,             // 31;1: bold red
  kSuccess,             // 32;1: bold green
  kEntityName,          // 36;1: bold cyan
  kPrompt,              // 36;1: bold cyan
  kTableContentHeader,  // 36;1: bold cyan
  kWarning,             // 35;1: bold magenta
};

// Wraps `text` in the opening sequence of `color` and the reset sequence,
// or returns it unchanged while colours are off.
std::string Colorize(std::string_view text, Color color);

std::string HeaderColor(std::string_view text);
std::string CommandColor(std::string_view text);
std::string FailureColor(std::string_view text);
std::string SuccessColor(std::string_view text);
std::string EntityNameColor(std::string_view text);
std::string PromptColor(std::string_view text);
std::string TableContentHeaderColor(std::string_view text);
std::string WarningColor(std::string_view text);

// `text` without the colour sequences (ESC [ n m, ESC [ n;n m, ESC [ K, ...).
std::string Decolorize(std::string_view text);

// Whether colours should be written: the colour setting when it is exactly
// "false" or "true", otherwise whether standard output (descriptor 1) is a
// terminal. Asks the environment and the descriptor at each call.
bool ColorsEnabled();

// Takes the process-wide decision from ColorsEnabled(). The entry calls it
// once at start; without that call the first colour function takes it.
void InitColorSupport();

// The process-wide decision, and a way for tests to force it.
bool IsColorEnabled();
void SetColorEnabled(bool enabled);

}  // namespace sdk::tarvenn::terminal
