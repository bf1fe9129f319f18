#!/usr/bin/env bash
# Runs every test: the native tree (portable libraries under ASan/UBSan, the service),
# a short run of each fuzz target, the 32-bit Windows build and its tests under 32-bit wine (all
# of them where the kernel runs 32-bit code, else the single-threaded ones under emulation; set
# VARNOCK_RUN32_EMULATED=1 to choose the emulated form anywhere), then the tests of the 64-bit
# Windows build under wine64. Both on virtual displays.
# Installs what it needs first. Exits non-zero when anything fails.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh" || exit 1

jobs=$(nproc)
# Warnings are errors in every tree built here, but the fuzz tree's: its clang is another
# compiler than the one the code is kept clean with.
failed=()
step() { echo; echo "== $*"; }

step "sources: layers, format, CMake guards"
"$root/scripts/check-sources.sh" || failed+=("source checks")

step "native: build"
if cmake --preset native -DVARNOCK_WERROR=ON >/dev/null && cmake --build --preset native -j "$jobs"; then
  step "native: tests"
  ctest --preset native -j "$jobs" || failed+=("native tests")
else
  failed+=("native build")
fi

step "fuzz: build"
if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$jobs"; then
  for fuzzer in build/fuzz/fuzzers/*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    step "fuzz: $name (${VARNOCK_FUZZ_SECONDS:-20} s)"
    mkdir -p "build/fuzz/corpus/$name"
    # The corpus grows from run to run; seeds and fixed crashes are read, never written.
    extra=()
    [ -d "build/fuzz/seeds/$name" ] && extra+=("build/fuzz/seeds/$name")
    [ -d "tests/fuzz-regressions/$name" ] && extra+=("tests/fuzz-regressions/$name")
    "$fuzzer" -max_total_time="${VARNOCK_FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -timeout=10 \
      "build/fuzz/corpus/$name" "${extra[@]}" >"build/fuzz/$name.log" 2>&1 \
      || { tail -n 40 "build/fuzz/$name.log"; failed+=("fuzz $name"); }
  done
else
  failed+=("fuzz build")
fi

step "win32: build (the shipped 32-bit program, its tests and its installer)"
if cmake --preset win32 -DVARNOCK_WERROR=ON -DVARNOCK_NATIVE_BUILD_DIR="$root/build/native" >/dev/null \
   && cmake --build --preset win32 -j "$jobs"; then
  . "$root/scripts/run32/paths.sh"
  win32_args=()
  if [ "$RUN32_MODE" = native ]; then
    win32_what="the whole suite under wine32, run natively"
  else
    # Emulated wine32 runs one thread per process faithfully but not two (a second thread may
    # run on another's thread-local storage), so only the single-threaded tests run here; tests
    # with threads, sockets or a second program stay with the 64-bit run below. Wall-clock
    # bounds on the regex engine's work would measure the emulator.
    win32_what="the single-threaded tests under emulated wine32"
    win32_tests='^(text_test|tools_logic_test|regex_engine_test|regex_matcher_test'
    win32_tests+='|web_fetch_text_test|web_fetch_request_test|request_texts_test|request_engine_test'
    win32_tests+='|request_charset_test|app_dock_and_auto_hide_test'
    win32_tests+='|unique_handle_test|module_system_test|skin_format_test|skin_apply_test'
    win32_tests+='|platform_base_test|skin_library_test|shadow_geometry_test|window_shadow_test'
    win32_tests+='|app_program_size_test)$'
    win32_args=(-R "$win32_tests")
  fi
  step "win32: $win32_what ($(run32_mode_reason))"
  (
    . "$root/scripts/run32/session.sh"
    trap run32_session_stop EXIT
    run_dir="$root/build/runs/test32-$(date +%Y%m%d-%H%M%S)"
    run32_session_start "$run_dir"
    echo "win32: run folder $run_dir"
    [ "$RUN32_MODE" = native ] ||
      export GTEST_FILTER='-RegexEngine.HostilePatternsAndSubjectsEndWithinTheBound'
    # A test that hangs ends at its time limit and counts as failed; whatever it started ends
    # with it (scripts/run-and-reap.sh).
    ctest --preset win32 -j "$jobs" "${win32_args[@]}"
  ) || failed+=("win32 tests")
else
  failed+=("win32 build")
fi

# Every Windows test also runs on the 64-bit build of the same sources under wine64, on every
# machine: where the kernel runs no 32-bit code it is the only run of the tests with threads,
# sockets or a second program, and everywhere it is the tree whose control names are checked.
step "win64: build"
if cmake --preset win64 -DVARNOCK_WERROR=ON -DVARNOCK_NATIVE_BUILD_DIR="$root/build/native" >/dev/null \
   && cmake --build --preset win64 -j "$jobs"; then
  # Where the win32 tree's whole suite ran, its installer tests cover the installer that ships
  # (the 32-bit one); the 64-bit test installer is left to machines whose kernel runs no 32-bit
  # code, where it is the only installer tested. (Read before the session moves HOME, under which
  # the runner's cache lies.)
  win64_args=()
  . "$root/scripts/run32/paths.sh"
  [ "$RUN32_MODE" = native ] && win64_args=(-E '^e2e_installer_test$')
  . "$root/scripts/wine-session.sh"
  run_dir="$root/build/runs/test-$(date +%Y%m%d-%H%M%S)"
  mkdir -p "$run_dir"
  trap wine_session_stop EXIT
  wine_session_start "$run_dir"
  step "win64: tests under wine (run folder $run_dir)${win64_args:+, the installer tests left to the win32 run}"
  ctest --preset win64 -j "$jobs" "${win64_args[@]}" || failed+=("win64 tests")
  wine_session_stop
  trap - EXIT
else
  failed+=("win64 build")
fi

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed."
