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

// Whether colours should be written: the colour setting of the environment
// when it is exactly "false" or "true"; otherwise none while NO_COLOR is set
// and not empty, unless `hostSetting` (the colour setting of the host's
// configuration file) is exactly "true"; otherwise whether standard output
// (descriptor 1) is a terminal. Asks the environment and the descriptor at
// each call.
bool ColorsEnabled(std::string_view hostSetting = {});

// Takes the process-wide decision from ColorsEnabled(), before the host's
// files are read. The entry calls it once at start; without that call the
// first colour function takes it.
void InitColorSupport();

// Takes the decision again with the host's colour setting once its file has
// been read; this matters only while NO_COLOR is set.
void ApplyHostColorSetting(std::string_view hostSetting);

// The process-wide decision, and a way for tests to force it.
bool IsColorEnabled();
void SetColorEnabled(bool enabled);

}  // namespace sdk::tarvenn::terminal
