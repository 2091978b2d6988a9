# CMake toolchain file: cross-builds for Windows x86-64 with Debian's MinGW-w64 (its "posix"
# threads variant, package g++-mingw-w64-x86-64-posix). `make windows` uses it:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=windows/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ROBOT_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ROBOT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ROBOT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ROBOT_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the MinGW sysroot only (and from packages named by
# their <Package>_DIR, such as the freeglut that `make windows` builds); programs that run
# during the build come from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ROBOT_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
