#include "platform/store/WebPersistence.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <sqlite3.h>

namespace eng {

namespace {

int OnCommit(void*) {
    WebPersistence::SyncSoon();
    return 0;  // the commit goes ahead
}

int HookConnection(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
    sqlite3_commit_hook(db, &OnCommit, nullptr);
    return SQLITE_OK;
}

}  // namespace

void WebPersistence::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&HookConnection));
}

void WebPersistence::SyncSoon() {
    // The copy reads the files after the commit has been written: the page runs it once this
    // frame's code has returned (Node runs have no page and write the real disk).
    EM_ASM({
        if (Module.zindleSyncSoon) Module.zindleSyncSoon();
    });
}

}  // namespace eng
#endif
