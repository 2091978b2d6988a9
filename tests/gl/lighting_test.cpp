// How the robot is lit, in whole frames drawn by onDisplay with a one-triangle stand-in model:
// each corner's lit colour, as feedback mode reports it, against the colour that the lighting
// equation gives for the light's and the material's numbers (lit_colour.h), for faces turned
// to and away from the light, back faces, a head moved and turned, and normals of any length.
#include <cmath>
#include <string>
#include <vector>

#include "feedback.h"
#include "gl_fixture.h"
#include "glmath.h"
#include "lit_colour.h"
#include "room.h"

namespace {

// Window size of these tests, pixels.
constexpr int viewSize = 500;
// Tolerances: lit colour components, window coordinates in pixels.
constexpr double colourTolerance = 1e-3;
constexpr double pixelTolerance = 0.02;
// Pass-through marker that the stand-in model puts before its triangle.
constexpr GLfloat robotMarker = 100;

// One triangle of the stand-in model, in model units, with one normal at each corner; and the
// robot's place and spin angles for the frame.
struct LitCase {
    const char *name = "";
    double corners[3][3] = {};
    double normal[3] = {0, 0, 1};
    float x = 0, z = 20;
    int ax = 0, ay = 0, az = 0;
};

// A triangle 200 model units (10 scene units) wide about the model's origin in the x-y plane,
// counter-clockwise seen from +z: a front face when it faces the viewer.
constexpr double facingPlusZ[3][3] = {{-100, -100, 0}, {100, -100, 0}, {0, 100, 0}};
// The same triangle wound the other way: a back face when it faces the viewer.
constexpr double facingMinusZ[3][3] = {{-100, -100, 0}, {0, 100, 0}, {100, -100, 0}};

LitCase litCase(const char *name, const double (&corners)[3][3], const double (&normal)[3]) {
    LitCase c;
    c.name = name;
    for (int k = 0; k < 3; k++) {
        for (int i = 0; i < 3; i++) {
            c.corners[k][i] = corners[k][i];
        }
        c.normal[k] = normal[k];
    }
    return c;
}

LitCase placed(LitCase c, float x, float z, int ax, int ay, int az) {
    c.x = x;
    c.z = z;
    c.ax = ax;
    c.ay = ay;
    c.az = az;
    return c;
}

// What one corner must look like: where in the window, and its lit colour.
struct ExpectedCorner {
    WindowPoint window;
    Rgba colour;
};

std::vector<ExpectedCorner> expectedCorners(const LitCase &c) {
    const Mat4 modelview = robotModelview(c.x, c.z, c.ax, c.ay, c.az);
    // A normal turns with the model; the uniform scale changes only its length.
    const Vec4 n = modelview * Vec4{c.normal[0], c.normal[1], c.normal[2], 0};
    const double eyeNormal[3] = {n.x, n.y, n.z};
    std::vector<ExpectedCorner> corners;
    for (const auto &corner : c.corners) {
        const Vec4 eye = modelview * Vec4{corner[0], corner[1], corner[2], 1};
        const double eyePosition[3] = {eye.x, eye.y, eye.z};
        corners.push_back({toWindow(sceneProjection(viewSize, viewSize) * eye, viewSize, viewSize),
                           litColour(eyePosition, eyeNormal)});
    }
    return corners;
}

// Sets the robot's place and angles (not turning) and compiles the case's triangle as the
// model list.
void prepare(const LitCase &c) {
    posx = c.x;
    posz = c.z;
    sx = c.ax;
    sy = c.ay;
    sz = c.az;
    const LitCase copy = c;
    compileStandInModel([copy] {
        glPassThrough(robotMarker);
        glBegin(GL_TRIANGLES);
        for (const auto &corner : copy.corners) {
            glNormal3d(copy.normal[0], copy.normal[1], copy.normal[2]);
            glVertex3d(corner[0], corner[1], corner[2]);
        }
        glEnd();
    });
    onResize(viewSize, viewSize);
}

// The polygons that the robot drew in one whole frame.
std::vector<FeedbackItem> robotPolygons() {
    const std::vector<std::vector<FeedbackItem>> groups =
        polygonsByMarker(captureFeedback(onDisplay));
    return groups.size() > static_cast<size_t>(robotMarker) ? groups.back()
                                                            : std::vector<FeedbackItem>{};
}

// Draws a frame of the case and checks that its triangle is drawn whole, each corner where the
// matrices put it and in the colour that the lighting equation gives. Returns the colours.
std::vector<Rgba> expectLitAsComputed(const LitCase &c) {
    SCOPED_TRACE(c.name);
    prepare(c);
    const std::vector<FeedbackItem> drawn = robotPolygons();
    const std::vector<ExpectedCorner> expected = expectedCorners(c);
    std::vector<Rgba> colours;
    EXPECT_EQ(drawn.size(), 1u) << "the triangle is drawn once, filled";
    if (drawn.size() != 1 || drawn[0].vertices.size() != 3) {
        ADD_FAILURE() << "not one filled triangle";
        return colours;
    }
    for (const ExpectedCorner &e : expected) {
        const FeedbackVertex *found = nullptr;
        for (const FeedbackVertex &v : drawn[0].vertices) {
            if (std::fabs(v.x - e.window.x) < pixelTolerance &&
                std::fabs(v.y - e.window.y) < pixelTolerance) {
                found = &v;
            }
        }
        if (found == nullptr) {
            ADD_FAILURE() << "no corner at " << e.window.x << ", " << e.window.y;
            continue;
        }
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(found->color[i], e.colour[static_cast<size_t>(i)], colourTolerance)
                << "component " << i << " at " << e.window.x << ", " << e.window.y;
        }
        colours.push_back({found->color[0], found->color[1], found->color[2], found->color[3]});
    }
    return colours;
}

