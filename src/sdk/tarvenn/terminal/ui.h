#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/format.h"
#include "sdk/tarvenn/terminal/prompt.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/table.h"

namespace sdk::tarvenn::terminal {

// What a question shortcut returns: the value (meaningful even with an
// error: Confirm gives no or the default, SelectOne -1) and the error.
template <class T>
struct Answer {
  T value;
  sdk::common::Status error;
};

// The console: every sentence, warning, table and question of a command
// goes through it. It holds three streams it does not own and never closes.
// Output errors are ignored.
//
// Formatting: the operations that take a format and arguments format
// printf-style (see Sprintf). Say and Error without arguments write their
// text literally; all others format even without arguments, so a literal
// percent sign there is written "%%".
class UI {
 public:
  UI(InputStream& in, OutputStream& out, OutputStream& errOut)
      : in_(&in), out_(&out), errOut_(&errOut) {}

  // One line on the output stream.
  void Say(std::string_view text) { sayOn(*out_, text); }
  template <class... Args>
  requires(sizeof...(Args) > 0) void Say(std::string_view format, const Args&... args) {
    out_->Write(Sprintf(std::string(format) + "\n", args...));
  }

  // Like Say, on the error stream.
  void Error(std::string_view text) { sayOn(*errOut_, text); }
  template <class... Args>
  requires(sizeof...(Args) > 0) void Error(std::string_view format, const Args&... args) {
    errOut_->Write(Sprintf(std::string(format) + "\n", args...));
  }

  // One line in the warning colour, on the output stream.
  template <class... Args>
  void Warn(std::string_view format, const Args&... args) {
    Say(WarningColor(Sprintf(format, args...)));
  }

  // The translated "OK" in the success colour.
  void Ok();

  // Three lines on the error stream: the translated "FAILED" in the failure
  // colour, the message, an empty line. Only prints; the caller decides
  // the exit status.
  template <class... Args>
  void Failed(std::string_view format, const Args&... args) {
    failedHeading();
    Error(format, args...);
    Error(std::string_view());
  }

  // The output stream, for callers that write documents themselves.
  OutputStream& Writer() const { return *out_; }

  // A table writing to the output stream.
  PrintableTable Table(std::vector<std::string> headers) const {
    return NewTable(*out_, std::move(headers));
  }

  // Prompts on this UI's streams; the options are copied.
  sdk::tarvenn::terminal::Prompt Prompt(std::string message, PromptOptions options = {}) const;
  sdk::tarvenn::terminal::Prompt ChoicesPrompt(std::string message,
                                               std::vector<std::string> choices,
                                               PromptOptions options = {}) const;

  // A free answer, trimmed; empty when the user just pressed Enter.
  template <class... Args>
  Answer<std::string> Ask(std::string_view format, const Args&... args) {
    return ask(Sprintf(format, args...), false);
  }
  // A free answer read without echo from a terminal, not trimmed.
  template <class... Args>
  Answer<std::string> AskForPassword(std::string_view format, const Args&... args) {
    return ask(Sprintf(format, args...), true);
  }
  // Yes or no; an empty answer gives no. A bad answer gives no and ErrNotYesNo.
  template <class... Args>
  Answer<bool> Confirm(std::string_view format, const Args&... args) {
    return confirm(false, Sprintf(format, args...));
  }
  // Yes or no; an empty or bad answer gives `defaultValue`.
  template <class... Args>
  Answer<bool> ConfirmWithDefault(bool defaultValue, std::string_view format, const Args&... args) {
    return confirm(defaultValue, Sprintf(format, args...));
  }
  // The index of the chosen choice, -1 when none was chosen; asks again on
  // bad answers.
  template <class... Args>
  Answer<std::int64_t> SelectOne(std::vector<std::string> choices, std::string_view format,
                                 const Args&... args) {
    return selectOne(std::move(choices), Sprintf(format, args...));
  }

 private:
  static void sayOn(OutputStream& stream, std::string_view text);
  void failedHeading();
  Answer<std::string> ask(std::string message, bool hidden);
  Answer<bool> confirm(bool defaultValue, std::string message);
  Answer<std::int64_t> selectOne(std::vector<std::string> choices, std::string message);

  InputStream* in_;
  OutputStream* out_;
  OutputStream* errOut_;
};

UI NewUI(InputStream& in, OutputStream& out, OutputStream& errOut);

// The UI over the process-wide standard streams (StdinReader, StdoutWriter,
// StderrWriter) as they are at the call.
UI NewStdUI();

}  // namespace sdk::tarvenn::terminal
