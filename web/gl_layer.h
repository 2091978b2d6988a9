// The browser's OpenGL layer: what the program's OpenGL 1.1 calls need that emscripten's
// emulation of them on WebGL 1 lacks or does differently. The browser build includes this
// header ahead of every source file of the program (-include), so that the calls below go to the
// layer, which hands on to the emulation whatever it does right. The desktop build never sees it.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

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

// Frames (frames.cpp): the display function's calls are kept, and reach WebGL only when the
// frame differs from the one on screen; every other OpenGL call of the program goes through the
// layer too, so that any change outside the display function draws the next frame.
void webDisplayFunc(void (*display)());
void webClear(GLbitfield mask);
void webClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void webClearDepth(GLclampd depth);
void webDepthFunc(GLenum func);
void webShadeModel(GLenum mode);
void webPolygonMode(GLenum face, GLenum mode);
void webPixelStorei(GLenum name, GLint value);
void webViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void webMatrixMode(GLenum mode);
void webLoadIdentity();
void webPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
void webTranslatef(GLfloat x, GLfloat y, GLfloat z);
void webRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void webScalef(GLfloat x, GLfloat y, GLfloat z);
void webPushMatrix();
void webPopMatrix();
void webColor3f(GLfloat red, GLfloat green, GLfloat blue);
void webTexEnvi(GLenum target, GLenum name, GLint value);
void webFlush();
void webSwapBuffers();
void webGenTextures(GLsizei count, GLuint *names);
// For the page: the next frame is drawn even if it is the one on screen.
extern "C" void webRedraw();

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
#define glutDisplayFunc webDisplayFunc
#define glClear webClear
#define glClearColor webClearColor
#define glClearDepth webClearDepth
#define glDepthFunc webDepthFunc
#define glShadeModel webShadeModel
#define glPolygonMode webPolygonMode
#define glPixelStorei webPixelStorei
#define glViewport webViewport
#define glMatrixMode webMatrixMode
#define glLoadIdentity webLoadIdentity
#define gluPerspective webPerspective
#define glTranslatef webTranslatef
#define glRotatef webRotatef
#define glScalef webScalef
#define glPushMatrix webPushMatrix
#define glPopMatrix webPopMatrix
#define glColor3f webColor3f
#define glTexEnvi webTexEnvi
#define glFlush webFlush
#define glutSwapBuffers webSwapBuffers
#define glGenTextures webGenTextures
#endif
