#pragma once
// The SQLite file layer of scratch databases (a simulated player's store and cash books,
// thrown away after the run): the system's own layer, but a write of a log frame's header
// goes out together with the page after it, in one system call instead of two. The bytes,
// their order and every other call are the same; nothing is held past the page that follows
// (a log frame's header is always followed by its page), nor past any other call on the file.
#include <string>

struct sqlite3;

namespace eng::ScratchVfs {

// The name to open a database with (sqlite3_open_v2's last argument), registered on first
// use; null when it cannot be (the system's layer is then used as it is).
const char* Name();

// Closes a scratch database that this connection alone holds (exclusive locking) with its
// log folded into the file: once a checkpoint has taken in every frame, the log's header is
// cleared, so the next open finds an empty log and writes over the same file from its start.
// (Cutting the log to nothing instead costs the file system more than all the session's
// writes: every page of it is then given back and taken anew.) A log the checkpoint did not
// take in whole is left as it is, for the next open to read back.
void CloseFolded(sqlite3* db, const std::string& logFile);

}  // namespace eng::ScratchVfs
