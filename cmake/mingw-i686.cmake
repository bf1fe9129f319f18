# Cross build for 32-bit Windows with mingw-w64. The posix thread model is needed:
# the win32 model has no std::mutex, which GoogleTest uses.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
# SSE2 arithmetic, as in the 64-bit tree: x87 code keeps intermediates in 80-bit registers, so a
# value rounded to 2.35 but still held in a register compares unequal to the double 2.35. Every
# Windows machine the program targets has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Test programs run under wine32: directly where the kernel executes 32-bit code, else through
# the emulated loader of scripts/run32. The test script prepares the prefix and display.
# run-and-reap.sh ends whatever a test started once the test ends or is killed at its limit.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/run-and-reap.sh
    ${CMAKE_CURRENT_LIST_DIR}/../scripts/run32/wine32)
