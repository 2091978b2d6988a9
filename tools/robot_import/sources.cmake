# robot-import's sources: the one list of them, for its desktop build (tools/CMakeLists.txt) and
# its browser build (web/import/CMakeLists.txt).
set(ROBOT_IMPORT_SOURCES)
foreach(file
    # The command line, and what the commands share.
    main.cpp output.cpp progress.cpp
    # model: gathering triangles, normals, numbering records, simplifying, writing.
    model_import.cpp model_triangles.cpp model_normals.cpp model_records.cpp model_mesh.cpp
    model_simplify.cpp model_dialect.cpp decimal.cpp
    # texture.
    texture_import.cpp
    # check: the report, its kinds and words, the files, and the checks of each file.
    check.cpp check_kinds.cpp check_report.cpp check_wording.cpp check_files.cpp
    check_text.cpp image_check.cpp model_check.cpp model_line_check.cpp model_store_check.cpp
    model_pieces.cpp)
  list(APPEND ROBOT_IMPORT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${file})
endforeach()
