/*
 * Turns byte counts and clock readings into the one line a running download shows. SpeedMeter
 * keeps the latest samples in a ring and derives a speed from its two ends; progressText takes
 * that speed as an argument and leaves out the parts it cannot know.
 */
#include "web/download/download_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace varnock::download {

namespace {

constexpr double kMb = 1024.0 * 1024.0;
const char kSeparator[] = " · ";

Text formatted(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

Text speedText(double bytesPerSecond) {
  if (bytesPerSecond < kMb) return formatted("%.0f KB/s", bytesPerSecond / 1024.0);
  return formatted("%.1f MB/s", bytesPerSecond / kMb);
}

}  // namespace

void SpeedMeter::add(std::uint64_t ms, std::int64_t bytes) {
  samples_[next_] = {ms, bytes};
  // Once the ring is full, next_ points at the oldest sample, which the next add overwrites.
  next_ = (next_ + 1) % kSamples;
  if (count_ < kSamples) ++count_;
}

double SpeedMeter::bytesPerSecond() const {
  if (count_ < 2) return 0;
  // kSamples is added before subtracting so that the unsigned index cannot wrap below zero. With
  // three samples in slots 0 to 2, next_ is 3: the newest is (3 + 11) % 12 = 2, the oldest (3 + 12
  // - 3) % 12 = 0.
  const Sample& newest = samples_[(next_ + kSamples - 1) % kSamples];
  const Sample& oldest = samples_[(next_ + kSamples - count_) % kSamples];
  // This keeps the division from a zero or wrapped time span, and a count that fell back, as after
  // a restart from 0, from giving a negative speed.
  if (newest.ms <= oldest.ms || newest.bytes <= oldest.bytes) return 0;
  return static_cast<double>(newest.bytes - oldest.bytes) * 1000.0 /
         static_cast<double>(newest.ms - oldest.ms);
}

Text timeLeftText(double seconds) {
  const double rounded = std::max(1.0, std::round(seconds));
  // The rounded value picks the unit, so 59.6 seconds reads as 1 minute and never as 60 seconds;
  // 90 seconds reads as 2 minutes.
  if (rounded < 60) return formatted("约 %.0f 秒", rounded);
  return formatted("约 %.0f 分钟", std::round(seconds / 60));
}

Text progressText(std::int64_t received, std::optional<std::int64_t> total, double bytesPerSecond) {
  Text text = formatted("%.1f", static_cast<double>(received) / kMb);
  if (total) text += formatted(" / %.1f", static_cast<double>(*total) / kMb);
  text += " MB";
  if (bytesPerSecond <= 0) return text;
  text += kSeparator + speedText(bytesPerSecond);
  // Reached only with a positive speed, so the division below is sound; a total already reached
  // shows no time left.
  if (total && *total > received) {
    text += kSeparator + timeLeftText(static_cast<double>(*total - received) / bytesPerSecond);
  }
  return text;
}

}  // namespace varnock::download
