#pragma once
// The operating-system services the in-memory module loader needs. The loader's image handling
// is portable; the system implementation lives in platform/module, tests supply their own.
#include <cstddef>
#include <cstdint>
#include <string>

namespace varnock {

class ModulePlatform {
 public:
  virtual ~ModulePlatform() = default;

  // Whether this process can run code of the given image form (PE32+ when wide, else PE32).
  virtual bool runsImageForm(bool wide) const = 0;
  // Reserves and commits `size` zero-filled, readable, writable and executable bytes exactly at
  // `address`; nullptr when that address is not available.
  virtual std::uint8_t* reserveAt(std::uint64_t address, std::size_t size) = 0;
  // The same at any address the system chooses.
  virtual std::uint8_t* reserveAnywhere(std::size_t size) = 0;
  // Gives back memory from reserveAt or reserveAnywhere; false when the system refuses.
  virtual bool release(std::uint8_t* image) = 0;
  // Loads a library by its (GBK) file name; 0 when it cannot be loaded. Never unloaded.
  virtual std::uintptr_t loadLibrary(const std::string& name) = 0;
  virtual std::uintptr_t procedureByName(std::uintptr_t library, const std::string& name) = 0;
  virtual std::uintptr_t procedureByOrdinal(std::uintptr_t library, std::uint16_t ordinal) = 0;
  // Calls a DLL entry point with instance 0, `reason` and reserved 0; true on a nonzero answer.
  virtual bool callEntryPoint(std::uintptr_t entry, std::uint32_t reason) = 0;
};

}  // namespace varnock
