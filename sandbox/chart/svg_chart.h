#pragma once

#include <string>

#include "sandbox/chart/chart_columns.h"
#include "sandbox/engine/scaling_engine.h"
#include "sandbox/engine/zone_clock.h"

namespace sandbox {

// The chart of RenderTerminalChart as a standalone SVG document: demand as
// an area, the limits as a band with the instance count as a step line
// inside it, the events as marks with a tooltip each, the time axis and the
// summary.
std::string RenderSvgChart(const Simulation& simulation, const ChartDescription& chart,
                           ZoneClock& clock);

// `text` with &, <, >, " and ' as XML entities and control characters
// (other than tab and line feed, which become blanks) left out.
std::string XmlText(const std::string& text);

}  // namespace sandbox
