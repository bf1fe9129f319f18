/* Preloaded into the emulated 32-bit wine loader (qemu-i386 user mode).
 *
 * qemu 7.2 treats MAP_FIXED_NOREPLACE as a mere hint: when the range is taken it maps somewhere
 * else instead of failing with EEXIST. Wine reserves the Windows address space with that flag and
 * relies on the failure; without it the reservation loops for hours or ends with "failed to map
 * the shared user data". Here the flag gets its kernel meaning back: map, and if the block is not
 * where it was asked for, unmap it and fail with EEXIST.
 *
 * Built with gcc -m32 -nostdlib (no 32-bit headers or libraries on the host); the few libc
 * functions it calls are bound by the emulated ld.so at run time. */

typedef unsigned int size_t;

enum { kMapFixed = 0x10, kMapFixedNoReplace = 0x100000 };
enum { kEinval = 22, kEexist = 17 };
enum { kSysMunmap = 91, kSysMmap2 = 192 };
#define MAP_FAILED ((void*)-1)

extern long syscall(long number, ...);
extern int* __errno_location(void);
extern int unsetenv(const char* name);

static void* mapPages(void* address, size_t length, int protection, int flags, int fd,
                      unsigned long long offset) {
  if (offset & 0xfff) {
    *__errno_location() = kEinval;
    return MAP_FAILED;
  }
  return (void*)syscall(kSysMmap2, address, length, protection, flags, fd,
                        (unsigned long)(offset >> 12));
}

static void* mapNoReplace(void* address, size_t length, int protection, int flags, int fd,
                          unsigned long long offset) {
  if (!(flags & kMapFixedNoReplace) || (flags & kMapFixed))
    return mapPages(address, length, protection, flags, fd, offset);
  void* got = mapPages(address, length, protection, flags & ~kMapFixedNoReplace, fd, offset);
  if (got == MAP_FAILED || got == address) return got;
  syscall(kSysMunmap, got, length);
  *__errno_location() = kEexist;
  return MAP_FAILED;
}

__attribute__((visibility("default"))) void* mmap(void* address, size_t length, int protection,
                                                  int flags, int fd, long offset) {
  return mapNoReplace(address, length, protection, flags, fd,
                      (unsigned long long)(unsigned long)offset);
}

__attribute__((visibility("default"))) void* mmap64(void* address, size_t length, int protection,
                                                    int flags, int fd, long long offset) {
  return mapNoReplace(address, length, protection, flags, fd, (unsigned long long)offset);
}

/* Processes this loader starts must not inherit the preload: wine64 and wineserver run natively,
 * and 32-bit children come back through the wine-preloader script, which sets it again. */
__attribute__((constructor)) static void dropPreload(void) { unsetenv("LD_PRELOAD"); }
