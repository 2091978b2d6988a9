# robot-import's sources: the one list of them, for its desktop build (CMakeLists.txt here) and
# its browser build (web/import/CMakeLists.txt). ROBOT_IMPORT_MAIN is the entry point alone;
# ROBOT_IMPORT_PIECES, the checker's piece-by-piece reading of a model file, needs only the
# viewer's reader (the unit tests link it without the importer's libraries); ROBOT_IMPORT_SOURCES
# is everything else.
set(ROBOT_IMPORT_MAIN ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
set(ROBOT_IMPORT_PIECES ${CMAKE_CURRENT_LIST_DIR}/model_pieces.cpp)
set(ROBOT_IMPORT_SOURCES)
foreach(file output.cpp model_import.cpp decimal.cpp progress.cpp texture_import.cpp
             check.cpp check_files.cpp check_report.cpp check_wording.cpp image_check.cpp
             model_check.cpp)
  list(APPEND ROBOT_IMPORT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${file})
endforeach()
