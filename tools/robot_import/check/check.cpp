// robot-import check: reads "head.obj" and "wall7.bmp" with the viewer's own readers and says,
// in plain words, what the viewer will show, file by file, and whether it will show them as
// they are meant. The readers say what they did with each piece of a line and why they refuse a
// file; the checks word it, and add their own notes on what the author of a file may have meant.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "assets/model.h"   // headModelFile
#include "assets/texture.h" // wallImageFile
#include "check/check.h"
#include "check/report.h"
#include "file_name.h"
#include "messages.h"
#include "robot_import.h"

int checkAssets(const std::string &dir) {
    struct stat status {};
    if (stat(dir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        tellUser(dir + ": not a directory");
        return exitUsage;
    }
    Report report;
    const std::string model = inDirectory(dir, headModelFile);
    checkModel(report, model, model);
    report.printAndForget();
    const std::string image = inDirectory(dir, wallImageFile);
    checkImage(report, image, image);
    report.printAndForget();
    if (report.problems() == 0) {
        std::printf("Both files are fine: the viewer will show them as they are.\n");
        return exitDone;
    }
    std::printf("%s: the viewer will not show these files as they are meant.\n",
                counted(report.problems(), "problem", "problems").c_str());
    return exitFailed;
}
