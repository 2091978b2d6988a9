// The browser's OpenGL layer: what the program's OpenGL 1.1 calls need that emscripten's
// emulation of them on WebGL 1 lacks or does differently. The browser build includes this
// header ahead of every source file of the program (-include), so that the calls below go to the
// layer, which hands on to the emulation whatever it does right. The desktop build never sees it.
#pragma once

#include <GL/gl.h>

// Display lists: the emulation has none. A list records what the program's model list holds:
// capabilities switched on or off, and primitives of normals, texture coordinates and vertices.
void webNewList(GLuint list, GLenum mode);
void webEndList();
void webCallList(GLuint list);
// The immediate-mode calls that a display list records.
void webBegin(GLenum mode);
void webEnd();
void webNormal3f(GLfloat x, GLfloat y, GLfloat z);
void webTexCoord2f(GLfloat s, GLfloat t);
void webVertex3f(GLfloat x, GLfloat y, GLfloat z);
// State the layer must know to light a list itself, and to draw untextured where a texture has
// no usable image, as OpenGL 1.1 does.
void webEnable(GLenum capability);
void webDisable(GLenum capability);
void webLightfv(GLenum light, GLenum name, const GLfloat *values);
void webMaterialfv(GLenum face, GLenum name, const GLfloat *values);
// The emulation has only the vector form.
void webMaterialf(GLenum face, GLenum name, GLfloat value);
// Texture images: WebGL 1 takes no component count as internal format, and repeats only
// textures whose sides are powers of two.
void webBindTexture(GLenum target, GLuint texture);
void webTexParameteri(GLenum target, GLenum name, GLint value);
void webTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                   GLint border, GLenum format, GLenum type, const void *pixels);

#ifndef ROBOT_WEB_GL_LAYER
#define glNewList webNewList
#define glEndList webEndList
#define glCallList webCallList
#define glBegin webBegin
#define glEnd webEnd
#define glNormal3f webNormal3f
#define glTexCoord2f webTexCoord2f
#define glVertex3f webVertex3f
#define glEnable webEnable
#define glDisable webDisable
#define glLightfv webLightfv
#define glMaterialfv webMaterialfv
#define glMaterialf webMaterialf
#define glBindTexture webBindTexture
#define glTexParameteri webTexParameteri
#define glTexImage2D webTexImage2D
#endif
