/*
 * Composes support e-mails and answers the game's vibration and screen size calls. Register binds
 * the Java methods; both e-mail methods end in Email, which keeps the text in memory, appends it
 * to the outbox file when there is a data directory, and in a windowed run also opens a mailto:
 * URL.
 */
#include "platform/java/standins/UtilStandIn.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <sys/utsname.h>

#include "platform/base/BuildInfo.h"
#include "platform/core/Engine.h"
#include "platform/audio/Vibration.h"
#include "platform/ui/UiSystem.h"

namespace eng::javaside {

std::string UtilStandIn::MailtoUrl(std::string_view address, std::string_view subject, std::string_view body) {
    auto encode = [](std::string_view s) {
        std::string out;
        // Unsigned, so that bytes above 127 are not sign-extended by %02X: UTF-8 "é" gives %C3%A9.
        // A space gives %20, and the "@" of the address becomes %40.
        for (unsigned char c : s) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                // Room for the percent sign, two hex digits and the terminator.
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
            }
        }
        return out;
    };
    std::string url = "mailto:" + encode(address);
    url += "?subject=" + encode(subject);
    url += "&body=" + encode(body);
    return url;
}

std::string UtilStandIn::Language(const char* locale) {
    std::string l = locale ? locale : "";
    // Cut before the comparison, so "C.UTF-8" also counts as "C" and gives "en". Without a "." or
    // "@" the whole name stays.
    l = l.substr(0, l.find_first_of(".@"));
    if (l.empty() || l == "C" || l == "POSIX") return "en";
    return l;
}

std::string UtilStandIn::CommonInfo() const {
    std::string device = "desktop", os = "unknown";
    // If uname fails, the defaults above stand.
    if (utsname u{}; uname(&u) == 0) {
        device = std::string("desktop (") + u.machine + ")";
        os = std::string(u.sysname) + " " + u.release;
    }
    // The usual POSIX precedence for messages; a variable set to empty counts as unset and the
    // next one is tried.
    const char* locale = std::getenv("LC_ALL");
    if (!locale || !*locale) locale = std::getenv("LC_MESSAGES");
    if (!locale || !*locale) locale = std::getenv("LANG");
    std::string out;
    out += std::string("App version: ") + BuildInfo::version() + "\n";
    out += std::string("Build: ") + BuildInfo::build() + "\n";
    out += "Device: " + device + "\n";
    out += "OS: " + os + "\n";
    out += "Language: " + Language(locale) + "\n";
    out += "User type: " + std::to_string(userType_) + "\n";
    return out;
}

void UtilStandIn::Email(const std::string& address, const std::string& subject, const std::string& body) {
    ++emails_;
    std::string text = "--- " + engine_.clock().UtcNow().ToIso() + "\n";
    text += "To: " + address + "\n";
    text += "Subject: " + subject + "\n\n";
    text += body;
    // Ends the entry with a line break so that the next one's "---" header starts on its own line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    lastEmail_ = text;
    if (!engine_.dataDir().empty()) {
        const auto path = engine_.dataDir() / kOutboxFile;
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << text;
        if (!out) engine_.log().Error("Util stand-in: cannot write " + path.string());
    }
    engine_.log().Info("Util stand-in: e-mail to " + address + " written to the outbox");
    if (!engine_.options().headless) engine_.Get<UiSystem>().OpenURL(MailtoUrl(address, subject, body));
}

void UtilStandIn::Register(InProcessJavaBackend& b) {
    const std::string S = sig::S;
    // The body: the player's text, then the joined infos, the info text (the marker line)
    // and below it the device's common information.
    Def(b, "sendEmailWithCustomCommonInfo", "(" + S + S + S + S + S + ")V", [this](Args a) {
        // The body takes its arguments in the order 3, 2, 4. Nothing is put between 2 and 4, so
        // any line break there must come from their own text.
        std::string body = TextArg(a, 3) + "\n\n" + TextArg(a, 2) + TextArg(a, 4) + "\n" + CommonInfo();
        Email(TextArg(a, 0), TextArg(a, 1), body);
        return Void();
    });
    Def(b, "sendEmailWithCommonInfo", "(" + S + S + S + ")V", [this](Args a) {
        // The body goes out as the caller gives it; CommonInfo is not added here.
        Email(TextArg(a, 0), TextArg(a, 1), TextArg(a, 2));
        return Void();
    });
    Def(b, "vibrator", "(I)V", [this](Args a) {
        engine_.Get<Vibration>().Vibrate(IntArg(a, 0));
        return Void();
    });
    // Read through this at call time, so a later SetScreenSize shows in the next answer.
    Def(b, "getScreenWidth", "()I", [this](Args) { return JavaValue(width_); });
    Def(b, "getScreenHeight", "()I", [this](Args) { return JavaValue(height_); });
}

}  // namespace eng::javaside
