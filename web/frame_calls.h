// The frames' side of the browser's OpenGL layer (frames.cpp): while the program's display
// function runs, the layer's calls are kept as the frame's calls instead of being carried out,
// and the frame reaches WebGL only when its calls differ from those of the frame on screen.
#pragma once

#include <GL/gl.h>

#include <cstdint>

// The calls that a frame keeps, with their values.
enum class FrameOp : std::uint32_t {
    clear,
    clearColor,
    clearDepth,
    depthFunc,
    shadeModel,
    polygonMode,
    pixelStore,
    viewport,
    matrixMode,
    loadIdentity,
    perspective,
    translate,
    rotate,
    scale,
    pushMatrix,
    popMatrix,
    enable,
    disable,
    begin,
    end,
    normal,
    texCoord,
    vertex,
    color,
    callList,
    bindTexture,
    texParameter,
    texEnv,
    light,
    material,
    flush,
    swapBuffers,
};

// Whether the call was kept for the frame being drawn, to be carried out with it: false when
// the caller must carry it out now (outside the display function, or while a kept frame is
// being carried out). Enumerations go in a, b and c, numbers in x, y, z and w.
bool keptForFrame(FrameOp op, GLenum a = 0, GLenum b = 0, GLenum c = 0, GLdouble x = 0,
                  GLdouble y = 0, GLdouble z = 0, GLdouble w = 0);

// For the calls that cannot be kept (they hand over memory, or make objects): the caller
// carries them out now, and the frame in which they came is drawn as it goes.
void carriedOutNow();
