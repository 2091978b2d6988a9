// The same-drawing replica's OpenGL calls: robot's start-up and frame, written out one by one.
#include "replica_gl.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <cstdint>
#include <cstdio>

namespace {

// Texture names, as glGenTextures gives them at start-up.
GLuint replicaTextures[4] = {};

// The light and the material (RGBA, or a homogeneous position).
const GLfloat lightAmbient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const GLfloat lightDiffuse[4] = {0.0f, 1.0f, 0.0f, 1.0f};
// A w of 1 makes this a point light at that place rather than a direction; the position is taken
// through whatever modelview matrix is current when replicaSetup passes it to OpenGL.
const GLfloat lightPosition[4] = {530.0f, 1220.0f, 210.0f, 1.0f};
const GLfloat materialAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const GLfloat materialDiffuse[4] = {0.0f, 0.5f, 0.0f, 0.0f};
const GLfloat materialSpecular[4] = {0.0f, 0.7f, 0.0f, 0.5f};

// Reads `count` items of `size` bytes each from `file`.
bool readItems(std::FILE *file, void *to, size_t size, size_t count) {
    // fread returns the number of whole items read, so a short file and a read error both give
    // false, with no way to tell them apart.
    return std::fread(to, size, count, file) == count;
}

bool readMesh(const std::string &path, ReplicaData &data) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    int32_t faces = 0;
    // The file starts with an int32 face count in host byte order; a negative count is refused
    // before it is cast to size_t, and the cap bounds the buffer: 999,999 faces is 23,999,976
    // floats, about 96 MB.
    bool ok = readItems(file, &faces, sizeof faces, 1) && faces >= 0 && faces < 1000000;
    if (ok) {
        data.faceCount = faces;
        data.corners.resize(static_cast<size_t>(faces) * 3 * 8);
        // On a short read, faceCount stays set and corners is partly filled; callers must go by
        // the false result alone.
        ok = readItems(file, data.corners.data(), sizeof(float), data.corners.size());
    }
    // The file was only read: a failure to close it loses nothing.
    (void)std::fclose(file);
    return ok;
}

bool readImage(const std::string &path, ReplicaData &data) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    int32_t sides[2] = {};
    // Two int32 sides come first; the cap of 16384 per side bounds the pixel buffer at 16384 *
    // 16384 * 3 = 805,306,368 bytes, and the sides are widened to size_t before they are
    // multiplied.
    bool ok = readItems(file, sides, sizeof sides[0], 2) && sides[0] > 0 && sides[1] > 0 &&
              sides[0] <= 16384 && sides[1] <= 16384;
    if (ok) {
        data.imageWidth = sides[0];
        data.imageHeight = sides[1];
        data.pixels.resize(static_cast<size_t>(sides[0]) * static_cast<size_t>(sides[1]) * 3);
        ok = readItems(file, data.pixels.data(), 1, data.pixels.size());
    }
    // The file was only read: a failure to close it loses nothing.
    (void)std::fclose(file);
    return ok;
}

void loadTexture(GLuint name, const ReplicaData &data) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // No mipmaps are uploaded, so the minifying filter must not use them; OpenGL's default
    // minifying filter does, and the texture would then count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // The rows are read tightly packed only because replicaSetup first sets GL_UNPACK_ALIGNMENT to
    // 1: a width of 5 gives 15-byte rows, which an alignment of 4 would read as 16.
    glTexImage2D(GL_TEXTURE_2D, 0, 3, data.imageWidth, data.imageHeight, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, data.pixels.data());
}

} // namespace

bool readReplicaData(const std::string &dir, ReplicaData &data) {
    // The image is read only when the mesh was read.
    return readMesh(dir + "/" + replicaMeshFile, data) &&
           readImage(dir + "/" + replicaImageFile, data);
}

void replicaStartup(const ReplicaData &data) {
    glutFullScreen();
    replicaSetup(data);
}

