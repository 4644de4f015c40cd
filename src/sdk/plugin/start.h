#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/plugin/plugin_metadata.h"

namespace sdk::plugin {

class PluginContext;

// What the host runs: a plug-in answers with its metadata or runs one
// command line.
class Plugin {
 public:
  virtual ~Plugin() = default;

  // The plug-in's metadata, built afresh on every call.
  virtual PluginMetadata GetMetadata() = 0;

  // Runs one command line (the arguments after the program path) and
  // returns the process exit status.
  virtual int Run(PluginContext& context, const std::vector<std::string>& args) = 0;
};

// StartWithArgs with the process arguments after the program path.
int Start(Plugin& plugin, int argc, const char* const argv[]);

// The host protocol. Exactly one argument equal to "SendMetadata" asks for
// the metadata: it is written to standard output as compact JSON, stamped
// with the SDK's version (sdk::tarvenn::kSDKVersion), without a line feed, and the status is 0.
// Anything else is a command line: the plug-in context is built (InitPluginContext), the SDK's T is
// bound to the context's locale, and the plug-in's Run decides the status.
int StartWithArgs(Plugin& plugin, const std::vector<std::string>& args);

// The context over the host's configuration files for the plug-in
// directory of `pluginName`. A configuration file that cannot be read or
// written throws sdk::common::Abort with "configuration error: " and the
// error's message, when the failing operation runs.
std::unique_ptr<PluginContext> InitPluginContext(std::string_view pluginName);

}  // namespace sdk::plugin
