/*
 * Sends static Java calls to whichever backend is current and turns a failed result into one log
 * line and a higher failure count. The bridge starts on the in-process side it builds itself.
 * SetBackend puts a replacement in front while the built-in side stays alive underneath, because
 * the replacement may forward to it. JavaClass finds the bridge through the current engine.
 */
#include "platform/java/JavaBridge.h"

#include "platform/core/Engine.h"
#include "platform/java/InProcessJava.h"

namespace eng {

const char* JavaTypeName(const JavaValue& v) {
    switch (v.index()) {
        case 0:
            return "void";
        case 1:
            return "int";
        case 2:
            return "boolean";
        case 3:
            return "String";
        default:
            return "int[]";
    }
}

JavaBridge::JavaBridge(Engine& engine) : engine_(engine), builtIn_(std::make_unique<InProcessJavaBackend>(engine)) {
    backend_ = builtIn_.get();
    inProcess_ = builtIn_.get();
}

JavaBridge::~JavaBridge() {
    // The replacement may forward to the built-in side: it goes first.
    replacement_.reset();
    builtIn_.reset();
}

void JavaBridge::SetBackend(std::unique_ptr<JavaBackend> backend) {
    if (!backend) return;
    // Read before the move below, which leaves `backend` null. A replacement with no in-process
    // side makes inProcess_ null, though builtIn_ still exists.
    inProcess_ = backend->javaSide();
    replacement_ = std::move(backend);
    backend_ = replacement_.get();
}

JavaCallResult JavaBridge::Call(std::string_view cls, std::string_view method, std::string_view jniSignature,
                                std::span<const JavaValue> args) {
    JavaCallResult r = backend_->CallStatic(cls, method, jniSignature, args);
    if (!r.ok()) ReportFailure(cls, method, jniSignature, r.error);
    return r;
}

void JavaBridge::ReportFailure(std::string_view cls, std::string_view method, std::string_view jniSignature,
                               std::string_view why) {
    ++failed_;
    std::string line = "Java call failed: ";
    line.append(cls).append(".").append(method).append(jniSignature).append(": ").append(why);
    engine_.log().Error(line);
}

bool JavaClass::Exists() const { return java_detail::CurrentBridge().backend().HasClass(name_); }

namespace java_detail {
JavaBridge& CurrentBridge() { return Engine::Current().Get<JavaBridge>(); }
}  // namespace java_detail

}  // namespace eng
