// A named pipe (FIFO) that never ends: a thread writes the same text into it over and over for
// as long as a reader holds it open, for the tests of the readers' rule that a file whose length
// cannot be known is not read.
#pragma once

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class EndlessFifo {
  public:
    // Makes the FIFO at `path` and starts the writer, which waits for a reader to open it.
    EndlessFifo(const std::string &path, std::string text) : path_(path), text_(std::move(text)) {
        if (mkfifo(path.c_str(), 0600) != 0) {
            throw std::runtime_error("cannot make the FIFO " + path);
        }
        writer_ = std::thread([this] { write(); });
    }
    // Stops the writer and waits for it: opens the FIFO for reading, so that a writer still
    // waiting for a reader goes on, and drains it, so that a writer blocked on a full pipe does.
    ~EndlessFifo() {
        stop_ = true;
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char sink[4096];
        while (!finished_) {
            if (fd < 0 || read(fd, sink, sizeof sink) <= 0) {
                std::this_thread::yield();
            }
        }
        if (fd >= 0) {
            close(fd);
        }
        writer_.join();
    }
    EndlessFifo(const EndlessFifo &) = delete;
    EndlessFifo &operator=(const EndlessFifo &) = delete;

    // Whether a reader opened the FIFO. Call it once the reader is done: it waits for the
    // writer to be through its own opening, which, if no reader ever came, is for ever (and
    // the test's timeout ends the test).
    bool readerCame() const {
        while (!opened_ && !finished_) {
            std::this_thread::yield();
        }
        return readerCame_;
    }
    long long written() const { return written_; }

  private:
    void write() {
        // A write with no reader left fails with EPIPE instead of ending the test program: the
        // signal stays pending on this thread, which ends right after.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            finished_ = true;
            return;
        }
        readerCame_ = !stop_;
        opened_ = true;
        while (!stop_) {
            const ssize_t n = ::write(fd, text_.data(), text_.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            written_ += n;
        }
        close(fd);
        finished_ = true;
    }

    std::string path_;
    std::string text_;
    std::atomic<bool> readerCame_{false};
    std::atomic<long long> written_{0};
    std::atomic<bool> opened_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::thread writer_;
};
