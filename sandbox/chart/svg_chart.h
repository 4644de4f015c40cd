#pragma once

#include <span>
#include <string>

#include "sandbox/chart/chart_data.h"
#include "sandbox/engine/zone_clock.h"

namespace sandbox {

// The chart of RenderTerminalChart as a standalone SVG document: demand as
// an area; the limits as a band with the instance count as a step line
// inside it (for two runs, both counts as lines); the events as marks with
// a tooltip each; a panel per rule with its metric's lowest and highest
// average as a band and its thresholds as dashed lines; values at every
// axis tick; the time axis and the summary.
std::string RenderSvgChart(const ChartDescription& chart, std::span<const ChartRun> runs,
                           ZoneClock& clock);

// The columns of data of an SVG chart: one per pixel.
int SvgChartColumns();

// `text` with &, <, >, " and ' as XML entities and control characters
// (other than tab and line feed, which become blanks) left out.
std::string XmlText(const std::string& text);

}  // namespace sandbox
