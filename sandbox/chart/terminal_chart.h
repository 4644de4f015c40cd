#pragma once

#include <string>

#include "sandbox/chart/chart_columns.h"
#include "sandbox/engine/scaling_engine.h"
#include "sandbox/engine/zone_clock.h"

namespace sandbox {

// The simulation as text for a terminal `width` columns wide (at least 40):
// the title, the demand as bars, the instance count inside the band of its
// limits, a row of event marks, the time axis in the local time of `clock`
// and the summary. Block and box characters of Unicode; no colours.
std::string RenderTerminalChart(const Simulation& simulation, const ChartDescription& chart,
                                ZoneClock& clock, int width);

}  // namespace sandbox
