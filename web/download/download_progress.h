// What a running download says about itself: the bytes received of the total, the speed over
// the last few seconds and the time left, as one line of text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "text/text.h"

namespace varnock::download {

// The speed over a sliding window of the latest samples (a clock reading in milliseconds and
// the bytes received by then), so that a resumed file's head or a stall long past does not
// count. Fed a few times a second, not per block.
class SpeedMeter {
 public:
  void add(std::uint64_t ms, std::int64_t bytes);
  // Bytes per second between the oldest and newest sample kept; 0 until two samples lie apart.
  [[nodiscard]] double bytesPerSecond() const;

 private:
  struct Sample {
    std::uint64_t ms = 0;
    std::int64_t bytes = 0;
  };
  static constexpr std::size_t kSamples = 12;  // at 250 ms apart: the last 3 seconds
  std::array<Sample, kSamples> samples_{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};

// "约 17 秒" under a minute, "约 3 分钟" from a minute on (both rounded, never "约 0 秒").
[[nodiscard]] Text timeLeftText(double seconds);

// "12.3 / 48.0 MB · 2.1 MB/s · 约 17 秒". Without a known total: "12.3 MB · 2.1 MB/s". Without
// a measured speed yet, the bytes alone; below 1 MB/s the speed reads in KB/s.
[[nodiscard]] Text progressText(std::int64_t received, std::optional<std::int64_t> total,
                                double bytesPerSecond);

}  // namespace varnock::download
