# Loopback ports of a build tree's servers (the service, the atlas site, test fixtures).
# Each tree takes a block of free ports when it is first configured, so trees of several
# checkouts, and a running scripts/run.sh, never meet on a port. The ports are cached;
# ${CMAKE_BINARY_DIR}/ports.env lists them for the scripts.
#
#   varnock_port(VARNOCK_SERVICE_PORT "Port of the local development service")

set(VARNOCK_PORT_BLOCK_SIZE 32)

function(_varnock_port_block_is_free base)
  math(EXPR last "${base} + ${VARNOCK_PORT_BLOCK_SIZE} - 1")
  execute_process(
    COMMAND bash -c "for p in $(seq ${base} ${last}); do (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null && exit 1; done; exit 0"
    RESULT_VARIABLE busy)
  set(_varnock_block_free "${busy}" PARENT_SCOPE)
endfunction()

if(NOT DEFINED CACHE{VARNOCK_PORT_BASE})
  foreach(attempt RANGE 20)
    string(RANDOM LENGTH 4 ALPHABET 0123456789 draw)
    math(EXPR base "20000 + (${draw} % 1250) * ${VARNOCK_PORT_BLOCK_SIZE}")
    _varnock_port_block_is_free(${base})
    if(_varnock_block_free EQUAL 0)
      break()
    endif()
  endforeach()
  set(VARNOCK_PORT_BASE ${base} CACHE STRING "First port of this tree's block of loopback ports")
endif()
set_property(GLOBAL PROPERTY VARNOCK_PORTS_TAKEN 0)
file(WRITE ${CMAKE_BINARY_DIR}/ports.env "# Loopback ports of this build tree's servers\n")

function(varnock_port var doc)
  get_property(taken GLOBAL PROPERTY VARNOCK_PORTS_TAKEN)
  if(taken GREATER_EQUAL VARNOCK_PORT_BLOCK_SIZE)
    message(FATAL_ERROR "more than ${VARNOCK_PORT_BLOCK_SIZE} ports asked for; enlarge the block")
  endif()
  math(EXPR port "${VARNOCK_PORT_BASE} + ${taken}")
  math(EXPR taken "${taken} + 1")
  set_property(GLOBAL PROPERTY VARNOCK_PORTS_TAKEN ${taken})
  set(${var} ${port} CACHE STRING "${doc}")
  file(APPEND ${CMAKE_BINARY_DIR}/ports.env "${var}=${${var}}\n")
endfunction()
