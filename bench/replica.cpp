// robot_replica: the same-drawing replica as a program. It opens the same window as robot, wires
// the same reshape handler and timer, makes robot's start-up calls from data prepared in its
// working directory (replica.mesh, replica.image: see replica_data.h) and draws each frame with
// exactly robot's calls. Ends with status 1 when its data cannot be read.
#include <GL/glut.h>

#include "bench_window.h"
#include "replica_gl.h"

namespace {

// The window's size at the last reshape, pixels.
int width = 0, height = 0;

void drawReplicaFrame() {
    replicaFrame(width, height);
}

void resizeReplica(int w, int h) {
    glViewport(0, 0, w, h);
    width = w;
    height = h;
}

} // namespace

int main(int argc, char **argv) {
    openRobotWindow(&argc, argv, drawReplicaFrame, resizeReplica);
    startRobotTimer();
    {
        // Released once uploaded, as robot releases its pixel buffers.
        ReplicaData data;
        if (!readReplicaData(".", data)) {
            return 1;
        }
        replicaStartup(data);
    }
    glutMainLoop();
    return 0;
}
