#pragma once
// The browser build's data directory lives in memory, copied into the browser's IndexedDB
// (the page mounts it and loads it before the program starts). This keeps the copy up to
// date: every SQLite commit of any database (the store, the cash books) asks the page to
// copy what changed, once the current frame is done; the page copies again when it is
// hidden or closed. Native builds have the real disk and never call it.
namespace eng {

class WebPersistence {
public:
    // Hooks every SQLite connection opened from now on (call once, before the stores open).
    static void Install();
    // Asks the page for a copy at the end of this frame (several asks make one copy).
    static void SyncSoon();
};

}  // namespace eng
