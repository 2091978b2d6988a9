// robot-import's command line: the three commands (model, texture, check), their options, help
// and usage errors.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <getopt.h> // getopt_long
#include <iterator> // std::size
#include <string>
#include <vector>

#include "assets/model.h"   // headModelFile
#include "assets/texture.h" // wallImageFile
#include "command_line.h"   // argvOf
#include "guard.h"
#include "messages.h"
#include "out_of_memory.h"
#include "robot_import.h"
#ifdef ROBOT_IMPORT_READING_FAULTS
#include "model/read.h"     // setReadingFault
#include "reading_faults.h" // the tests' build alone
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's hook: the module's onTimeLimit(seconds), when the page gave one. In the browser,
// which has no processes to guard, the page's worker keeps the time limit (runGuarded): it ends
// a conversion that runs past the limit told here. Prints nothing.
// clang-format off
EM_JS(void, robotImportTimeLimit, (double seconds), {
    if (Module['onTimeLimit']) {
        Module['onTimeLimit'](seconds);
    }
});
// clang-format on
#endif

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

const char *const usageText = "Usage: robot-import model IN [-o OUT] [--z-up] [--no-simplify]\n"
                              "                          [--time-limit SECONDS]\n"
                              "       robot-import texture IN [-o OUT] [--floor]\n"
                              "       robot-import check [DIR]\n"
                              "       robot-import [COMMAND] --help\n"
                              "       robot-import --version\n";

const char *const helpText =
    "Brings your own model and picture into the two files that the robot viewer reads,\n"
    "and tells you what the viewer will make of them.\n"
    "\n"
    "  model IN [-o OUT]     Reads a model (OBJ, PLY, STL, glTF, FBX, 3DS, DAE and the other\n"
    "                        formats of the Open Asset Import Library), makes triangles,\n"
    "                        adds smooth normals where it has none, centres it and scales it\n"
    "                        to 200 units tall, and writes it as OUT (head.obj) in the\n"
    "                        viewer's dialect. A model larger than the viewer holds (9,999\n"
    "                        vertices, 19,999 triangles) is simplified to fit.\n"
    "      --z-up            the model's up is its z axis (many STL and CAD files), not y\n"
    "      --no-simplify     refuse a model that is too large instead of simplifying it\n"
    "      --time-limit SECONDS\n"
    "                        stop the reading when it takes longer than this (0: never);\n"
    "                        by default 60 s and 3 s more for each MiB of the file. A\n"
    "                        model that the library cannot finish, or that makes it crash,\n"
    "                        is refused with a message, and nothing is written.\n"
    "\n"
    "  texture IN [-o OUT]   Reads a picture (PNG, JPEG, BMP, TGA, GIF, PSD, PNM), resamples\n"
    "                        it to sides that are powers of two from 4 to 1024, and writes it\n"
    "                        as OUT (wall7.bmp), the 24-bit BMP the viewer loads, turned so\n"
    "                        that it stands upright on the back wall.\n"
    "      --floor           make it upright on the floor instead\n"
    "\n"
    "  check [DIR]           Reads head.obj and wall7.bmp in DIR (the current directory) the\n"
    "                        way the viewer does, and says what it will show: problems (it\n"
    "                        would show them otherwise than meant, or quit) and notes (no\n"
    "                        effect in this viewer). Exit status 0 when there are no\n"
    "                        problems, 1 when there are.\n"
    "\n"
    "  -o, --output OUT      the file to write; never the input itself\n"
    "  -h, --help            show this help\n"
    "      --version         show the version of robot-import (and of robot, the viewer)\n"
    "\n"
    "Exit status: 0 done, 1 failed (or check found problems), 2 wrong command line.\n";

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

int usageError(const std::string &message) {
    tellUser(message);
    std::fputs(usageText, stderr);
    std::fprintf(stderr, "Try '%s --help' for more.\n", programName);
    return exitUsage;
}

int version() {
    std::printf("%s %s\n", programName, programVersion);
    return exitDone;
}

int help() {
    std::fputs(usageText, stdout);
    std::fputs("\n", stdout);
    std::fputs(helpText, stdout);
    return exitDone;
}

