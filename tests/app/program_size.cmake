# Strips a copy of the program and fails when it is larger than the limit.
#   cmake -DSTRIP=... -DPROGRAM=... -DCOPY=... -DLIMIT=bytes -P program_size.cmake
execute_process(COMMAND ${STRIP} -o ${COPY} ${PROGRAM} RESULT_VARIABLE stripped)
if(NOT stripped EQUAL 0)
  message(FATAL_ERROR "${STRIP} could not strip ${PROGRAM}")
endif()
file(SIZE ${COPY} size)
message(STATUS "stripped ${PROGRAM}: ${size} bytes (limit ${LIMIT})")
if(size GREATER LIMIT)
  message(FATAL_ERROR "the stripped program is ${size} bytes, more than ${LIMIT}")
endif()
