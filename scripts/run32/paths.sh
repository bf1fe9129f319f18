# Sourced: where the 32-bit wine of scripts/run32 lives, which of its two forms runs here, and
# how to call it.
RUN32_CACHE="${VARNOCK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/varnock}"
RUN32_DIR="$RUN32_CACHE/run32-$(dpkg-query -W -f='${Version}' wine64 2>/dev/null | tr -c 'A-Za-z0-9.\n' _)-$(
  sha1sum <"$(dirname "${BASH_SOURCE[0]}")/noreplace32.c" | cut -c1-8)"
RUN32_SYSROOT="$RUN32_DIR/sysroot"

# True when this kernel executes 32-bit x86 code: a static i386 program that only exits is run.
run32_kernel_runs_32bit() {
  local probe="$RUN32_CACHE/exit32"
  if [ ! -x "$probe" ]; then
    mkdir -p "$RUN32_CACHE"
    printf '%s\n' 'void _start(void) { __asm__ volatile("movl $1, %eax; xorl %ebx, %ebx; int $0x80"); }' |
      gcc -m32 -static -nostdlib -ffreestanding -fno-pic -x c -o "$probe.$$" - &&
      mv "$probe.$$" "$probe" || return 1
  fi
  "$probe" 2>/dev/null
}

# "native" where the kernel runs 32-bit code (Debian's wine32, installed system-wide), else
# "emulated" (the 32-bit loader under qemu-i386). VARNOCK_RUN32_EMULATED=1 chooses the emulated
# form anywhere. Decided on every call, never stored: runs of both forms may share the cache.
run32_mode() {
  if [ -n "${VARNOCK_RUN32_EMULATED:-}" ] && [ "$VARNOCK_RUN32_EMULATED" != 0 ]; then
    echo emulated
  elif run32_kernel_runs_32bit; then
    echo native
  else
    echo emulated
  fi
}

# Why run32_mode chose what it chose, for the test log.
run32_mode_reason() {
  if [ -n "${VARNOCK_RUN32_EMULATED:-}" ] && [ "$VARNOCK_RUN32_EMULATED" != 0 ]; then
    echo "VARNOCK_RUN32_EMULATED=$VARNOCK_RUN32_EMULATED asks for the emulated runner"
  elif run32_kernel_runs_32bit; then
    echo "this kernel runs 32-bit code"
  else
    echo "this kernel runs no 32-bit code"
  fi
}

RUN32_MODE=$(run32_mode)
# Each form makes its own template prefix: the emulated one fills syswow64 through emulation.
RUN32_TEMPLATE_DIR="$RUN32_CACHE/wine-template-run32-$RUN32_MODE-v1"

# The 64-bit loader that starts 32-bit programs through wine32: the system one for the native
# form, else the copy beside the emulated 32-bit loader.
run32_wine64() {
  if [ "$RUN32_MODE" = emulated ]; then
    echo "$RUN32_SYSROOT/usr/lib/wine/wine64"
  else
    echo /usr/lib/wine/wine64
  fi
}
