# robot-import's sources: the one list of them, for its desktop build (CMakeLists.txt here) and
# its browser build (web/import/CMakeLists.txt). ROBOT_IMPORT_MAIN is the entry point alone;
# ROBOT_IMPORT_PIECES, the checker's piece-by-piece reading of a model file, needs only the
# viewer's reader (the unit tests link it without the importer's libraries); ROBOT_IMPORT_SOURCES
# is everything else.
set(ROBOT_IMPORT_MAIN ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
set(ROBOT_IMPORT_PIECES ${CMAKE_CURRENT_LIST_DIR}/model_pieces.cpp)
set(ROBOT_IMPORT_SOURCES)
foreach(file
    # The command line, and what the commands share.
    output.cpp progress.cpp
    # model in a child process of its own, with a time limit.
    guard.cpp
    # model: reading (a text FBX file rewritten as binary), gathering triangles, normals,
    # numbering records, simplifying, writing.
    model_read.cpp fbx_text.cpp model/fbx/binary_writer.cpp model_import.cpp
    model_triangles.cpp
    model_normals.cpp model_records.cpp model_mesh.cpp model_simplify.cpp model_dialect.cpp decimal.cpp
    # texture.
    texture_import.cpp
    # check: the report, its kinds and words, the files, and the checks of each file.
    check.cpp check_kinds.cpp check_report.cpp check_wording.cpp check_files.cpp
    check_text.cpp image_check.cpp model_check.cpp model_line_check.cpp model_store_check.cpp)
  list(APPEND ROBOT_IMPORT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${file})
endforeach()
