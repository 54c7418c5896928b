#pragma once
// A shared library opened while the program runs: the window's, the sound's and the
// fonts' libraries, which a headless run never loads. Failures name the library and
// what it lacks, for the one-line message the player sees.
//
//   std::string failure;
//   RuntimeLibrary lib = RuntimeLibrary::Open("libfoo.so.1", false, failure);
//   lib.Resolve("foo_init", table.init, failure);
//   if (!failure.empty()) lib.Close();
#include <string>

namespace eng {

class RuntimeLibrary {
public:
    // `global` shares its symbols with libraries opened after it (they link against
    // them). On failure the result is closed and `failure` says why.
    static RuntimeLibrary Open(const char* name, bool global, std::string& failure);

    bool IsOpen() const { return handle_ != nullptr; }

    // Looks `symbol` up into `fn`; the first one missing is kept in `failure`.
    template <class F>
    void Resolve(const char* symbol, F& fn, std::string& failure) const {
        fn = reinterpret_cast<F>(Find(symbol));
        if (!fn && failure.empty()) failure = name_ + " has no " + symbol;
    }

    // Unloads it, after a failed lookup. A library in use stays open for the process's
    // life: nothing closes it on destruction.
    void Close();

private:
    void* Find(const char* symbol) const;

    void* handle_ = nullptr;
    std::string name_;
};

}  // namespace eng
