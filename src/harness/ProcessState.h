#pragma once
// The process-long static state of every subsystem, back to its values at process start.
// Tests that play several launches in one process call this between them (a relaunch).
void ResetProcessStateForTests();
