/*
 * In an address-sanitizer build, walks the loaded shared libraries and takes a lasting reference
 * on those whose path contains a GL driver name; in other builds KeepLoaded is empty.
 */
#include "platform/render/GlDriverPin.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro, while Clang answers through __has_feature, so both are asked.
#define ZINDLE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZINDLE_LEAK_CHECKED 1
#endif
#endif

#ifdef ZINDLE_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>

#include <string_view>
#endif

namespace eng::render {

void GlDriverPin::KeepLoaded() {
#ifdef ZINDLE_LEAK_CHECKED
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is listed with an empty name, which matches none of the driver
            // names.
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            for (const std::string_view driver : {"_dri.so", "libgallium", "libLLVM", "_mesa.so", "libglapi"})
                if (name.find(driver) != std::string_view::npos) {
                    // A second reference that is never dropped; RTLD_NOLOAD opens nothing new.
                    dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
                    break;
                }
            // Zero continues the walk; another value would stop it at this library.
            return 0;
        },
        nullptr);
#endif
}

}  // namespace eng::render
