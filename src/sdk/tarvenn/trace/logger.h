#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sdk/tarvenn/trace/printer.h"

namespace sdk::tarvenn::trace {

// The printer for a trace setting, compared in lower case and not trimmed:
// empty or "false" discards, "true" prints to standard error, anything else
// is the path of a file to append to (its letter case kept).
std::unique_ptr<Printer> NewLogger(std::string_view setting);

// Prints to the process-wide standard-error writer as it is at the call.
std::unique_ptr<PrinterCloser> NewStdLogger();

// Appends to the file at `path`, created with the permissions 0600 when
// missing. When it cannot be opened, says so on standard error and returns
// the standard-error printer instead.
std::unique_ptr<PrinterCloser> NewFileLogger(const std::string& path);

// The process-wide trace printer; a NullLogger until SetLogger. The entry
// sets it once per run; the HTTP trace prints through whatever it holds.
Printer& Logger();
// Replaces the process-wide trace printer; nullptr puts a NullLogger back.
void SetLogger(std::unique_ptr<Printer> printer);

}  // namespace sdk::tarvenn::trace
