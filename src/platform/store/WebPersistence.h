#pragma once
// The browser build's data directory: the page keeps it in memory, loaded from the
// browser's storage before the program starts. Two copies keep it there:
// - every SQLite database (the store, the cash books) is copied whole into the page's
//   localStorage when SQLite syncs it at a commit, before the commit returns: a commit is
//   durable when it returns, as on the desktop. The databases keep a rollback journal (the
//   VFS below has no shared memory, so SQLite does not take WAL), so the file alone is the
//   committed state at that moment. The page puts these copies back over the rest at load.
// - the call logs' lines beyond IndexedDB's copy go there too at each such sync, before the
//   database's copy (the logs write their lines before a store commit): a killed tab keeps
//   every line logged before a commit it keeps.
// - the whole directory (call logs, debug log) is copied into IndexedDB after each commit,
//   once the frame's code is done, and when the tab is hidden or closed.
// Native builds have the real disk and never call it.
namespace eng {

class WebPersistence {
public:
    // Makes the copying VFS SQLite's default (call once, before any database opens).
    static void Install();
    // Asks the page for a copy of the directory into IndexedDB at the end of this frame
    // (several asks make one copy).
    static void SyncSoon();
};

}  // namespace eng
