/*
 * Decides whether a game window can open by trying the display that the environment names. Usable
 * picks the display: an X one goes to XServerAnswers, which splits the value, connects over a Unix
 * or TCP socket and exchanges the first bytes of the X protocol, while a Wayland socket only has
 * to accept a connection. Both routes end in ConnectWithin, which returns either an open socket
 * that its caller must close or -1. The first display variable found set decides the result, so a
 * dead DISPLAY is reported even when WAYLAND_DISPLAY is set too.
 */
#include "platform/render/DisplayCheck.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace eng::render {

namespace {

// Ends each failure sentence, so the text before it must have no full stop.
constexpr const char* kAdvice = "; run with --headless to play without a window.";

// A connected socket (or -1) within the time left; the socket is non-blocking.
int ConnectWithin(int family, const sockaddr* addr, socklen_t len, int timeoutMs) {
    // Non-blocking, so that connect returns at once and the wait happens in poll, where it can be
    // limited.
    const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, addr, len) == 0) return fd;
    // EINPROGRESS means the connection is still being made; other errors are final.
    if (errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t errLen = sizeof err;
    // A socket also becomes ready when its connection fails, so poll alone proves nothing:
    // SO_ERROR holds the real outcome, and 0 means connected.
    if (poll(&p, 1, timeoutMs) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) != 0 || err != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int ConnectUnix(const std::string& path, bool abstract, int timeoutMs) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const size_t skip = abstract ? 1 : 0;  // an abstract name starts with a zero byte
    // Leaves room for the ending zero byte of a path, or the leading one of an abstract name; a
    // longer name is refused, not cut.
    if (path.size() + skip >= sizeof a.sun_path) return -1;
    std::memcpy(a.sun_path + skip, path.data(), path.size());
    // A path counts its ending zero byte, but an abstract name must not, because each byte within
    // the length is part of that name. For "/tmp/.X11-unix/X0" (17 characters) both forms come to
    // 18 bytes past the offset.
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + skip + path.size() + (abstract ? 0 : 1));
    return ConnectWithin(AF_UNIX, reinterpret_cast<const sockaddr*>(&a), len, timeoutMs);
}

int ConnectTcp(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A numeric address only: a name lookup can take longer than the whole check may.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    // Written as a number, localhost passes the numeric attempt below without a lookup.
    const std::string h = host == "localhost" ? "127.0.0.1" : host;
    if (getaddrinfo(h.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        hints.ai_flags = AI_NUMERICSERV;
        if (getaddrinfo(h.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    }
    int fd = -1;
    // Tries the addresses in the order given and stops at the first that connects.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next)
        fd = ConnectWithin(a->ai_family, a->ai_addr, a->ai_addrlen, timeoutMs);
    freeaddrinfo(found);
    return fd;
}

}  // namespace

bool DisplayCheck::XServerAnswers(const std::string& display, int timeoutMs) {
    // [host]:number[.screen]
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    char* end = nullptr;
    const long number = std::strtol(rest.c_str(), &end, 10);
    // Rejects a value with no digits or with anything but a screen number after them. The upper
    // limit keeps the TCP port in range: 6000 + 59535 = 65535. ":0.1" gives display 0, and the
    // screen is ignored.
    if (end == rest.c_str() || (*end != '\0' && *end != '.') || number < 0 || number > 59535) return false;
    const auto start = std::chrono::steady_clock::now();
    int fd = -1;
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        fd = ConnectUnix(path, false, timeoutMs);
        // The same name is tried as an abstract socket when the file socket does not connect.
        if (fd < 0) fd = ConnectUnix(path, true, timeoutMs);
    } else {
        fd = ConnectTcp(host, 6000 + static_cast<int>(number), timeoutMs);
    }
    if (fd < 0) return false;
    // The opening of the X protocol (little-endian, version 11.0, no authorisation): any
    // answer, even a refusal, shows a server there that will answer the window's.
    const unsigned char hello[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool answered = false;
    // MSG_NOSIGNAL turns a connection closed by the other side into an error here instead of a
    // SIGPIPE that would end the process.
    if (send(fd, hello, sizeof hello, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof hello)) {
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        pollfd p{fd, POLLIN, 0};
        unsigned char first = 0;
        // The wait gets what the connection left of timeoutMs, but at least 1 ms, since a negative
        // timeout would make poll wait forever. An X server's reply starts with 0 (failed), 1
        // (success) or 2 (authenticate); another first byte is not taken as an X server.
        answered = poll(&p, 1, std::max<int>(1, timeoutMs - static_cast<int>(spent))) == 1 &&
                   recv(fd, &first, 1, 0) == 1 && first <= 2;
    }
    close(fd);
    return answered;
}

bool DisplayCheck::Usable(bool screenshotRun, std::string* why) {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas is the display (WebGL's absence is told by the page)
#endif
    // An empty variable counts as unset.
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v ? std::string(v) : std::string();
    };
    const auto fail = [&](const std::string& what) {
        if (why) *why = what + kAdvice;
        return false;
    };
    if (!set("SDL_VIDEODRIVER").empty()) return true;
    if (const std::string display = set("DISPLAY"); !display.empty()) {
        if (XServerAnswers(display, 1000)) return true;
        return fail("The display " + display.substr(0, 64) + " (DISPLAY) does not answer, so no game window can open");
    }
    if (const std::string wayland = set("WAYLAND_DISPLAY"); !wayland.empty()) {
        const std::string runtime = set("XDG_RUNTIME_DIR");
        // An absolute WAYLAND_DISPLAY is used as it is; a plain name is looked up in the runtime
        // directory, so "wayland-0" with "/run/user/1000" gives "/run/user/1000/wayland-0".
        const std::string path = wayland.front() == '/' ? wayland : runtime + "/" + wayland;
        if (const int fd = ConnectUnix(path, false, 1000); fd >= 0) {
            close(fd);
            return true;
        }
        return fail("The Wayland display " + wayland.substr(0, 64) +
                    " (WAYLAND_DISPLAY) does not answer, so no game window can open");
    }
    if (screenshotRun) return true;  // the offscreen driver draws it with no screen
    return fail("There is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so no game window can open");
}

}  // namespace eng::render