void replicaSetup(const ReplicaData &data) {
    glClearColor(0.0f, 0.0f, 0.1f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT, GL_FILL);
    glPolygonMode(GL_BACK, GL_FILL);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, materialAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, materialDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, materialSpecular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20.0f);
    glEnable(GL_NORMALIZE);

    // The list is only compiled here, and replicaFrame draws it with glCallList(8); the
    // GL_NORMALIZE inside it is needed because the frame scales the head by 0.05, which shortens
    // its normals.
    glNewList(8, GL_COMPILE);
    glEnable(GL_NORMALIZE);
    glBegin(GL_TRIANGLES);
    const float *c = data.corners.data();
    const float *end = c + data.corners.size();
    // The loop goes by the vector's size, not faceCount. The normal and texture coordinate come
    // before glVertex3f because each vertex takes the current ones.
    for (; c < end; c += 8) {
        glNormal3f(c[0], c[1], c[2]);
        glTexCoord2f(c[3], c[4]);
        glVertex3f(c[5], c[6], c[7]);
    }
    glEnd();
    glEndList();

    glDisable(GL_TEXTURE_2D);

    // Four names are made, and every texture gets the same image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(4, replicaTextures);
    loadTexture(replicaTextures[0], data);
    loadTexture(replicaTextures[1], data);
    loadTexture(replicaTextures[2], data);
    loadTexture(replicaTextures[3], data);
}

void replicaFrame(int width, int height) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(70.0, static_cast<double>(width) / static_cast<double>(height), 0.1f, 300.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // These three steps add up to a net (0, -6, 0) for the room: y is -3 - 3, and z is -70 + 20 +
    // 50.
    glTranslatef(0.0f, -3.0f, -70.0f);
    glTranslatef(0.0f, 0.0f, 20.0f);

    // The room.
    glTranslatef(0.0f, -3.0f, 50.0f);
    glColor3f(1.0f, 0.0f, 0.0f);
    glEnable(GL_TEXTURE_2D);
    // GL_REPLACE makes the texel the fragment's colour, so the red from glColor3f has no effect on
    // the room.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_2D, replicaTextures[1]);
    glDisable(GL_LIGHTING);
    glBegin(GL_QUADS);
    // Texture coordinates of 0 to 4 with GL_REPEAT tile the image four times along each side of
    // the 80 x 120 floor.
    glTexCoord2f(0, 0), glVertex3f(-40, -5, 20);
    glTexCoord2f(4, 0), glVertex3f(40, -5, 20);
    glTexCoord2f(4, 4), glVertex3f(40, -5, -100);
    glTexCoord2f(0, 4), glVertex3f(-40, -5, -100);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_2D, replicaTextures[2]);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 4), glVertex3f(-40, 50, 20);
    glTexCoord2f(4, 4), glVertex3f(-40, -5, 20);
    glTexCoord2f(4, 0), glVertex3f(-40, -5, -100);
    glTexCoord2f(0, 0), glVertex3f(-40, 50, -100);
    glEnd();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 4), glVertex3f(40, 50, 20);
    glTexCoord2f(4, 4), glVertex3f(40, -5, 20);
    glTexCoord2f(4, 0), glVertex3f(40, -5, -100);
    glTexCoord2f(0, 0), glVertex3f(40, 50, -100);
    glEnd();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 4), glVertex3f(40, 50, -100);
    glTexCoord2f(4, 4), glVertex3f(40, -5, -100);
    glTexCoord2f(4, 0), glVertex3f(-40, -5, -100);
    glTexCoord2f(0, 0), glVertex3f(-40, 50, -100);
    glEnd();
    glBegin(GL_QUADS);
    // This top quad spans z from -20 to -100 only, not the whole room.
    glTexCoord2f(0, 4), glVertex3f(40, 50, -20);
    glTexCoord2f(4, 4), glVertex3f(40, 50, -100);
    glTexCoord2f(4, 0), glVertex3f(-40, 50, -100);
    glTexCoord2f(0, 0), glVertex3f(-40, 50, -20);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);

    // The head, at its starting place (0, 20), not turned.
    glTranslatef(0.0f, -7.7f, 10.0f);
    glTranslatef(0.0f, 0.0f, 20.0f);
    glEnable(GL_LIGHTING);
    glPushMatrix();
    glTranslatef(0.0f, 18.6f, -60.0f);
    glScalef(0.05f, 0.05f, 0.05f);
    // Turns of zero degrees change nothing, but they are issued so that the calls match robot's
    // call for call.
    glRotatef(0.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(0.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(0.0f, 0.0f, 0.0f, 1.0f);
    glCallList(8);
    glPopMatrix();

    glFlush();
    glutSwapBuffers();
}
