/*
 * Builds the namespace description's id around kMigrationLink; changing either text means changing
 * the catalogues' ids too.
 */
#include "as/plugin/i18n/migration_link.h"

namespace as::plugin::i18n {

std::string NamespaceDescriptionId() {
  return "Manage Orvane Cloud auto-scaling service. Please migrate to the NEW built-in "
         "Auto-Scaling experience on Cloud Foundry application with " +
         std::string(kMigrationLink);
}

}  // namespace as::plugin::i18n
