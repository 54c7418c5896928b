#include "platform/store/WebPersistence.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <sqlite3.h>

#include <cstring>
#include <vector>

namespace eng {

namespace {

sqlite3_vfs* s_real = nullptr;  // the platform's VFS, which does the work

struct alignas(8) MirroredFile {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
    bool mirror;         // a main database: copied at each sync
    char path[512];
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<MirroredFile*>(f)->real; }

// clang-format off
EM_JS(int, ZindleKeepFile, (const char* path, const unsigned char* data, int size), {
    try {
        var bytes = HEAPU8.subarray(data, data + size), text = '';
        for (var i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        localStorage.setItem('zindle-file:' + UTF8ToString(path), btoa(text));
        return 1;
    } catch (e) {
        Module['zindleStorageError'] = String(e);
        return 0;
    }
});
// clang-format on

// The whole file into the page's storage; a failure (no room) leaves the IndexedDB copy.
void Keep(MirroredFile* m) {
    sqlite3_int64 size = 0;
    if (m->real->pMethods->xFileSize(m->real, &size) != SQLITE_OK || size < 0 || size > (64 << 20)) return;
    std::vector<unsigned char> data(static_cast<size_t>(size));
    if (size > 0 && m->real->pMethods->xRead(m->real, data.data(), static_cast<int>(size), 0) != SQLITE_OK) return;
    ZindleKeepFile(m->path, data.data(), static_cast<int>(size));
}

int Close(sqlite3_file* f) {
    sqlite3_file* r = Real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); }
int Sync(sqlite3_file* f, int flags) {
    const int rc = Real(f)->pMethods->xSync(Real(f), flags);
    auto* m = reinterpret_cast<MirroredFile*>(f);
    if (rc == SQLITE_OK && m->mirror) {
        // The call logs' lines first (they are written before a store commit): a kill
        // between the two keeps lines the database does not know yet, never the reverse.
        EM_ASM({
            if (Module.zindleKeepCallLogs) Module.zindleKeepCallLogs();
        });
        Keep(m);
    }
    return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReserved(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int Characteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

// Version 1: no shared-memory methods, so SQLite keeps a rollback journal.
const sqlite3_io_methods kMethods = {
    1,     &Close,  &Read,          &Write,       &Truncate,   &Sync,           &FileSize,
    &Lock, &Unlock, &CheckReserved, &FileControl, &SectorSize, &Characteristics};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* m = reinterpret_cast<MirroredFile*>(f);
    m->base.pMethods = nullptr;
    m->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(MirroredFile));
    m->real->pMethods = nullptr;
    m->mirror = (flags & SQLITE_OPEN_MAIN_DB) != 0 && name && std::strlen(name) < sizeof m->path;
    m->path[0] = 0;
    if (m->mirror) std::strcpy(m->path, name);
    const int rc = s_real->xOpen(s_real, name, m->real, flags, outFlags);
    if (rc == SQLITE_OK || m->real->pMethods) m->base.pMethods = &kMethods;
    return rc;
}

}  // namespace

void WebPersistence::Install() {
    static sqlite3_vfs vfs;
    if (s_real) return;
    sqlite3_initialize();
    s_real = sqlite3_vfs_find(nullptr);
    if (!s_real) return;
    vfs = *s_real;
    vfs.zName = "zindle-page";
    vfs.szOsFile = static_cast<int>(sizeof(MirroredFile)) + s_real->szOsFile;
    vfs.xOpen = &Open;
    sqlite3_vfs_register(&vfs, 1);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(+[](sqlite3* db, const char**, const void*) {
        sqlite3_commit_hook(
            db, [](void*) { return WebPersistence::SyncSoon(), 0; }, nullptr);
        return SQLITE_OK;
    }));
}

void WebPersistence::SyncSoon() {
    // Node runs have no page: they write the real disk.
    EM_ASM({
        if (Module.zindleSyncSoon) Module.zindleSyncSoon();
    });
}

}  // namespace eng
#endif
