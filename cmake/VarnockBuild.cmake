# Compiler settings shared by every target of the project.

add_compile_options(-Wall -Wextra)
include_directories(${PROJECT_SOURCE_DIR})

if(WIN32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  add_link_options(-static -static-libgcc -static-libstdc++)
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
