// Starts Xvfb with -displayfd 1, which picks a free display number and writes it, with a
// newline, to its standard output once the server is ready for clients.
#include "xserver.h"

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

namespace {

// How long Xvfb may take to come up, in milliseconds.
constexpr int startTimeoutMs = 20000;

} // namespace

XServer::XServer(const std::string &screen)
    : process_("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
               "/", "") {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(startTimeoutMs);
    std::string number = process_.standardOutput();
    while ((number.empty() || number.back() != '\n') && process_.running() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        number = process_.standardOutput();
    }
    if (number.empty() || number.back() != '\n') {
        process_.kill();
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?): " +
                                 process_.standardError());
    }
    number.pop_back();
    display_ = ":" + number;
}

XServer::~XServer() {
    process_.end(SIGTERM);
}
