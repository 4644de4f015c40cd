#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace sdk::tarvenn {

// One environment setting, carried by one or two variables in order of
// precedence: the current ORVANECLOUD_ name and its older TARVENN_ twin.
// Unset means empty; there are no defaults.
class Env {
 public:
  constexpr explicit Env(std::string_view current) : names_{current, {}}, count_(1) {}
  constexpr Env(std::string_view current, std::string_view older)
      : names_{current, older}, count_(2) {}

  // The value of the first variable whose value is not empty; the empty text
  // when there is none. Read from the environment at each call.
  std::string Get() const;

  std::size_t NameCount() const { return count_; }
  std::string_view Name(std::size_t index) const { return names_[index]; }

 private:
  std::array<std::string_view, 2> names_;
  std::size_t count_;
};

// The process-wide settings. Constants, so they are usable from any static
// initializer.
inline constexpr Env EnvTrace{"ORVANECLOUD_TRACE", "TARVENN_TRACE"};
inline constexpr Env EnvColor{"ORVANECLOUD_COLOR", "TARVENN_COLOR"};
inline constexpr Env EnvHome{"ORVANECLOUD_HOME", "TARVENN_HOME"};
inline constexpr Env EnvConfigHome{"ORVANECLOUD_CONFIG_HOME"};  // no older twin
inline constexpr Env EnvCLIName{"ORVANECLOUD_CLI", "TARVENN_CLI"};
inline constexpr Env EnvPluginNamespace{"ORVANECLOUD_PLUGIN_NAMESPACE", "TARVENN_PLUGIN_NAMESPACE"};

// The value of one environment variable, empty when unset.
std::string GetEnv(std::string_view name);

}  // namespace sdk::tarvenn
