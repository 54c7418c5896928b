// One Java method, four places: the stand-in's registration, the game's .java class (the
// JNI backend's way to the stand-in), the strict fake these tests call through and, through
// the fake, the C++ wrapper (CallShapesTest: the bridge refuses a wrapper call the fake does
// not declare). This test fails when the first three disagree on a class, method or
// signature, without a JVM.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/java/InProcessJava.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/standins/JavaSide.h"
#include "services/FakeJavaSide.h"

namespace {

using Method = std::tuple<std::string, std::string, std::string>;  // class, name, JNI signature

std::set<Method> Registered(eng::Engine& e) {
    const eng::InProcessJavaBackend& side = *e.Get<eng::JavaBridge>().inProcess();
    std::set<Method> out;
    for (const auto& cls : side.ClassNames())
        for (const auto& [name, sig] : side.Methods(cls)) out.emplace(cls, name, sig);
    return out;
}

// A Java type as the .java classes spell it, in JNI form; empty if the classes use no such type.
std::string JniType(const std::string& java) {
    static const std::map<std::string, std::string> types = {
        {"void", "V"}, {"int", "I"}, {"boolean", "Z"}, {"String", "Ljava/lang/String;"}, {"int[]", "[I"}};
    auto it = types.find(java);
    return it == types.end() ? std::string() : it->second;
}

// Every public static method of the stand-ins' Java classes, with its signature derived
// from its declared Java types; `problems` gets each method whose forward to the stand-in
// names another method or signature, or whose types have no JNI form here.
std::set<Method> Declared(const std::filesystem::path& root, std::vector<std::string>& problems) {
    static const std::regex method(
        R"re(public static ([\w\[\]]+) (\w+)\(([^)]*)\) \{\s*(?:return \(\w+\) )?invoke\("(\w+)", "([^"]*)")re");
    static const std::regex param(R"(\s*([\w\[\]]+) \w+\s*)");
    std::set<Method> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".java") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string src = text.str();
        std::smatch pkg;
        if (!std::regex_search(src, pkg, std::regex(R"(package ([\w.]+);)"))) {
            problems.push_back(entry.path().string() + ": no package line");
            continue;
        }
        const std::string cls = pkg[1].str() + "." + entry.path().stem().string();
        size_t found = 0;
        for (auto it = std::sregex_iterator(src.begin(), src.end(), method); it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            ++found;
            std::string sig = "(";
            const std::string params = m[3].str();
            for (auto p = std::sregex_iterator(params.begin(), params.end(), param); p != std::sregex_iterator(); ++p) {
                const std::string t = JniType((*p)[1].str());
                if (t.empty()) problems.push_back(cls + "." + m[2].str() + ": no JNI form for " + (*p)[1].str());
                sig += t;
            }
            sig += ")" + JniType(m[1].str());
            if (m[4].str() != m[2].str() || m[5].str() != sig)
                problems.push_back(cls + "." + m[2].str() + sig + " forwards as " + m[4].str() + m[5].str());
            out.emplace(cls, m[2].str(), sig);
        }
        // A public static method the pattern missed would drop out of the comparison unseen.
        size_t declared = 0;
        for (size_t at = src.find("public static "); at != std::string::npos; at = src.find("public static ", at + 1))
            ++declared;
        if (found != declared)
            problems.push_back(cls + ": " + std::to_string(declared) + " public static methods, " +
                               std::to_string(found) + " read as forwards to the stand-in");
    }
    return out;
}

std::string Show(const std::set<Method>& methods) {
    std::string out;
    for (const auto& [cls, name, sig] : methods) out += "  " + cls + "." + name + sig + "\n";
    return out.empty() ? "  (none)\n" : out;
}

std::set<Method> Minus(const std::set<Method>& a, const std::set<Method>& b) {
    std::set<Method> out;
    for (const auto& m : a)
        if (!b.count(m)) out.insert(m);
    return out;
}

TEST(SignaturesAgree, StandInsJavaClassesAndTheFakeDeclareTheSameMethods) {
    eng::Engine withStandIns(fakejava::Headless());
    eng::JavaSide::Install(withStandIns, eng::JavaSideConfig{});
    const std::set<Method> standIns = Registered(withStandIns);
    ASSERT_GE(standIns.size(), 40u);  // seven classes of several methods each

    // The game's Java classes beside the stand-ins; com.zindle holds the bridge's own helpers.
    std::vector<std::string> problems;
    const std::set<Method> java =
        Declared(std::filesystem::path(ZINDLE_SOURCE_DIR) / "src/platform/java/jvm/com/orbo", problems);
    for (const auto& p : problems) ADD_FAILURE() << p;
    EXPECT_TRUE(java == standIns) << "in the stand-ins only:\n"
                                  << Show(Minus(standIns, java)) << "in the .java classes only:\n"
                                  << Show(Minus(java, standIns));

    eng::Engine withFake(fakejava::Headless());
    fakejava::FakeJavaSide fake(withFake);
    fake.AddAll();
    const std::set<Method> faked = Registered(withFake);
    EXPECT_TRUE(faked == standIns) << "in the fake only:\n"
                                   << Show(Minus(faked, standIns)) << "in the stand-ins only:\n"
                                   << Show(Minus(standIns, faked));
}

}  // namespace
