/*
 * Puts a layer between SQLite and its default VFS that joins small write-ahead log writes with the
 * data that follows them, so that a frame's header and page go out in one system call. Open builds
 * a File around the system layer's own, Write holds small log writes back, and the methods that
 * depend on the file's contents or size first release held bytes through WriteHeld. Register sets
 * the layer up once, and Name gives the name to open a database with. CloseFolded ends a
 * connection and blanks its log if every frame has reached the database.
 */
#include "platform/store/ScratchVfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

namespace eng::ScratchVfs {

namespace {

constexpr const char* kName = "zindle-scratch";
// A log's header (32 bytes) and a frame's header (24) are written just before what follows them.
constexpr int kMaxHeld = 64;

// SQLite allocates szOsFile raw bytes for this and runs no constructor, so Open must set the
// fields by hand. That is why the vector is held by pointer, to be created in Open and deleted in
// Close.
struct File {
    sqlite3_file base;   // first: SQLite sees this
    sqlite3_file* real;  // the system layer's file, right after this struct
    bool log;            // a write-ahead log: its small header writes are held
    int heldSize;
    sqlite3_int64 heldAt;
    unsigned char held[kMaxHeld];
    std::vector<unsigned char>* joined;  // a held header and the page after it, written as one
};

sqlite3_vfs* Real(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }
File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
const sqlite3_io_methods* RealMethods(File* f) { return f->real->pMethods; }

// heldSize is cleared before the write, so a failure is reported once, by the call that caused the
// release, and the bytes are not written again later.
int WriteHeld(File* f) {
    if (f->heldSize == 0) return SQLITE_OK;
    const int size = f->heldSize;
    f->heldSize = 0;
    return RealMethods(f)->xWrite(f->real, f->held, size, f->heldAt);
}

int Close(sqlite3_file* file) {
    File* f = Of(file);
    const int held = WriteHeld(f);
    // The system file is closed even if the held bytes could not be written; that earlier error is
    // then the one returned.
    const int rc = RealMethods(f)->xClose(f->real);
    delete f->joined;
    f->joined = nullptr;
    return held != SQLITE_OK ? held : rc;
}

int Read(sqlite3_file* file, void* buf, int amount, sqlite3_int64 offset) {
    File* f = Of(file);
    // Held bytes are not in the file yet, so a read without this could miss them.
    if (const int rc = WriteHeld(f); rc != SQLITE_OK) return rc;
    return RealMethods(f)->xRead(f->real, buf, amount, offset);
}

// A new log with 4096-byte pages and no sync in between: 32 bytes at 0 are held, 24 bytes at 32
// join them to make 56, and the page at 56 sends 4152 bytes out at offset 0. The next frame's 24
// bytes at 4152 are held in turn until their page arrives at 4176. Files other than logs go
// straight to the system layer.
int Write(sqlite3_file* file, const void* buf, int amount, sqlite3_int64 offset) {
    File* f = Of(file);
    const bool small = f->log && amount > 0 && amount <= kMaxHeld;
    if (f->heldSize > 0 && offset == f->heldAt + f->heldSize) {
        if (small && f->heldSize + amount <= kMaxHeld) {  // a log's header, then its first frame's
            std::memcpy(f->held + f->heldSize, buf, static_cast<size_t>(amount));
            f->heldSize += amount;
            return SQLITE_OK;
        }
        // Reached by a page, or by a small write that no longer fits `held`. The vector keeps its
        // capacity, so later pages of the same size need no new allocation.
        std::vector<unsigned char>& joined = *f->joined;
        joined.resize(static_cast<size_t>(f->heldSize + amount));
        std::memcpy(joined.data(), f->held, static_cast<size_t>(f->heldSize));
        std::memcpy(joined.data() + f->heldSize, buf, static_cast<size_t>(amount));
        const sqlite3_int64 at = f->heldAt;
        f->heldSize = 0;
        return RealMethods(f)->xWrite(f->real, joined.data(), static_cast<int>(joined.size()), at);
    }
    // This write does not continue the held bytes, so they go out first; where the two overlap,
    // the later write must win, as SQLite issued them.
    if (const int rc = WriteHeld(f); rc != SQLITE_OK) return rc;
    if (small) {
        std::memcpy(f->held, buf, static_cast<size_t>(amount));
        f->heldSize = amount;
        f->heldAt = offset;
        return SQLITE_OK;
    }
    return RealMethods(f)->xWrite(f->real, buf, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    File* f = Of(file);
    // Released after the truncation instead, the held bytes could make the file longer again.
    if (const int rc = WriteHeld(f); rc != SQLITE_OK) return rc;
    return RealMethods(f)->xTruncate(f->real, size);
}

int Sync(sqlite3_file* file, int flags) {
    File* f = Of(file);
    // SQLite counts on everything written before a sync being covered by it, and that includes
    // held bytes.
    if (const int rc = WriteHeld(f); rc != SQLITE_OK) return rc;
    return RealMethods(f)->xSync(f->real, flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    File* f = Of(file);
    // Without this the size could come out too small by the held bytes.
    if (const int rc = WriteHeld(f); rc != SQLITE_OK) return rc;
    return RealMethods(f)->xFileSize(f->real, size);
}

int Lock(sqlite3_file* file, int level) {
    File* f = Of(file);
    if (const int rc = WriteHeld(f); rc != SQLITE_OK) return rc;
    return RealMethods(f)->xLock(f->real, level);
}

int Unlock(sqlite3_file* file, int level) {
    File* f = Of(file);
    if (const int rc = WriteHeld(f); rc != SQLITE_OK) return rc;
    return RealMethods(f)->xUnlock(f->real, level);
}

int CheckReservedLock(sqlite3_file* file, int* out) {
    File* f = Of(file);
    if (const int rc = WriteHeld(f); rc != SQLITE_OK) return rc;
    return RealMethods(f)->xCheckReservedLock(f->real, out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
    File* f = Of(file);
    if (const int rc = WriteHeld(f); rc != SQLITE_OK) return rc;
    return RealMethods(f)->xFileControl(f->real, op, arg);
}

// This and the next query ask about the device, not the contents, so nothing needs releasing.
int SectorSize(sqlite3_file* file) { return RealMethods(Of(file))->xSectorSize(Of(file)->real); }
int DeviceCharacteristics(sqlite3_file* file) { return RealMethods(Of(file))->xDeviceCharacteristics(Of(file)->real); }

int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    File* f = Of(file);
    // kMethods announces version 3 whatever the system layer offers, so its support for shared
    // memory has to be tested here.
    if (RealMethods(f)->iVersion < 2 || !RealMethods(f)->xShmMap) return SQLITE_IOERR;
    return RealMethods(f)->xShmMap(f->real, page, size, extend, out);
}
// SQLite makes the shared memory calls on the database file, where `log` is false and nothing is
// ever held, so they need no release.
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    File* f = Of(file);
    return RealMethods(f)->xShmLock(f->real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    File* f = Of(file);
    RealMethods(f)->xShmBarrier(f->real);
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    File* f = Of(file);
    return RealMethods(f)->xShmUnmap(f->real, deleteFlag);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    File* f = Of(file);
    *out = nullptr;
    // SQLITE_OK with a null pointer tells SQLite that there is no mapping, and it falls back to
    // xRead.
    if (RealMethods(f)->iVersion < 3 || !RealMethods(f)->xFetch) return SQLITE_OK;
    if (const int rc = WriteHeld(f); rc != SQLITE_OK) return rc;
    return RealMethods(f)->xFetch(f->real, offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* p) {
    File* f = Of(file);
    if (RealMethods(f)->iVersion < 3 || !RealMethods(f)->xUnfetch) return SQLITE_OK;
    return RealMethods(f)->xUnfetch(f->real, offset, p);
}

// The entries are matched by position, so their order must be that of sqlite3_io_methods; version
// 3 is what makes SQLite look as far as Fetch and Unfetch.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = Of(file);
    // SQLite calls xClose after a failed open exactly when pMethods is set, so it stays null until
    // there is something for Close to undo.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->log = (flags & SQLITE_OPEN_WAL) != 0;
    f->heldSize = 0;
    f->heldAt = 0;
    f->joined = nullptr;
    const int rc = Real(vfs)->xOpen(Real(vfs), name, f->real, flags, outFlags);
    if (!f->real->pMethods) return rc;  // nothing opened: nothing to close
    f->joined = new (std::nothrow) std::vector<unsigned char>();
    if (!f->joined) {
        // pMethods is still null here, so SQLite will not call Close and the system file must be
        // closed on the spot.
        f->real->pMethods->xClose(f->real);
        return SQLITE_NOMEM;
    }
    f->base.pMethods = &kMethods;
    return rc;
}

// The system layer gets its own sqlite3_vfs and not this one, since it may read its private data
// from there; the forwards below do the same.
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) { return Real(vfs)->xDelete(Real(vfs), name, syncDir); }
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return Real(vfs)->xAccess(Real(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return Real(vfs)->xFullPathname(Real(vfs), name, size, out);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) { return Real(vfs)->xRandomness(Real(vfs), size, out); }
int Sleep(sqlite3_vfs* vfs, int micros) { return Real(vfs)->xSleep(Real(vfs), micros); }
int CurrentTime(sqlite3_vfs* vfs, double* out) { return Real(vfs)->xCurrentTime(Real(vfs), out); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return Real(vfs)->xGetLastError ? Real(vfs)->xGetLastError(Real(vfs), size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) { return Real(vfs)->xCurrentTimeInt64(Real(vfs), out); }

const char* Register() {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    if (!real || real->iVersion < 2 || !real->xCurrentTimeInt64) return nullptr;
    // SQLite keeps the pointer and links the struct into its list of layers, so it must live as
    // long as the program.
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    // Room for File and, right behind it, the system layer's file, which Open finds at f + 1.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.mxPathname = real->mxPathname;
    vfs.zName = kName;
    vfs.pAppData = real;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    // Loading extensions is never asked of a store; the system layer's entries are kept.
    vfs.xDlOpen = real->xDlOpen;
    vfs.xDlError = real->xDlError;
    vfs.xDlSym = real->xDlSym;
    vfs.xDlClose = real->xDlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 0 keeps the system layer as the default, so only connections that ask for kName come
    // through here.
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? kName : nullptr;
}

}  // namespace

const char* Name() {
    // Registration runs once, on the first call, even with several threads; a failure is
    // remembered as null and not tried again.
    static const char* const name = Register();
    return name;
}

// Every statement of `db` must be finalised first, because sqlite3_close_v2 otherwise puts off the
// real close and the log would be blanked while still in use.
void CloseFolded(sqlite3* db, const std::string& logFile) {
    if (!db) return;
    int frames = -1, folded = -1;
    // A passive checkpoint waits for no one and can return SQLITE_OK with frames left over, so the
    // counts decide: 12 frames with 12 folded is whole, 12 with 9 is not, and the log is then left
    // for the next open to recover.
    const bool whole =
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &folded) == SQLITE_OK && frames > 0 &&
        folded == frames;
    // Stops the close from running a checkpoint of its own and deleting the log.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
    if (!whole) return;
    // No connection is left: a log whose header does not read as one holds no frame.
    const int fd = ::open(logFile.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    static constexpr unsigned char kCleared[32] = {};
    // The result may be ignored: if the header survives, the next open only recovers frames that
    // the database already holds.
    [[maybe_unused]] const ssize_t n = ::pwrite(fd, kCleared, sizeof kCleared, 0);
    ::close(fd);
}

}  // namespace eng::ScratchVfs
