#include "sdk/tarvenn/terminal/color.h"

#include <re2/re2.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "sdk/tarvenn/env.h"

namespace sdk::tarvenn::terminal {
namespace {

// -1 until the decision is taken, then 0 (off) or 1 (on).
std::atomic<int> colorState{-1};

std::string_view attributes(Color color) {
  switch (color) {
    case Color::kHeader:
      return "1";
    case Color::kCommand:
      return "33;1";
    case Color::kFailure:
      return "31;1";
    case Color::kSuccess:
      return "32;1";
    case Color::kWarning:
      return "35;1";
    case Color::kEntityName:
    case Color::kPrompt:
    case Color::kTableContentHeader:
      break;
  }
  return "36;1";
}

// NO_COLOR set and not empty: the user's request for plain text from every
// program.
bool noColorRequested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

const RE2& escapePattern() {
  // Latin-1, so that any byte sequence, valid UTF-8 or not, is scanned.
  static const RE2 pattern(R"(\x1B\[([0-9]{1,2}(;[0-9]{1,2})?)?[m|K])", RE2::Latin1);
  return pattern;
}

}  // namespace

bool ColorsEnabled(std::string_view hostSetting) {
  std::string setting = EnvColor.Get();
  if (setting == "false") return false;
  if (setting == "true") return true;
  // NO_COLOR asks every program for plain text; only an explicit "true" of
  // the host's own colour setting overrules it.
  if (noColorRequested() && hostSetting != "true") return false;
  return ::isatty(STDOUT_FILENO) == 1;
}

void InitColorSupport() { colorState = ColorsEnabled() ? 1 : 0; }

void ApplyHostColorSetting(std::string_view hostSetting) {
  if (noColorRequested()) colorState = ColorsEnabled(hostSetting) ? 1 : 0;
}

bool IsColorEnabled() {
  if (colorState.load() < 0) InitColorSupport();
  return colorState.load() == 1;
}

void SetColorEnabled(bool enabled) { colorState = enabled ? 1 : 0; }

std::string Colorize(std::string_view text, Color color) {
  if (!IsColorEnabled()) return std::string(text);
  std::string out = "\x1b[";
  out += attributes(color);
  out += 'm';
  out += text;
  out += "\x1b[0m";
  return out;
}

std::string HeaderColor(std::string_view text) { return Colorize(text, Color::kHeader); }
std::string CommandColor(std::string_view text) { return Colorize(text, Color::kCommand); }
std::string FailureColor(std::string_view text) { return Colorize(text, Color::kFailure); }
std::string SuccessColor(std::string_view text) { return Colorize(text, Color::kSuccess); }
std::string EntityNameColor(std::string_view text) { return Colorize(text, Color::kEntityName); }
std::string PromptColor(std::string_view text) { return Colorize(text, Color::kPrompt); }
std::string TableContentHeaderColor(std::string_view text) {
  return Colorize(text, Color::kTableContentHeader);
}
std::string WarningColor(std::string_view text) { return Colorize(text, Color::kWarning); }

std::string Decolorize(std::string_view text) {
  std::string out(text);
  RE2::GlobalReplace(&out, escapePattern(), "");
  return out;
}

}  // namespace sdk::tarvenn::terminal
