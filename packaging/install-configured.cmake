# Run by `cmake --install` (and by CPack) before the man pages and the desktop entry are copied:
# writes them from their templates with the prefix of this installation, the real one, which
# DESTDIR does not change. Compresses the man pages as Debian installs them.
#
# Set by the caller: ROBOT_DATA_SUBDIR (share/robot), ROBOT_VERSION, ROBOT_TEMPLATES (this
# directory), ROBOT_CONFIGURED (where to write) and ROBOT_GZIP.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
# The directory of the shipped head.obj and wall7.bmp, as the installed files name it.
set(ROBOT_DATA_DIR "${prefix}/${ROBOT_DATA_SUBDIR}")

file(MAKE_DIRECTORY "${ROBOT_CONFIGURED}")
configure_file("${ROBOT_TEMPLATES}/robot.desktop.in" "${ROBOT_CONFIGURED}/robot.desktop" @ONLY)
foreach(page robot.6 robot-import.1)
  configure_file("${ROBOT_TEMPLATES}/${page}.in" "${ROBOT_CONFIGURED}/${page}" @ONLY)
  execute_process(COMMAND "${ROBOT_GZIP}" -9nf "${ROBOT_CONFIGURED}/${page}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${ROBOT_CONFIGURED}/${page}")
  endif()
endforeach()
