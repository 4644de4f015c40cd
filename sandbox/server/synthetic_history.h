#pragma once

#include <cstdint>
#include <vector>

#include "sandbox/engine/history_record.h"

namespace sandbox {

// `count` made-up scaling actions that all ended before `nowMillis`, newest
// first: for trying long histories and for benchmarks. The same count and
// clock always give the same records. The mix: about 70 % metric rules of
// the four known metrics (upper and lower), 8 % changes of the instance
// limits, 12 % recurring and 10 % specific-date schedules; one action in 12
// failed, with the error code AS0507E (instance quota reached) or AS0504E
// (platform timed out). Actions are 2 to 20 minutes apart, last 5 to 90
// seconds, and keep the instance count between 1 and 10 consistent from one
// record to the next.
std::vector<HistoryRecord> SyntheticHistory(int64_t count, int64_t nowMillis);

}  // namespace sandbox
