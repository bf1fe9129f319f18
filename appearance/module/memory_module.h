#pragma once
// Maps a DLL image held in memory into executable memory, resolves its imports, runs its entry
// point and finds its exports, without a file on disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "appearance/module/module_platform.h"

namespace varnock {

// Answers an import before the system is asked; 0 leaves it to the system. For an import by
// ordinal, functionName is the ordinal in decimal digits.
using ImportResolver = std::uintptr_t (*)(const std::string& libraryName,
                                          const std::string& functionName,
                                          std::uintptr_t resolverValue);

class MemoryModule {
 public:
  explicit MemoryModule(ModulePlatform& platform) : platform_(&platform) {}
  // Destruction leaves a held image mapped and attached: code of the library may still run.
  // One module holds an image; moving hands it over and leaves the source empty.
  ~MemoryModule() = default;
  MemoryModule(const MemoryModule&) = delete;
  MemoryModule& operator=(const MemoryModule&) = delete;
  MemoryModule(MemoryModule&& other) noexcept
      : platform_(other.platform_),
        image_(std::exchange(other.image_, nullptr)),
        imageSize_(std::exchange(other.imageSize_, 0)) {}
  MemoryModule& operator=(MemoryModule&& other) noexcept {
    if (this != &other) {
      platform_ = other.platform_;
      image_ = std::exchange(other.image_, nullptr);
      imageSize_ = std::exchange(other.imageSize_, 0);
    }
    return *this;
  }

  // Frees a held image first (whatever the outcome), then maps `bytes`. True when mapped.
  bool loadImage(const std::uint8_t* bytes, std::size_t length,
                 ImportResolver importResolver = nullptr, std::uintptr_t resolverValue = 0);
  // Detaches and releases the held image. True when no image is held afterwards.
  bool freeImage();
  // Address of an export named `name`, or of the ordinal `name` written in decimal digits; 0 when
  // there is none.
  std::uintptr_t findExport(const std::string& name) const;

  // The image address, which also serves as the module's handle; 0 while no image is held.
  std::uintptr_t imageBase() const { return reinterpret_cast<std::uintptr_t>(image_); }
  std::size_t imageSize() const { return imageSize_; }

 private:
  ModulePlatform* platform_;
  std::uint8_t* image_ = nullptr;
  std::size_t imageSize_ = 0;
};

}  // namespace varnock
