// The display check asked before a window opens: a display that does not answer (nothing
// there, or a server that never speaks) is told apart from one that does, quickly.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/render/DisplayCheck.h"

using eng::render::DisplayCheck;

namespace {

// A TCP listener on 127.0.0.1 at an X display's port (6000 + n), for the first free n.
class FakeXServer {
public:
    FakeXServer() {
        for (int n = 40; n < 400 && fd_ < 0; ++n) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<uint16_t>(6000 + n));
            if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 4) == 0) {
                fd_ = fd;
                number_ = n;
            } else {
                close(fd);
            }
        }
    }
    ~FakeXServer() {
        if (answerer_.joinable()) answerer_.join();
        if (fd_ >= 0) close(fd_);
    }
    // The first connection is answered with `first` (0: the server refuses the client).
    void AnswerWith(unsigned char first) {
        answerer_ = std::thread([this, first] {
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            unsigned char hello[12];
            if (recv(c, hello, sizeof hello, MSG_WAITALL) == static_cast<ssize_t>(sizeof hello))
                send(c, &first, 1, MSG_NOSIGNAL);
            close(c);
        });
    }
    bool ok() const { return fd_ >= 0; }
    std::string display() const { return "127.0.0.1:" + std::to_string(number_); }

private:
    int fd_ = -1;
    int number_ = 0;
    std::thread answerer_;
};

}  // namespace

TEST(DisplayCheckTest, AServerThatAnswersIsToldApartFromOneThatIsNotThereOrSilent) {
    FakeXServer silent;
    ASSERT_TRUE(silent.ok());
    // Connected (the listener's backlog takes it) but never spoken to: not a display.
    EXPECT_FALSE(DisplayCheck::XServerAnswers(silent.display(), 50));

    FakeXServer refusing;
    ASSERT_TRUE(refusing.ok());
    refusing.AnswerWith(0);  // "failed": a server is there, it would answer the window
    EXPECT_TRUE(DisplayCheck::XServerAnswers(refusing.display(), 5000));

    struct Case {
        const char* display;
    };
    for (const Case c : {Case{":59531"}, Case{"unix:59531.0"}, Case{"no-colon"}, Case{":x"}, Case{":-1"}, Case{""}}) {
        SCOPED_TRACE(c.display);
        EXPECT_FALSE(DisplayCheck::XServerAnswers(c.display, 50));
    }
}

TEST(DisplayCheckTest, WithNoDisplayOnlyAScreenshotRunGoesOn) {
    const auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto driver = keep("SDL_VIDEODRIVER"), display = keep("DISPLAY"), wayland = keep("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string why;
    EXPECT_FALSE(DisplayCheck::Usable(false, &why));
    EXPECT_NE(why.find("--headless"), std::string::npos) << why;
    EXPECT_TRUE(DisplayCheck::Usable(true, &why));
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // the user's own choice of driver
    EXPECT_TRUE(DisplayCheck::Usable(false, &why));
    unsetenv("SDL_VIDEODRIVER");
    setenv("DISPLAY", ":59531", 1);
    EXPECT_FALSE(DisplayCheck::Usable(true, &why));  // a display named and not there
    EXPECT_NE(why.find(":59531"), std::string::npos) << why;
    for (const auto& [name, value] :
         {std::pair{"SDL_VIDEODRIVER", driver}, std::pair{"DISPLAY", display}, std::pair{"WAYLAND_DISPLAY", wayland}}) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
}
