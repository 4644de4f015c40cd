#pragma once

#include <string>

#include "sdk/common/error.h"

namespace sdk::tarvenn::terminal {

class InputStream;

// Reads one line from the terminal behind `reader` with echo off, a byte at
// a time. The line end is not kept, a carriage return is dropped, a
// backspace takes back the last byte, and nothing is trimmed. The end of the
// input before any byte is the error "EOF"; a reading error is returned with
// its text. The terminal's state comes back afterwards; while the line is
// read, an interrupt or kill restores it and ends the process with status 2
// (the earlier signal dispositions come back when the read returns).
sdk::common::Result<std::string> ReadHiddenLine(InputStream& reader);

}  // namespace sdk::tarvenn::terminal
