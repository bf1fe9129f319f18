# Sourced: where the 32-bit wine of scripts/run32 lives, and how to call it.
RUN32_CACHE="${VARNOCK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/varnock}"
RUN32_DIR="$RUN32_CACHE/run32-$(dpkg-query -W -f='${Version}' wine64 2>/dev/null | tr -c 'A-Za-z0-9.\n' _)-$(
  sha1sum <"$(dirname "${BASH_SOURCE[0]}")/noreplace32.c" | cut -c1-8)"
RUN32_SYSROOT="$RUN32_DIR/sysroot"
RUN32_TEMPLATE_DIR="$RUN32_CACHE/wine-template-run32-v1"

# True when this kernel executes 32-bit x86 code: a static i386 program that only exits is run.
run32_kernel_runs_32bit() {
  local probe="$RUN32_CACHE/exit32"
  if [ ! -x "$probe" ]; then
    mkdir -p "$RUN32_CACHE"
    printf '%s\n' 'void _start(void) { __asm__ volatile("movl $1, %eax; xorl %ebx, %ebx; int $0x80"); }' |
      gcc -m32 -static -nostdlib -ffreestanding -fno-pic -x c -o "$probe" - || return 1
  fi
  "$probe" 2>/dev/null
}

# The 64-bit loader that starts 32-bit programs through wine32: the system one where wine32 is
# installed, else the copy beside the emulated 32-bit loader.
run32_wine64() {
  if [ "$(cat "$RUN32_CACHE/mode" 2>/dev/null)" = emulated ]; then
    echo "$RUN32_SYSROOT/usr/lib/wine/wine64"
  else
    echo /usr/lib/wine/wine64
  fi
}
