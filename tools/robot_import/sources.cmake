# robot-import's sources: the one list of them, for its desktop build (CMakeLists.txt here) and
# its browser build (web/import/CMakeLists.txt). ROBOT_IMPORT_MAIN is the entry point alone;
# ROBOT_IMPORT_PIECES, the checker's piece-by-piece reading of a model file, needs only the
# viewer's reader (the unit tests link it without the importer's libraries); ROBOT_IMPORT_SOURCES
# is everything else.
set(ROBOT_IMPORT_MAIN ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
set(ROBOT_IMPORT_PIECES ${CMAKE_CURRENT_LIST_DIR}/check/pieces.cpp)
set(ROBOT_IMPORT_SOURCES)
foreach(file
    # The command line, and what the commands share.
    messages.cpp output_file.cpp out_of_memory.cpp progress.cpp
    # model in a child process of its own, with a time limit.
    guard.cpp
    # model: reading (a text FBX file rewritten as binary), gathering triangles, normals,
    # numbering records, simplifying, writing.
    model/read.cpp model/fbx/rewrite.cpp model/fbx/text.cpp model/fbx/tokens.cpp
    model/fbx/binary_writer.cpp model/import.cpp
    model/triangles.cpp
    model/normals.cpp model/records.cpp model/mesh.cpp model/simplify.cpp model/dialect.cpp
    model/decimal.cpp
    # texture.
    texture/import.cpp
    # check: the report, its kinds and words, the files, and the checks of each file.
    check/check.cpp check/kinds.cpp check/report.cpp check/wording.cpp check/files.cpp
    check/text.cpp check/image.cpp check/model.cpp check/line_check.cpp check/store_check.cpp)
  list(APPEND ROBOT_IMPORT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${file})
endforeach()
