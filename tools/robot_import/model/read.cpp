// How robot-import hands a model file to the Open Asset Import Library (read.h): the file's
// bytes redirected to the rewrite's, the library's log watched, and the rewrite chosen by the
// file's ending.
#include "model/read.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <assimp/DefaultIOSystem.h>
#include <assimp/DefaultLogger.hpp>
#include <assimp/LogStream.hpp>
#include <assimp/MemoryIOWrapper.h>

#include "file_name.h"
#include "model/fbx/rewrite.h"
#include "out_of_memory.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

// The disk's files, but for one whose bytes are in memory.
class OneFileInMemory : public Assimp::DefaultIOSystem {
  public:
    OneFileInMemory(std::string path, const std::vector<char> &bytes)
        : path_(std::move(path)), bytes_(bytes) {}

    bool Exists(const char *file) const override {
        return path_ == file || DefaultIOSystem::Exists(file);
    }

    Assimp::IOStream *Open(const char *file, const char *mode) override {
        if (path_ == file && mode[0] == 'r') {
            return new Assimp::MemoryIOStream(reinterpret_cast<const uint8_t *>(bytes_.data()),
                                              bytes_.size(), false);
        }
        return DefaultIOSystem::Open(file, mode);
    }

  private:
    std::string path_;
    const std::vector<char> &bytes_;
};

// The importer reads through `files` while this lives, and through its own file system again
// after (which it makes anew; `files` is not its to delete).
class ReadingThrough {
  public:
    ReadingThrough(Assimp::Importer &importer, Assimp::IOSystem &files) : importer_(importer) {
        importer_.SetIOHandler(&files);
    }
    ~ReadingThrough() { importer_.SetIOHandler(nullptr); }
    ReadingThrough(const ReadingThrough &) = delete;
    ReadingThrough &operator=(const ReadingThrough &) = delete;

  private:
    Assimp::Importer &importer_;
};

// Notes whether the library, while this lives, reports an error in its reading of the file of
// the kind that the text might not have met: a failure that it passes over (an object it cannot
// make, with the failure's own message). Its FBX reader's notes on what it finds ("FBX: " and
// what: a layer it cannot resolve, ...), and its steps' notes on the scene once read, come alike
// from the text and from its rewrite. The library's log, off otherwise, is on for errors and
// for the news of its steps.
class ErrorWatch {
  public:
    ErrorWatch() {
        Assimp::DefaultLogger::create(nullptr, Assimp::Logger::NORMAL, 0);
        Assimp::DefaultLogger::get()->attachStream(new Lines(*this),
                                                   Assimp::Logger::Info | Assimp::Logger::Err);
    }
    ~ErrorWatch() { Assimp::DefaultLogger::kill(); }
    ErrorWatch(const ErrorWatch &) = delete;
    ErrorWatch &operator=(const ErrorWatch &) = delete;

    bool seen() const { return seen_; }

  private:
    // The log's stream (the logger owns and deletes it). Its lines are "Error, T0: " or
    // "Info,  T0: " and the message.
    class Lines : public Assimp::LogStream {
      public:
        explicit Lines(ErrorWatch &watch) : watch_(watch) {}
        void write(const char *line) override {
            const char *message = std::strstr(line, ": ");
            message = message != nullptr ? message + 2 : line;
            if (std::strncmp(message, "Entering post processing pipeline", 33) == 0) {
                watch_.reading_ = false;
            } else if (watch_.reading_ && std::strncmp(line, "Error", 5) == 0 &&
                       std::strncmp(message, "FBX: ", 5) != 0) {
                watch_.seen_ = true;
            }
        }

      private:
        ErrorWatch &watch_;
    };
    bool reading_ = true;
    bool seen_ = false;
};

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// The fault made at the start of every reading (setReadingFault), or null.
void (*readingFault)() = nullptr;

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The file at `path` as the library is to read it, if it is rewritten (chosen by its ending: a
// text FBX file, in FBX's binary form), else nothing.
std::vector<char> rewrite(const std::string &path) {
    if (hasEnding(path, "fbx")) {
        return fbxRewriteOf(path);
    }
    return {};
}

} // namespace

void setReadingFault(void (*fault)()) {
    readingFault = fault;
}

const aiScene *readModelFile(Assimp::Importer &importer, const std::string &path, unsigned steps,
                             bool *rewritten) {
    if (rewritten != nullptr) {
        *rewritten = false;
    }
    if (readingFault != nullptr) {
        readingFault();
    }
    const std::vector<char> bytes = rewrite(path);
    if (!bytes.empty()) {
        OneFileInMemory files(path, bytes);
        bool errors = false;
        const aiScene *scene = nullptr;
        {
            const ReadingThrough through(importer, files);
            const ErrorWatch watch;
            scene = importer.ReadFile(path, steps);
            errors = watch.seen();
        }
        if (scene != nullptr && !errors) {
            if (rewritten != nullptr) {
                *rewritten = true;
            }
            return scene;
        }
        if (scene == nullptr && memoryRanOut(importer.GetErrorString())) {
            return nullptr; // the text would need more
        }
        importer.FreeScene();
    }
    return importer.ReadFile(path, steps);
}
