#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <string_view>

namespace sdk::tarvenn::terminal {

// The bounds of this program that a user may move through an environment
// variable (the README lists them). Each returns `fallback` when the
// variable is unset or empty. A value the bound cannot take aborts the run
// with "configuration error: <VARIABLE>: <why>", the value shown escaped.

// A size in bytes: a whole number, optionally followed by KiB, MiB or GiB
// ("512KiB", "1 MiB"). Never 0.
std::size_t SizeSetting(std::string_view variable, std::size_t fallback);

// A whole number from 0 (callers say what 0 means) to `maximum`.
std::size_t CountSetting(std::string_view variable, std::size_t fallback,
                         std::size_t maximum = std::numeric_limits<std::size_t>::max());

// A time in seconds, with a fraction if wanted ("120", "0.5"). Never 0.
std::chrono::milliseconds SecondsSetting(std::string_view variable,
                                         std::chrono::milliseconds fallback);

}  // namespace sdk::tarvenn::terminal
