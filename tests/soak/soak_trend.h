// Whether a counter sampled over a long run grows steadily: a least-squares line through the
// samples, and a verdict that needs both a real rise over the run and a slope that stands well
// clear of the scatter around the line (so one-off growth and noise do not count as a leak).
#pragma once

#include <string>
#include <vector>

namespace varnock::soak {

struct Sample {
  double seconds;  // since the first sample
  double value;
};

struct Trend {
  double slopePerHour = 0;
  double riseOverRun = 0;  // the fitted line's rise from the first to the last sample
  double residualSd = 0;   // scatter of the samples around the line
  double tStatistic = 0;   // the slope over its standard error; huge for a clean line
  bool steadyGrowth = false;
};

// A rise of at least minRise over the run with the slope at least kMinT standard errors above
// zero is steady growth. Fewer than 3 samples never are.
inline constexpr double kMinT = 3.0;
[[nodiscard]] Trend fitTrend(const std::vector<Sample>& samples, double minRise);

}  // namespace varnock::soak
