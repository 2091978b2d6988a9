// robot-import model's writing: the model as the text of the viewer's dialect of OBJ.
#pragma once

#include <string>

#include "model/decimal.h"
#include "model/mesh.h"

// The model file: a comment, the three lists, the faces, and the end marker.
std::string dialectText(const Mesh &mesh, const DecimalKeys &keys, double scale);
