/*
 * Serves the loader from two sources of image memory, one fixed low block and heap blocks made on
 * demand, and answers library and procedure lookups from maps. A test fills the maps and answer
 * fields before loading, then reads the counters and logs afterwards. Entry points are only
 * logged, so no code of an image runs through this class.
 */
#pragma once
// A module platform made of ordinary heap memory that records what the loader asks of it.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "appearance/module/module_platform.h"

namespace varnock::testing {

class FakeModulePlatform : public ModulePlatform {
 public:
  struct EntryCall {
    std::uintptr_t entry;
    std::uint32_t reason;
    bool operator==(const EntryCall&) const = default;
  };

  // A block below 4 GB that reserveAt hands out when asked for its own address; a test builds its
  // image (PE32 or PE32+) with this address as ImageBase to map it without a delta.
  explicit FakeModulePlatform(std::size_t preferredCapacity = 0x10000)
      : preferredCapacity_(preferredCapacity) {
    // MAP_32BIT keeps the block in the first 2 GB, so its address fits the 32-bit ImageBase of a
    // PE32 image.
    void* block = mmap(nullptr, preferredCapacity, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    // MAP_FAILED is not null; it becomes null here because reserveAt and the destructor test for
    // that.
    preferred_ = block == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(block);
  }
  ~FakeModulePlatform() override {
    if (preferred_ != nullptr) {
      munmap(preferred_, preferredCapacity_);
    }
  }
  // A copy would unmap the same block a second time.
  FakeModulePlatform(const FakeModulePlatform&) = delete;
  FakeModulePlatform& operator=(const FakeModulePlatform&) = delete;

  std::uint64_t preferredAddress() const { return reinterpret_cast<std::uintptr_t>(preferred_); }

  bool wideRuns = true;
  bool narrowRuns = true;
  bool anywhereAvailable = true;
  // Limits reserveAnywhere only; the fixed block has its own capacity.
  std::size_t maxSize = 0x1000000;
  bool attachAnswer = true;
  std::map<std::string, std::uintptr_t> libraries;
  std::map<std::pair<std::uintptr_t, std::string>, std::uintptr_t> procedures;
  std::map<std::pair<std::uintptr_t, std::uint16_t>, std::uintptr_t> ordinals;

  // Counts reservations that succeeded, while releases counts every call, failed ones too.
  int reservations = 0;
  // Addresses stay listed after release, so read through one only while its block is held.
  std::vector<std::uint8_t*> reserved;
  int releases = 0;
  std::vector<std::string> loadedLibraries;
  // Names and ordinals share this log in order of lookup, ordinal 3 as "#3"; failed lookups are
  // logged too.
  std::vector<std::string> lookedUpNames;
  std::vector<EntryCall> entryCalls;

  bool runsImageForm(bool wide) const override { return wide ? wideRuns : narrowRuns; }

  std::uint8_t* reserveAt(std::uint64_t address, std::size_t size) override {
    // The fixed block goes to one image at a time and can be reserved again after release.
    if (preferred_ == nullptr || address != preferredAddress() || preferredInUse_ ||
        size > preferredCapacity_) {
      return nullptr;
    }
    ++reservations;
    reserved.push_back(preferred_);
    preferredInUse_ = true;
    // An earlier image may have left its bytes in the block.
    std::memset(preferred_, 0, size);
    return preferred_;
  }

  std::uint8_t* reserveAnywhere(std::size_t size) override {
    if (!anywhereAvailable || size > maxSize) {
      return nullptr;
    }
    ++reservations;
    auto block = std::make_unique<std::uint8_t[]>(size);  // zero-filled
    // Taken before the move below, which leaves block null.
    std::uint8_t* at = block.get();
    reserved.push_back(at);
    blocks_[at] = std::move(block);
    return at;
  }

  bool release(std::uint8_t* image) override {
    ++releases;
    if (image != nullptr && image == preferred_ && preferredInUse_) {
      preferredInUse_ = false;
      return true;
    }
    // Erasing frees the block; an unknown or already released address erases nothing and gives
    // false.
    return blocks_.erase(image) == 1;
  }

  // False once everything reserved has been released, which lets a test check for leaks.
  bool holdsMemory() const { return preferredInUse_ || !blocks_.empty(); }

  std::uintptr_t loadLibrary(const std::string& name) override {
    loadedLibraries.push_back(name);
    const auto found = libraries.find(name);
    return found == libraries.end() ? 0 : found->second;
  }

  std::uintptr_t procedureByName(std::uintptr_t library, const std::string& name) override {
    lookedUpNames.push_back(name);
    const auto found = procedures.find({library, name});
    return found == procedures.end() ? 0 : found->second;
  }

  std::uintptr_t procedureByOrdinal(std::uintptr_t library, std::uint16_t ordinal) override {
    lookedUpNames.push_back("#" + std::to_string(ordinal));
    const auto found = ordinals.find({library, ordinal});
    return found == ordinals.end() ? 0 : found->second;
  }

  bool callEntryPoint(std::uintptr_t entry, std::uint32_t reason) override {
    entryCalls.push_back({entry, reason});
    // Only the attach call, reason 1, can be made to fail.
    return reason == 1 ? attachAnswer : true;
  }

 private:
  std::uint8_t* preferred_ = nullptr;
  std::size_t preferredCapacity_;
  bool preferredInUse_ = false;
  std::map<std::uint8_t*, std::unique_ptr<std::uint8_t[]>> blocks_;
};

}  // namespace varnock::testing
