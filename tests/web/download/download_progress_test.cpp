#include "web/download/download_progress.h"

#include <gtest/gtest.h>

namespace varnock::download {
namespace {

constexpr std::int64_t kMb = 1024 * 1024;

TEST(DownloadProgress, TextGivesBytesSpeedAndTimeLeft) {
  struct Case {
    std::int64_t received;
    std::optional<std::int64_t> total;
    double speed;  // bytes per second
    const char* text;
  } cases[] = {
      {12 * kMb + 3 * kMb / 10, 48 * kMb, 2.1 * kMb, "12.3 / 48.0 MB · 2.1 MB/s · 约 17 秒"},
      {0, 48 * kMb, 0, "0.0 / 48.0 MB"},                        // no speed measured yet
      {5 * kMb, std::nullopt, 2.0 * kMb, "5.0 MB · 2.0 MB/s"},  // total unknown
      {5 * kMb, std::nullopt, 0, "5.0 MB"},
      {1 * kMb, 200 * kMb, 1.0 * kMb, "1.0 / 200.0 MB · 1.0 MB/s · 约 3 分钟"},  // 199 s
      {0, 1 * kMb, 512 * 1024, "0.0 / 1.0 MB · 512 KB/s · 约 2 秒"},
      {10 * kMb - 1024, 10 * kMb, 8.0 * kMb, "10.0 / 10.0 MB · 8.0 MB/s · 约 1 秒"},
      {10 * kMb, 10 * kMb, 8.0 * kMb, "10.0 / 10.0 MB · 8.0 MB/s"},  // nothing left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(progressText(c.received, c.total, c.speed), c.text);
  }
  // The separator is the middle dot of GBK, one double-byte character.
  EXPECT_EQ(progressText(0, std::nullopt, kMb), "0.0 MB \xA1\xA4 1.0 MB/s");
}

TEST(DownloadProgress, TimeLeftRoundsToSecondsThenMinutes) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {
      {0.2, "约 1 秒"},    {16.6, "约 17 秒"},  {59.4, "约 59 秒"},   {59.6, "约 1 分钟"},
      {89.0, "约 1 分钟"}, {90.0, "约 2 分钟"}, {3600, "约 60 分钟"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(timeLeftText(c.seconds), c.text);
  }
}

TEST(DownloadProgress, SpeedFollowsTheLatestSecondsOnly) {
  SpeedMeter meter;
  EXPECT_EQ(meter.bytesPerSecond(), 0);
  // A resumed file starts at 30 MB: its head is no part of the speed.
  meter.add(1000, 30 * kMb);
  EXPECT_EQ(meter.bytesPerSecond(), 0);
  meter.add(1250, 30 * kMb + kMb / 2);
  EXPECT_DOUBLE_EQ(meter.bytesPerSecond(), 2.0 * kMb);
  // A stall, then 1 MB every 250 ms: once the stall has left the window, 4 MB/s.
  meter.add(5000, 30 * kMb + kMb / 2);
  for (int i = 1; i <= 11; ++i) meter.add(5000 + 250 * i, 30 * kMb + kMb / 2 + i * kMb);
  EXPECT_DOUBLE_EQ(meter.bytesPerSecond(), 4.0 * kMb);
  // A clock that did not move measures nothing.
  SpeedMeter still;
  still.add(7, 0);
  still.add(7, kMb);
  EXPECT_EQ(still.bytesPerSecond(), 0);
}

}  // namespace
}  // namespace varnock::download
