#pragma once

#include <span>
#include <string>

#include "sandbox/chart/chart_data.h"
#include "sandbox/engine/zone_clock.h"

namespace sandbox {

// A run (or two, compared) as text for a terminal `width` columns wide (at
// least 40), no line wider: the title; the demand as bars; the instance
// count inside the band of its limits (for two runs, both counts, the
// columns each one runs); a row of event marks per run; a panel per rule
// with its metric as the rule sees it and its two thresholds; the time
// axis in the local time of `clock`; and the summary. Every axis has
// values, in a margin of fixed width, and a value above 0 always shows.
// Block and box characters of Unicode; no colours.
std::string RenderTerminalChart(const ChartDescription& chart, std::span<const ChartRun> runs,
                                ZoneClock& clock, int width);

// The columns of data a terminal `width` columns wide has room for.
int TerminalChartColumns(int width);

}  // namespace sandbox
