#pragma once
// Stand-in of "com.orbo.util.Util", the maker's utility class:
// - support e-mail: what it would send is appended to outbox-email.txt in the data
//   directory (kept in memory as lastEmail() too); a windowed run also opens a mailto: URL.
//   sendEmailWithCustomCommonInfo adds the common info below the game's info text, one
//   "Name: value" line each: app version, build, device, OS, language, user type;
// - vibrator: the platform vibration facility;
// - screen size: the configured size (1080 x 1920 headless), or the window's once set.
#include <string>

#include "platform/java/standins/StandIn.h"

namespace eng::javaside {

class UtilStandIn : public StandIn {
public:
    static constexpr const char* kClass = "com.orbo.util.Util";
    static constexpr const char* kOutboxFile = "outbox-email.txt";
    UtilStandIn(Engine& engine, int32_t width, int32_t height, int32_t userType)
        : StandIn(engine), width_(width), height_(height), userType_(userType) {}
    const char* javaClass() const override { return kClass; }
    void Register(InProcessJavaBackend& backend) override;

    // The window's size in a windowed run.
    void SetScreenSize(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
    }
    const std::string& lastEmail() const { return lastEmail_; }
    int emails() const { return emails_; }

    // The common info lines of a support e-mail (each ends with a line break).
    std::string CommonInfo() const;
    // The language of a locale name as the environment gives it ("de_DE.UTF-8" -> "de_DE");
    // "en" for none, "C" or "POSIX".
    static std::string Language(const char* locale);

    // "mailto:" URL of an e-mail (percent-encoded subject and body).
    static std::string MailtoUrl(std::string_view address, std::string_view subject, std::string_view body);

private:
    void Email(const std::string& address, const std::string& subject, const std::string& body);

    int32_t width_;
    int32_t height_;
    int32_t userType_;
    std::string lastEmail_;
    int emails_ = 0;
};

}  // namespace eng::javaside
