/*
 * Holds the fixed table behind the plug-in's commands, which ties each name to its texts, its
 * flags and the function that runs it. The arrays are constants that live as long as the process,
 * so views of them stay valid. Descriptions and flag texts double as translation ids, which
 * GetMetadata passes through T: rewording one here also changes the key its translation is looked
 * up by.
 */
#include "as/plugin/command_rows.h"

#include "as/plugin/commands/attach_command.h"
#include "as/plugin/commands/create/create_command.h"
#include "as/plugin/commands/detach_command.h"
#include "as/plugin/commands/history_command.h"
#include "as/plugin/commands/show_command.h"
#include "as/plugin/commands/status_command.h"

namespace as::plugin {

namespace {

// The last field tells whether the flag takes a value: false for a switch like json, true for p
// and the two time flags.
constexpr FlagRow kShowFlags[] = {
    {"json", "Print the policy in JSON format", false},
};

constexpr FlagRow kAttachFlags[] = {
    {"p", "Name of the policy file. The file must be a JSON file", true},
};

constexpr FlagRow kHistoryFlags[] = {
    {"start-time",
     "Timestamp of the beginning of query date range. Supported formats are "
     "yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ssZ",
     true},
    {"end-time",
     "Timestamp of the end of query date range. Supported formats are "
     "yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ssZ",
     true},
    {"json", "Print the history in JSON format", false},
};

// GetMetadata lists the commands in this order. The usage text is written by hand and not derived
// from the flags, so a new flag has to be entered in both places.
constexpr CommandRow kRows[] = {
    {"policy-show", "tarvenn as policy-show <APP_NAME> [--json]",
     "Display the auto-scaling policy of an application", kShowFlags,
     &RunCommand<commands::ShowCommand>},
    {"policy-attach", "tarvenn as policy-attach <APP_NAME> -p <file_name>",
     "Attach an auto-scaling policy to an application", kAttachFlags,
     &RunCommand<commands::AttachCommand>},
    {"policy-create",
     "tarvenn as policy-create",
     "Generate an auto-scaling policy file",
     {},
     &RunCommand<commands::create::CreateCommand>},
    {"policy-detach",
     "tarvenn as policy-detach <APP_NAME>",
     "Detach the auto-scaling policy of an application",
     {},
     &RunCommand<commands::DetachCommand>},
    {"policy-enable",
     "tarvenn as policy-enable <APP_NAME>",
     "Enable the auto-scaling policy of an application",
     {},
     &RunCommand<commands::EnableCommand>},
    {"policy-disable",
     "tarvenn as policy-disable <APP_NAME>",
     "Disable the auto-scaling policy of an application",
     {},
     &RunCommand<commands::DisableCommand>},
    {"history-show",
     "tarvenn as history-show <APP_NAME> [--start-time=<timestamp>] [--end-time=<timestamp>] "
     "[--json]",
     "Query the auto-scaling history of an application", kHistoryFlags,
     &RunCommand<commands::HistoryShowCommand>},
};

}  // namespace

// Returns a view, not a copy; its length comes from the array, so an added row needs no count
// changed.
std::span<const CommandRow> CommandRows() { return kRows; }

}  // namespace as::plugin
