# Runs a test program once what it needs has been built by another build (the web page's site,
# robot.exe): when one of the files it needs is missing, says which and how to build it, and
# CTest counts the test as skipped (its SKIP_REGULAR_EXPRESSION is "not run: ").
# Usage: cmake "-DNEEDS=FILE;FILE..." "-DHOW=make TARGET" -P when_built.cmake -- COMMAND [ARG...]
set(command)
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
  if(after_separator)
    list(APPEND command "${CMAKE_ARGV${index}}")
  elseif(CMAKE_ARGV${index} STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "when_built.cmake: no command after --")
endif()

foreach(needed IN LISTS NEEDS)
  if(NOT EXISTS "${needed}")
    message(STATUS "not run: ${needed} is not built (${HOW} builds it)")
    return()
  endif()
endforeach()

execute_process(COMMAND ${command} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${command} failed: ${status}")
endif()
