#pragma once

// SIGTERM and SIGINT (a desktop logout, Ctrl+C) must end the program through its normal exit,
// on the main thread, and must never interrupt the database engine's threads. So they are
// blocked in every thread from the very start and read from a descriptor by the event loop.

// Blocks both signals in the calling thread, and so in every thread it creates later. Call it
// first thing in main. Start other programs through LaunchProgram (platform/Launcher), which
// gives them the default mask and handling back; QProcess may start children without fork(),
// past the handler registered here.
void BlockTerminationSignals();
// A descriptor that becomes readable when one of the signals arrives (-1 on failure); read
// the pending ones with ReadTerminationSignals.
int TerminationSignalFd();
// Reads every pending signal; answers the number of the last one (0 when none was pending).
int ReadTerminationSignals(int fd);
// Unblocks both signals in the calling thread (the child of a fork, before exec).
void RestoreTerminationSignals();
