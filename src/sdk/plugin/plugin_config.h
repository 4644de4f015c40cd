#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/common/json/value.h"

namespace sdk::tarvenn::configuration {
class Persistor;
}

namespace sdk::plugin {

class pluginData;

// The text of a value that a typed getter cannot convert:
//   plugin config: invalid type of value for key '<key>', expected type
//   <type>, but got <stored type>
// Type words follow the JSON kinds: string, bool, int, float64, []string,
// []int, []float64, map[string]string, map[string]interface {} for what is
// asked; string, bool, int64, uint64, float64, []interface {},
// map[string]interface {} for what is stored.
common::Error PluginConfigInvalidTypeError(std::string_view key, std::string_view expectedType,
                                           const common::json::Value& value);

// A plug-in's own key-value store, one JSON object in "config.json" of the
// plug-in's directory. The file is read at the first operation (a missing or
// malformed file is then replaced by the values in memory) and written
// whole, two blanks per level and keys sorted, after each change.
//
// Typed getters: a missing key (absent or null) gives the default and no
// error; a value that does not convert gives an error whose text is
// PluginConfigInvalidTypeError's, and the caller uses its default.
class PluginConfig {
 public:
  // A store kept by `persistor`; nothing is read yet.
  explicit PluginConfig(std::unique_ptr<tarvenn::configuration::Persistor> persistor);
  ~PluginConfig();

  // Removes the key and saves. A failed save gives "Unable to save plugin
  // config: " (translated) and the reason; the change stays in memory.
  common::Status Erase(std::string_view key);
  bool Exists(std::string_view key) const;
  std::optional<common::json::Value> Get(std::string_view key) const;
  common::Result<bool> GetBool(std::string_view key) const;
  common::Result<bool> GetBoolWithDefault(std::string_view key, bool defaultValue) const;
  common::Result<double> GetFloat(std::string_view key) const;
  common::Result<std::vector<double>> GetFloatSlice(std::string_view key) const;
  common::Result<double> GetFloatWithDefault(std::string_view key, double defaultValue) const;
  common::Result<std::int64_t> GetInt(std::string_view key) const;
  common::Result<std::vector<std::int64_t>> GetIntSlice(std::string_view key) const;
  common::Result<std::int64_t> GetIntWithDefault(std::string_view key,
                                                 std::int64_t defaultValue) const;
  common::Result<std::string> GetString(std::string_view key) const;
  common::Result<common::json::Value::Object> GetStringMap(std::string_view key) const;
  common::Result<std::map<std::string, std::string>> GetStringMapString(std::string_view key) const;
  common::Result<std::vector<std::string>> GetStringSlice(std::string_view key) const;
  common::Result<std::string> GetStringWithDefault(std::string_view key,
                                                   std::string defaultValue) const;
  common::json::Value GetWithDefault(std::string_view key, common::json::Value defaultValue) const;
  // Stores the value and saves, as Erase does.
  common::Status Set(std::string_view key, common::json::Value value);

 private:
  template <class T, class Convert>
  common::Result<T> typed(std::string_view key, std::string_view typeName, T defaultValue,
                          Convert convert) const;
  void load() const;
  common::Status save();

  std::unique_ptr<tarvenn::configuration::Persistor> persistor_;
  mutable std::unique_ptr<pluginData> data_;
  mutable std::once_flag loaded_;
  mutable std::shared_mutex mutex_;
};

}  // namespace sdk::plugin