double greenOf(const LitCase &c, int corner) {
    return expectedCorners(c)[static_cast<size_t>(corner)].colour[1];
}

} // namespace

// Turned towards the light a face shows the green diffuse light and highlight; turned away it
// is black, front face or back face: the material's ambient colour is black, so neither the
// light's ambient nor the global ambient adds anything, and the material emits nothing.
TEST_F(GlTest, FacesTurnedAwayFromTheLightAreBlack) {
    // From the robot's centre the light lies up, right and behind the viewer.
    const double towardsLight[3] = {530, 1215, 240};
    const double awayFromLight[3] = {-530, -1215, -240};
    const double down[3] = {0, -1, 0};
    const double intoScreen[3] = {0, 0, -1};
    const LitCase turnedTo = litCase("turned to the light", facingPlusZ, towardsLight);
    ASSERT_GT(greenOf(turnedTo, 0), 0.5) << "the case is brightly lit";
    const std::vector<Rgba> lit = expectLitAsComputed(turnedTo);
    for (const Rgba &colour : lit) {
        EXPECT_GT(colour[1], 0.5);
    }

    for (const LitCase &c : {litCase("front face, turned away", facingPlusZ, awayFromLight),
                             litCase("front face, facing down", facingPlusZ, down),
                             litCase("front face, normal into the screen", facingPlusZ, intoScreen),
                             litCase("back face, turned away", facingMinusZ, awayFromLight),
                             placed(litCase("turned round by the spin", facingPlusZ, towardsLight),
                                    0, 20, 180, 0, 180)}) {
        for (int corner = 0; corner < 3; corner++) {
            ASSERT_EQ(greenOf(c, corner), 0.0) << c.name << ": the case faces away";
        }
        for (const Rgba &colour : expectLitAsComputed(c)) {
            EXPECT_EQ(colour[0], 0.0) << c.name;
            EXPECT_EQ(colour[1], 0.0) << c.name;
            EXPECT_EQ(colour[2], 0.0) << c.name;
        }
    }
}

