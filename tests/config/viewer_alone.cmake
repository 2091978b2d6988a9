# Configures and builds the project in a fresh folder as on a machine that has only the viewer's
# packages: GoogleTest, X11, Google Benchmark, assimp, meshoptimizer and stb are all
# hidden from CMake. The viewer must build, and each optional part it skips must be named once,
# with the Debian packages that would bring it. Then configures it as a part of another project, with
# everything installed: its tests and benchmarks are then left out.
# Usage: cmake -DSOURCE=DIR -DWORK=DIR -DGENERATOR=NAME -P viewer_alone.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR}
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_assimp=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_meshoptimizer=ON
    -DSTB_INCLUDE_DIR=STB_INCLUDE_DIR-NOTFOUND
    -DSTB_LIBRARY=STB_LIBRARY-NOTFOUND
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configure failed (${status}):\n${out}\n${err}")
endif()

# Each skipped part, named once with its packages.
foreach(expected
    "the tests are not built: .*libgtest-dev libx11-dev libxtst-dev"
    "the benchmarks are not built: .*libbenchmark-dev"
    "robot-import is not built: .*libassimp-dev libmeshoptimizer-dev libstb-dev")
  string(REGEX MATCHALL "${expected}" found "${out}${err}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one message matching '${expected}', found ${count}:\n${out}\n${err}")
  endif()
endforeach()
if(err MATCHES "CMake Warning|CMake Error")
  message(FATAL_ERROR "configure warned:\n${err}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target robot
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/robot)
  message(FATAL_ERROR "robot did not build (${status}):\n${out}\n${err}")
endif()

# Inside another project the tests and benchmarks are off unless asked for.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/parent/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(parent LANGUAGES CXX)
add_subdirectory(${SOURCE} robot)
")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/parent -B ${WORK}/build -G ${GENERATOR}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configure as a subproject failed (${status}):\n${out}\n${err}")
endif()
if(EXISTS ${WORK}/build/robot/tests OR EXISTS ${WORK}/build/robot/bench)
  message(FATAL_ERROR "a subproject built the tests or benchmarks:\n${out}")
endif()
if(NOT EXISTS ${WORK}/build/robot/fuzz)
  message(FATAL_ERROR "the subproject was not configured:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
