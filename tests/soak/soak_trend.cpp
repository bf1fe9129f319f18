/*
 * Fits value against time in three passes over the samples: means, centred sums, then residuals.
 * Each early return hands back what is filled in so far, with steadyGrowth still false. The rise
 * spans the first to the last element, so samples must be in time order.
 */
#include "tests/soak/soak_trend.h"

#include <cmath>
#include <limits>

namespace varnock::soak {

Trend fitTrend(const std::vector<Sample>& samples, double minRise) {
  Trend trend;
  const std::size_t n = samples.size();
  if (n < 2) return trend;
  double meanT = 0;
  double meanY = 0;
  for (const Sample& s : samples) {
    meanT += s.seconds;
    meanY += s.value;
  }
  meanT /= static_cast<double>(n);
  meanY /= static_cast<double>(n);
  double stt = 0;
  double sty = 0;
  for (const Sample& s : samples) {
    stt += (s.seconds - meanT) * (s.seconds - meanT);
    sty += (s.seconds - meanT) * (s.value - meanY);
  }
  // Zero when all samples share one time; the slope would divide by zero.
  if (stt <= 0) return trend;
  const double slope = sty / stt;  // per second
  trend.slopePerHour = slope * 3600;
  trend.riseOverRun = slope * (samples.back().seconds - samples.front().seconds);
  // Two points leave no scatter to judge, and n - 2 below would be zero; slope and rise are still
  // reported.
  if (n < 3) return trend;
  double sse = 0;
  for (const Sample& s : samples) {
    const double residual = s.value - (meanY + slope * (s.seconds - meanT));
    sse += residual * residual;
  }
  trend.residualSd = std::sqrt(sse / static_cast<double>(n - 2));
  const double standardError = trend.residualSd / std::sqrt(stt);
  // A perfect fit has a standard error of zero: a rising line then passes any threshold, a flat or
  // falling one gets 0.
  trend.tStatistic = standardError > 0 ? slope / standardError
                     : slope > 0       ? std::numeric_limits<double>::infinity()
                                       : 0;
  trend.steadyGrowth = trend.riseOverRun >= minRise && trend.tStatistic >= kMinT;
  return trend;
}

}  // namespace varnock::soak