// A back face (wound clockwise as seen) is neither culled nor drawn as an outline: it is filled
// like a front face, and lit with its normal as given, not a reversed one, so that turned to
// the light it is as bright as the front face there. In the window, its inside is green.
TEST_F(GlTest, BackFacesAreFilledAndLitWithTheSameNormals) {
    const double outOfScreen[3] = {0, 0, 1};
    const double upAndOut[3] = {0.3, 0.8, 0.5};
    for (const double *normal : {outOfScreen, upAndOut}) {
        const double n[3] = {normal[0], normal[1], normal[2]};
        const LitCase front = litCase("front face", facingPlusZ, n);
        const LitCase back = litCase("back face", facingMinusZ, n);
        ASSERT_GT(greenOf(back, 0), 0.05) << "the case is lit";
        expectLitAsComputed(front);
        expectLitAsComputed(back);

        // Read back: every pixel around the triangle's centroid is a lit green, between the
        // darkest and the brightest corner, with no red from the room behind it.
        prepare(back);
        probes.captureFrames = true;
        onDisplay();
        probes.captureFrames = false;
        const Frame &frame = probes.lastFrame;
        ASSERT_GE(frame.width, viewSize);
        ASSERT_GE(frame.height, viewSize);
        const std::vector<ExpectedCorner> corners = expectedCorners(back);
        double cx = 0, cy = 0, low = 1, high = 0;
        for (const ExpectedCorner &e : corners) {
            cx += e.window.x / 3;
            cy += e.window.y / 3;
            low = std::min(low, e.colour[1]);
            high = std::max(high, e.colour[1]);
        }
        for (int dy = -3; dy <= 3; dy++) {
            for (int dx = -3; dx <= 3; dx++) {
                const int x = static_cast<int>(cx) + dx, y = static_cast<int>(cy) + dy;
                const uint8_t *p = frame.at(x, y);
                EXPECT_EQ(p[0], 0) << "at " << x << ", " << y;
                EXPECT_EQ(p[2], 0) << "at " << x << ", " << y;
                EXPECT_GE(p[1], std::floor(low * 255) - 1) << "at " << x << ", " << y;
                EXPECT_LE(p[1], std::ceil(high * 255) + 1) << "at " << x << ", " << y;
            }
        }
    }
}

// The light keeps its place relative to the viewer, at (530, 1220, 210) in eye coordinates,
// however the head is moved over the floor and turned about its three axes: each frame is lit
// as the equation says for the head's new place and orientation and that light.
TEST_F(GlTest, LightStaysFixedRelativeToTheViewer) {
    const double outOfScreen[3] = {0, 0, 1};
    const double slanted[3] = {0.5, 0.4, 0.8};
    const LitCase start = litCase("at the start", facingPlusZ, outOfScreen);
    const LitCase cases[] = {
        start,
        placed(litCase("moved left and back", facingPlusZ, outOfScreen), -15, -10, 0, 0, 0),
        placed(litCase("moved right and near", facingPlusZ, slanted), 12, 15, 0, 0, 0),
        placed(litCase("turned about Y", facingPlusZ, outOfScreen), 0, 20, 40, 0, 0),
        placed(litCase("turned about X", facingPlusZ, outOfScreen), 0, 20, 0, -35, 0),
        placed(litCase("turned about Z", facingPlusZ, slanted), 0, 20, 0, 0, 60),
        placed(litCase("moved and turned about all three", facingPlusZ, slanted), 8, 2, -25, 30,
               -50),
    };
    const double startGreen = greenOf(start, 0);
    for (const LitCase &c : cases) {
        expectLitAsComputed(c);
        if (&c != &cases[0]) {
            EXPECT_GT(std::fabs(greenOf(c, 0) - startGreen), 0.01)
                << c.name << ": the case must change the lighting to show anything";
        }
    }
}

// Normals are brought to unit length after they are transformed: the robot drawn at a twentieth
// of its size, with normals from a hundredth to a hundred units long, is lit exactly as with
// unit normals.
TEST_F(GlTest, BrightnessDoesNotDependOnNormalLengthOrScale) {
    const double direction[3] = {0.6, 0, 0.8};
    std::vector<Rgba> unitColours;
    for (const double length : {1.0, 0.01, 0.05, 20.0, 100.0}) {
        const double n[3] = {direction[0] * length, direction[1] * length, direction[2] * length};
        const std::string name = "normal " + std::to_string(length) + " long";
        const LitCase c = litCase(name.c_str(), facingPlusZ, n);
        const std::vector<Rgba> colours = expectLitAsComputed(c);
        if (unitColours.empty()) {
            unitColours = colours;
            for (const Rgba &colour : colours) {
                // Neither black nor saturated: too long or too short a normal would show.
                EXPECT_GT(colour[1], 0.1);
                EXPECT_LT(colour[1], 0.9);
            }
        }
        ASSERT_EQ(colours.size(), unitColours.size());
        for (size_t k = 0; k < colours.size(); k++) {
            EXPECT_NEAR(colours[k][1], unitColours[k][1], colourTolerance) << name;
        }
    }
}
