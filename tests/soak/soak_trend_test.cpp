/*
 * Feeds fitTrend short series spaced 30 seconds apart and checks the fitted numbers once, then
 * only the verdict for a table of shapes. The negative cases fail on the rise, on the t statistic,
 * or on having too few samples.
 */
#include "tests/soak/soak_trend.h"

#include <gtest/gtest.h>

namespace varnock::soak {
namespace {

std::vector<Sample> every30s(std::initializer_list<double> values) {
  std::vector<Sample> samples;
  double t = 0;
  for (double v : values) {
    samples.push_back({t, v});
    t += 30;
  }
  return samples;
}

TEST(SoakTrend, SlopeIsPerHourOfTheFittedLine) {
  // Two units per 30 s is 2 / 30 * 3600 = 240 an hour, and the run of 120 s rises by 8.
  const Trend t = fitTrend(every30s({100, 102, 104, 106, 108}), 5);
  EXPECT_DOUBLE_EQ(t.slopePerHour, 240);
  EXPECT_DOUBLE_EQ(t.riseOverRun, 8);
  EXPECT_DOUBLE_EQ(t.residualSd, 0);
  EXPECT_TRUE(t.steadyGrowth);
}

TEST(SoakTrend, VerdictTable) {
  struct Case {
    const char* what;
    std::vector<Sample> samples;
    double minRise;
    bool steady;
  };
  // The one-off case ends 6 above its start, yet its fitted line rises only about 2.7 with t near
  // 1.7, so it fails both tests. The slow leak rises about 11 with t near 9 despite its dips.
  const Case cases[] = {
      // One object per cycle over a 2-minute run (a few cycles between samples).
      {"a leak of a few objects per sample", every30s({310, 313, 315, 318, 321}), 5, true},
      {"flat", every30s({310, 310, 310, 310, 310}), 5, false},
      {"noise around a level", every30s({310, 314, 309, 313, 310, 312, 309}), 5, false},
      {"a steady rise below the minimum", every30s({310, 311, 312, 313}), 5, false},
      {"one-off growth early in a long run",
       every30s({300, 306, 306, 306, 306, 306, 306, 306, 306, 306, 306}), 5, false},
      {"falling", every30s({320, 318, 316, 314, 312}), 5, false},
      {"a slow leak under noise in a long run",
       every30s({300, 303, 301, 305, 304, 307, 306, 309, 308, 312, 311}), 5, true},
      {"two samples", every30s({300, 400}), 5, false},
  };
  for (const Case& c : cases) {
    const Trend t = fitTrend(c.samples, c.minRise);
    EXPECT_EQ(t.steadyGrowth, c.steady)
        << c.what << ": rise " << t.riseOverRun << ", t " << t.tStatistic;
  }
}

}  // namespace
}  // namespace varnock::soak
