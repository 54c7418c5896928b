#pragma once
// The SQLite file layer of scratch databases (a simulated player's store and cash books,
// thrown away after the run): the system's own layer, but a write of a log frame's header
// goes out together with the page after it, in one system call instead of two. The bytes,
// their order and every other call are the same; nothing is held past the page that follows
// (a log frame's header is always followed by its page), nor past any other call on the file.
namespace eng::ScratchVfs {

// The name to open a database with (sqlite3_open_v2's last argument), registered on first
// use; null when it cannot be (the system's layer is then used as it is).
const char* Name();

}  // namespace eng::ScratchVfs
