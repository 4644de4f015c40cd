/*
 * Carries out the parts of UI that need no format arguments: plain lines, prompts and the question
 * shortcuts. The public templates format their text first and pass it to ask, confirm or
 * selectOne, which set the options, resolve a Prompt on the UI's input and output streams, and
 * pack value and error into an Answer.
 */
#include "sdk/tarvenn/terminal/ui.h"

#include <algorithm>
#include <utility>

#include "sdk/i18n/i18n.h"

namespace sdk::tarvenn::terminal {

void UI::sayOn(OutputStream& stream, std::string_view text) {
  // Text and line feed are joined so that the stream gets the line in one Write.
  std::string line(text);
  line += '\n';
  stream.Write(line);
}

void UI::Ok() { Say(SuccessColor(sdk::i18n::T("OK"))); }

void UI::failedHeading() { Error(FailureColor(sdk::i18n::T("FAILED"))); }

Prompt UI::Prompt(std::string message, PromptOptions options) const {
  // Within UI the plain name Prompt means the member function, so the class is named in full.
  return sdk::tarvenn::terminal::Prompt(std::move(message), {}, std::move(options), *in_, *out_);
}

Prompt UI::ChoicesPrompt(std::string message, std::vector<std::string> choices,
                         PromptOptions options) const {
  return sdk::tarvenn::terminal::Prompt(std::move(message), std::move(choices), std::move(options),
                                        *in_, *out_);
}

Answer<std::string> UI::ask(std::string message, bool hidden) {
  std::string answer;
  PromptOptions options;
  options.HideInput = hidden;
  options.HideDefault = true;
  options.NoLoop = true;
  sdk::common::Status error = Prompt(std::move(message), std::move(options)).Resolve(answer);
  return {std::move(answer), std::move(error)};
}

Answer<bool> UI::confirm(bool defaultValue, std::string message) {
  // Starts as the default, which is therefore returned if Resolve assigns nothing.
  bool answer = defaultValue;
  PromptOptions options;
  options.HideDefault = true;
  options.NoLoop = true;
  sdk::common::Status error = Prompt(std::move(message), std::move(options)).Resolve(answer);
  return {answer, std::move(error)};
}

Answer<std::int64_t> UI::selectOne(std::vector<std::string> choices, std::string message) {
  std::string chosen;
  PromptOptions options;
  options.HideDefault = true;
  // The choices are copied into the prompt, not moved, because they are searched again below.
  sdk::common::Status error =
      ChoicesPrompt(std::move(message), choices, std::move(options)).Resolve(chosen);
  if (error) return {-1, std::move(error)};
  // With equal choices the first index wins: "b" in {"a", "b", "b"} gives 1.
  auto found = std::find(choices.begin(), choices.end(), chosen);
  if (found == choices.end()) return {-1, std::nullopt};
  return {static_cast<std::int64_t>(found - choices.begin()), std::nullopt};
}

UI NewUI(InputStream& in, OutputStream& out, OutputStream& errOut) { return UI(in, out, errOut); }

UI NewStdUI() { return UI(StdinReader(), StdoutWriter(), StderrWriter()); }

}  // namespace sdk::tarvenn::terminal
