#pragma once

#include <string>
#include <string_view>

namespace as::plugin::i18n {

// Where users of this service are sent to move to the platform's built-in
// auto-scaling. It ends the namespace description.
inline constexpr std::string_view kMigrationLink =
    "https://cloud.orvane.com/docs/cloud-foundry/autoscaling-migration";

// The message id of the namespace description, link included, as every
// catalogue holds it.
std::string NamespaceDescriptionId();

}  // namespace as::plugin::i18n