// In the browser: tells the page the time limit of the conversion now starting, in whole
// seconds (timeLimitOf, guard.h). Nothing elsewhere, where the guard keeps it.
void tellPageTimeLimit(long long seconds) {
#ifdef __EMSCRIPTEN__
    robotImportTimeLimit(static_cast<double>(seconds));
#else
    (void)seconds;
#endif
}

// The command line after the command's name: its options, and its other arguments in order.
struct Arguments {
    std::vector<std::string> operands;
    std::string output;
    bool outputGiven = false;
    bool zUp = false;
    bool noSimplify = false;
    bool floor = false;
    bool help = false;
    // --time-limit: its seconds, when given.
    long long timeLimit = 0;
    bool timeLimitGiven = false;
};

// getopt_long's codes of the options that have no short name.
enum LongOnly { zUpOption = 256, noSimplifyOption, floorOption, timeLimitOption };

// Every option of every command; each command takes some of them.
const option allOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"output", required_argument, nullptr, 'o'},
    {"z-up", no_argument, nullptr, zUpOption},
    {"no-simplify", no_argument, nullptr, noSimplifyOption},
    {"floor", no_argument, nullptr, floorOption},
    {"time-limit", required_argument, nullptr, timeLimitOption},
};

// Whether `text` is the option `o` written out, by its short or its long name. Options are
// taken only so: not grouped (-hz), not with the argument attached (-oOUT, --output=OUT), and
// not shortened (--flo).
bool writtenOut(const std::string &text, const option &o) {
    return text == "--" + std::string(o.name) ||
           (o.val < UCHAR_MAX && text == std::string{'-', static_cast<char>(o.val)});
}

