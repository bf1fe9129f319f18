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
    # Below 32768, where Linux takes the local ports of outgoing connections: a client's own
    # port must never be one a test server is about to listen on.
    math(EXPR base "20000 + (${draw} % 399) * ${VARNOCK_PORT_BLOCK_SIZE}")
    _varnock_port_block_is_free(${base})
    if(_varnock_block_free EQUAL 0)
      break()
    endif()
  endforeach()
  set(VARNOCK_PORT_BASE ${base} CACHE STRING "First port of this tree's block of loopback ports")
endif()
set_property(GLOBAL PROPERTY VARNOCK_PORTS_HANDED "")
file(WRITE ${CMAKE_BINARY_DIR}/ports.env "# Loopback ports of this build tree's servers\n")

function(varnock_port var doc)
  if(NOT DEFINED CACHE{${var}})
    # The lowest port of the block that no port of this tree holds yet. Ports already cached
    # keep their values, so a port added later in the configure order never takes one of theirs.
    get_cmake_property(cached CACHE_VARIABLES)
    set(held "")
    foreach(name IN LISTS cached)
      if(name MATCHES "^VARNOCK_.*_PORT" AND NOT name STREQUAL "VARNOCK_PORT_BASE")
        list(APPEND held "$CACHE{${name}}")
      endif()
    endforeach()
    get_property(handed GLOBAL PROPERTY VARNOCK_PORTS_HANDED)
    list(APPEND held ${handed})
    set(port "")
    foreach(index RANGE 0 ${VARNOCK_PORT_BLOCK_SIZE})
      if(index EQUAL VARNOCK_PORT_BLOCK_SIZE)
        message(FATAL_ERROR "more than ${VARNOCK_PORT_BLOCK_SIZE} ports asked for; enlarge the block")
      endif()
      math(EXPR candidate "${VARNOCK_PORT_BASE} + ${index}")
      if(NOT candidate IN_LIST held)
        set(port ${candidate})
        break()
      endif()
    endforeach()
    set(${var} ${port} CACHE STRING "${doc}")
  endif()
  set_property(GLOBAL APPEND PROPERTY VARNOCK_PORTS_HANDED "$CACHE{${var}}")
  file(APPEND ${CMAKE_BINARY_DIR}/ports.env "${var}=$CACHE{${var}}\n")
  set(${var} "$CACHE{${var}}" PARENT_SCOPE)
endfunction()
