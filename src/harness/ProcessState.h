#pragma once
// The process-long static state of every subsystem, back to its values at process start.
// Tests, and the session runner, call this between launches played in one process (a relaunch).
// `keepLevelData`: the loaded level data stays (the session runner puts back a fresh copy).
void ResetProcessStateForTests(bool keepLevelData = false);