// The options that getopt_long is to take: --help and those of `allowed` (their long names),
// ended by a zero entry, and their short names in `shortNames`.
std::vector<option> optionsOf(const std::vector<std::string> &allowed, std::string &shortNames) {
    std::vector<option> options;
    options.reserve(std::size(allOptions) + 1);
    // "-": operands come back in order, as code 1; ":": a missing argument comes back as ':'.
    shortNames = "-:h";
    for (const option &o : allOptions) {
        if (o.val == 'h' || std::find(allowed.begin(), allowed.end(), o.name) != allowed.end()) {
            options.push_back(o);
            shortNames += o.val == 'o' ? "o:" : "";
        }
    }
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

// What an option's argument is, in a message that it is missing: "a file name".
std::string argumentOf(int code) {
    return code == timeLimitOption ? "a number of seconds" : "a file name";
}

// `text` as a whole number of seconds from 0 to timeLimitMost into `seconds`; false when it is
// not one.
bool secondsOf(const std::string &text, long long &seconds) {
    if (text.empty() || text.size() > std::to_string(timeLimitMost).size() ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    seconds = std::stoll(text);
    return seconds <= timeLimitMost;
}

// Takes the option that getopt_long returned as `code`, written as `text`, with its argument
// `argument` (null when it has none), into `parsed`. Returns an empty string, or what is wrong.
std::string takeOption(int code, const std::string &text, const char *argument, Arguments &parsed) {
    if (code == 'h') {
        parsed.help = true;
    } else if (code == 'o') {
        if (parsed.outputGiven) {
            return "option " + text + " given twice";
        }
        parsed.output = argument;
        parsed.outputGiven = true;
        if (parsed.output.empty()) {
            return "option " + text + " needs a file name";
        }
    } else if (code == timeLimitOption) {
        if (parsed.timeLimitGiven) {
            return "option " + text + " given twice";
        }
        parsed.timeLimitGiven = true;
        if (!secondsOf(argument, parsed.timeLimit)) {
            return "option " + text + " needs a whole number of seconds from 0 (no limit) to " +
                   std::to_string(timeLimitMost);
        }
    } else {
        bool Arguments::*const flag = code == zUpOption          ? &Arguments::zUp
                                      : code == noSimplifyOption ? &Arguments::noSimplify
                                                                 : &Arguments::floor;
        parsed.*flag = true;
    }
    return "";
}

// Parses `args`, accepting --help and the options in `allowed` (their long names). Returns an
// empty string, or what is wrong with the command line; an error ends the parsing, so that
// -h counts only before it.
std::string parse(const std::vector<std::string> &args, const std::vector<std::string> &allowed,
                  Arguments &parsed) {
    std::string shortNames;
    const std::vector<option> options = optionsOf(allowed, shortNames);
    // getopt_long takes its arguments after a program name, and may reorder them.
    std::vector<std::string> words = {programName};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv = argvOf(words);
    const int argc = static_cast<int>(words.size());
    // Its own messages are not ours; 0 starts it afresh.
    opterr = 0;
    optind = 0;
    std::string wrong;
    while (wrong.empty()) {
        const int at = optind == 0 ? 1 : optind;
        const int code =
            getopt_long(argc, argv.data(), shortNames.c_str(), options.data(), nullptr);
        if (code == -1) {
            // Everything after "--" is an operand.
            parsed.operands.insert(parsed.operands.end(), words.begin() + optind, words.end());
            break;
        }
        if (code == 1) {
            parsed.operands.emplace_back(optarg);
            continue;
        }
        const std::string &text = words[static_cast<size_t>(at)];
        const auto named = std::find_if(options.begin(), options.end() - 1, [&](const option &o) {
            return o.val == (code == ':' ? optopt : code) && writtenOut(text, o);
        });
        if (code == '?' || named == options.end() - 1) {
            wrong = "unknown option " + text;
        } else if (code == ':') {
            wrong = "option " + text + " needs " + argumentOf(optopt);
        } else {
            wrong = takeOption(code, text, optarg, parsed);
        }
    }
    return wrong;
}

int runModel(const std::vector<std::string> &args) {
    Arguments a;
    const std::string wrong = parse(args, {"output", "z-up", "no-simplify", "time-limit"}, a);
    if (a.help) {
        return help();
    }
    if (!wrong.empty()) {
        return usageError("model: " + wrong);
    }
    if (a.operands.size() != 1) {
        return usageError(a.operands.empty() ? "model: which model file?"
                                             : "model: one model file at a time");
    }
    ModelOptions options;
    options.zUp = a.zUp;
    options.simplify = !a.noSimplify;
    const std::string &input = a.operands[0];
    const std::string output = a.outputGiven ? a.output : headModelFile;
    const long long timeLimit = a.timeLimitGiven ? a.timeLimit : timeLimitOf(input);
    tellPageTimeLimit(timeLimit);
    const auto work = [&] { return importModel(input, output, options); };
    return runGuarded(input, output, timeLimit, [&] { return withinMemory(input, work); });
}

int runTexture(const std::vector<std::string> &args) {
    Arguments a;
    const std::string wrong = parse(args, {"output", "floor"}, a);
    if (a.help) {
        return help();
    }
    if (!wrong.empty()) {
        return usageError("texture: " + wrong);
    }
    if (a.operands.size() != 1) {
        return usageError(a.operands.empty() ? "texture: which picture?"
                                             : "texture: one picture at a time");
    }
    TextureOptions options;
    options.floor = a.floor;
    const std::string &input = a.operands[0];
    const std::string output = a.outputGiven ? a.output : wallImageFile;
    // The page ends a picture's conversion by the model file's rule too.
    tellPageTimeLimit(timeLimitOf(input));
    return withinMemory(input, [&] { return importTexture(input, output, options); });
}

int runCheck(const std::vector<std::string> &args) {
    Arguments a;
    const std::string wrong = parse(args, {}, a);
    if (a.help) {
        return help();
    }
    if (!wrong.empty()) {
        return usageError("check: " + wrong);
    }
    if (a.operands.size() > 1) {
        return usageError("check: one directory at a time");
    }
    return checkAssets(a.operands.empty() ? "." : a.operands[0]);
}

} // namespace

int main(int argc, char **argv) {
#ifdef ROBOT_IMPORT_READING_FAULTS
    setReadingFault(readingFaultFromEnvironment());
#endif
    const std::vector<std::string> args(argv + (argc > 1 ? 2 : argc), argv + argc);
    if (argc < 2) {
        return usageError("which command: model, texture or check?");
    }
    const std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        return help();
    }
    if (command == "--version") {
        return version();
    }
    if (command == "model") {
        return runModel(args);
    }
    if (command == "texture") {
        return runTexture(args);
    }
    if (command == "check") {
        return runCheck(args);
    }
    return usageError("unknown command " + command);
}
