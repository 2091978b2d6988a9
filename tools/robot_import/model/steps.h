// The work that robot-import model asks of its libraries, and how: the Open Asset Import
// Library's import steps and their settings, and meshoptimizer's error bound. Shared by the
// importer and by the benchmark's program that runs the libraries alone on the same file.
#pragma once

#include <assimp/Importer.hpp> // Assimp::Importer
#include <assimp/config.h>     // AI_CONFIG_PP_*
#include <assimp/postprocess.h>
#include <assimp/scene.h>

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The import steps: one list of triangles in the scene's own frame, and no points, lines or
// degenerate triangles. (Normals where the file has none are made by the importer itself,
// after the model is turned and scaled: see makeMissingNormals.) The library's step that joins
// identical vertices is left out: the importer numbers its records by how they print anyway,
// and that step was the peak of the whole import (a copy of every vertex with room for all its
// attributes, in a hash table; its bytes a triangle: docs/performance.md, "The join is gone").
constexpr unsigned modelImportSteps = aiProcess_Triangulate | aiProcess_PreTransformVertices |
                                      aiProcess_SortByPType | aiProcess_FindDegenerates |
                                      aiProcess_FindInvalidData | aiProcess_ValidateDataStructure;

// robot-import runs them in two parts, and brings the model to a working size between them
// (toWorkingSize, model/triangles.h): first the file's reading, checked, and its meshes placed
// in the scene's frame; then the rest, from the triangulation on, on the model at that size.
constexpr unsigned modelPlacingSteps =
    aiProcess_ValidateDataStructure | aiProcess_PreTransformVertices;
constexpr unsigned modelShapingSteps = modelImportSteps & ~modelPlacingSteps;

// Normals made for a file that has none: smooth across edges where the faces meet at less
// than this angle, in degrees, and sharp at the others (a box keeps its edges, a ball is
// round).
constexpr float creaseAngle = 80.0f;

// Simplification: the error allowed, relative to the model's size (1: whatever it takes to
// reach the target).
constexpr float simplifyError = 1.0f;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The settings of the import steps: points and lines are dropped, and so are triangles with
// two corners in one place; smooth normals, where asked for, keep edges sharper than
// `creaseAngle`. Not by their area: the library's test of it drops every triangle under
// 0.000001 square units as the file gives them, all of a model made in metres or of many
// millions of triangles; robot-import drops instead the triangles without area as it writes
// them (records.h).
inline void setModelImportProperties(Assimp::Importer &importer) {
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    importer.SetPropertyBool(AI_CONFIG_PP_FD_REMOVE, true);
    importer.SetPropertyBool(AI_CONFIG_PP_FD_CHECKAREA, false);
    importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, creaseAngle);
}
