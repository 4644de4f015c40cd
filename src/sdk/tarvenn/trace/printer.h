#pragma once

#include <span>
#include <string>
#include <string_view>

#include "sdk/common/error.h"
#include "sdk/tarvenn/terminal/format.h"

namespace sdk::tarvenn::trace {

using sdk::tarvenn::terminal::FormatArg;

// The joined natural forms of `args`, with a blank between two neighbours
// only when neither is a text.
std::string Sprint(std::span<const FormatArg> args);
// The joined natural forms of `args`, blanks between all, and a line feed.
std::string Sprintln(std::span<const FormatArg> args);

// Where trace messages go. Each call writes one message at once.
class Printer {
 public:
  virtual ~Printer() = default;

  // The values (see Sprint), then a line feed unless the text ends in one.
  template <class... Args>
  void Print(const Args&... args) {
    if (Discards()) return;
    const FormatArg list[] = {FormatArg(args)..., FormatArg(false)};
    Emit(endLine(Sprint(std::span<const FormatArg>(list, sizeof...(Args)))));
  }
  // The formatted text, then a line feed unless it ends in one.
  template <class... Args>
  void Printf(std::string_view format, const Args&... args) {
    if (Discards()) return;
    Emit(endLine(sdk::tarvenn::terminal::Sprintf(format, args...)));
  }
  // The values separated by blanks, then a line feed.
  template <class... Args>
  void Println(const Args&... args) {
    if (Discards()) return;
    const FormatArg list[] = {FormatArg(args)..., FormatArg(false)};
    Emit(Sprintln(std::span<const FormatArg>(list, sizeof...(Args))));
  }

  // True when messages are thrown away, so callers need not even build them.
  virtual bool Discards() const { return false; }

 protected:
  // Writes one finished message.
  virtual void Emit(const std::string& message) = 0;

 private:
  static std::string endLine(std::string text);
};

// A printer whose destination can be released.
class PrinterCloser : public Printer {
 public:
  virtual sdk::common::Status Close() = 0;
};

// Throws every message away.
class NullLogger : public Printer {
 protected:
  bool Discards() const override { return true; }
  void Emit(const std::string&) override {}
};

}  // namespace sdk::tarvenn::trace
