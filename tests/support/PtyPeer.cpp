#include "support/PtyPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "common/FdIo.h"
#include "logger/SettingsTransfer.h"

namespace qr::test {

PtyPeer::PtyPeer(Script script) : pty_(openPseudoTerminal(false)), script_(std::move(script)) {
    // A logger's line: raw bytes, no echo, as the simulator sets it up. The port puts back at
    // Close what it found at Open; a fresh pseudo-terminal would then echo late answers.
    termios tio{};
    ::tcgetattr(pty_.master.get(), &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(pty_.master.get(), TCSANOW, &tio);
    reader_ = std::jthread([this](std::stop_token stop) { read(stop); });
    if (script_) answerer_ = std::jthread([this](std::stop_token stop) { answer(stop); });
}

PtyPeer::~PtyPeer() {
    answerer_ = {};  // requests a stop and joins
    reader_ = {};
}

void PtyPeer::read(std::stop_token stop) {
    std::string pending;
    while (!stop.stop_requested()) {
        pollfd fd{pty_.master.get(), POLLIN, 0};
        if (::poll(&fd, 1, 20) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(pty_.master.get(), buffer, sizeof buffer);
        if (n <= 0) {
            // EIO while no one holds the slave side open.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const Clock::time_point now = Clock::now();
        pending.append(buffer, static_cast<std::size_t>(n));
        std::lock_guard lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(n));
        while (pending.size() >= kSetSentenceLength) {
            sentences_.push_back({pending.substr(0, kSetSentenceLength), now});
            pending.erase(0, kSetSentenceLength);
            toAnswer_.push_back(static_cast<int>(sentences_.size()) - 1);
        }
        arrived_.notify_all();
    }
}

void PtyPeer::answer(std::stop_token stop) {
    while (true) {
        int index = 0;
        std::string sentence;
        {
            std::unique_lock lock(mutex_);
            if (!arrived_.wait(lock, stop, [this] { return !toAnswer_.empty(); })) return;
            index = toAnswer_.front();
            toAnswer_.pop_front();
            sentence = sentences_[static_cast<std::size_t>(index)].bytes;
        }
        const std::vector<Piece> pieces = script_(index + 1, sentence);
        Clock::time_point lastWrite{};
        for (const Piece& piece : pieces) {
            std::this_thread::sleep_for(piece.pauseBefore);
            if (stop.stop_requested()) return;
            lastWrite = Clock::now();
            (void)writeAll(pty_.master.get(), piece.bytes);
        }
        std::lock_guard lock(mutex_);
        sentences_[static_cast<std::size_t>(index)].lastAnswerWrite = lastWrite;
    }
}

std::vector<PtyPeer::Sentence> PtyPeer::sentences() const {
    std::lock_guard lock(mutex_);
    return sentences_;
}

std::string PtyPeer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t PtyPeer::sentenceCount() const {
    std::lock_guard lock(mutex_);
    return sentences_.size();
}

}  // namespace qr::test
