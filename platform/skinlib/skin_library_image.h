#pragma once
// The skin library DLL, built with the program and carried inside it; it is mapped from memory
// and never written to disk.
#include <cstddef>
#include <cstdint>

namespace varnock {

extern const std::uint8_t SkinLibraryImage[];
extern const std::size_t SkinLibraryImageSize;

}  // namespace varnock
