# robot-import's sources: the one list of them, for its desktop build (tools/CMakeLists.txt) and
# its browser build (web/import/CMakeLists.txt).
set(ROBOT_IMPORT_SOURCES)
foreach(file main.cpp output.cpp model_import.cpp decimal.cpp progress.cpp texture_import.cpp
             check.cpp check_files.cpp check_report.cpp check_wording.cpp image_check.cpp
             model_check.cpp model_pieces.cpp
             guard.cpp)
  list(APPEND ROBOT_IMPORT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${file})
endforeach()
