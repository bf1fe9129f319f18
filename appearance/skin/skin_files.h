#pragma once
// The sixteen skin files carried inside the program: skin numbers 1-8, each in variant 1 (light)
// and variant 2 (deep). Every file is in the skin library's format and begins with ".SHE".
#include <cstddef>
#include <cstdint>

namespace varnock {

struct SkinFile {
  const std::uint8_t* data;
  std::size_t size;
};

inline constexpr int kSkinNumbers = 8;
inline constexpr int kSkinVariants = 2;

// SkinFiles[skinNumber - 1][variant - 1]
extern const SkinFile SkinFiles[kSkinNumbers][kSkinVariants];

}  // namespace varnock
