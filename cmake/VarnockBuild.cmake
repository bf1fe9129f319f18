# Compiler settings shared by every target of the project.

# Structs of parameters are filled with designated initialisers that name only what differs from
# the defaults; GCC's missing-initialiser warning would flag every one of them.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
# The test command builds with warnings as errors; a build by hand keeps going.
option(VARNOCK_WERROR "Treat compiler warnings as errors" OFF)
if(VARNOCK_WERROR)
  add_compile_options(-Werror)
endif()
include_directories(${PROJECT_SOURCE_DIR})

if(WIN32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  add_link_options(-static -static-libgcc -static-libstdc++)
  # One section per function and object, so that the shipped program's link (app/CMakeLists.txt,
  # --gc-sections) keeps only what is reached.
  add_compile_options(-ffunction-sections -fdata-sections)
elseif(VARNOCK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
elseif(VARNOCK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# varnock_portable_library(name SOURCES ... LIBS ...): a library with no Win32 in it,
# built and tested in both trees.
function(varnock_portable_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()

# Sources are UTF-8; narrow literals become GBK, the program's text encoding. Called after
# GoogleTest is added: libstdc++'s C++20 <chrono> holds a literal with no GBK form.
# clang (the fuzz tree) knows no execution character set but UTF-8: there, literals stay UTF-8,
# which the fuzz targets (memory safety and round-trip properties) do not depend on.
macro(varnock_use_gbk_literals)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-finput-charset=UTF-8)
  else()
    add_compile_options(-finput-charset=UTF-8 -fexec-charset=GBK)
  endif()
endmacro()

# varnock_size_tuned(target ...): code that runs once per window, click or set-up (forms, the
# framework, windows, tools) is compiled for size in the Windows trees' release builds; the code
# where time goes (regex, text, downloads, requests) keeps -O3.
function(varnock_size_tuned)
  if(WIN32)
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Os>)
    endforeach()
  endif()
endfunction()
