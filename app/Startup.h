#pragma once

// The program from start to end, in the order the program has always kept:
//  1. the application object, title "Zarn";
//  2. the single-instance check (mutex "Zarn_v10"; a second start brings the first to the front
//     and ends without a window);
//  3.-5. the main window and its creation handler, then the data module;
//  6. the start-up catalog;
//  7. the message loop, until the main window closes; then the destruction order.
int RunZarn(int argc, char* argv[]);

// Step 2: true when another instance holds the mutex; that instance's main window (the first
// top-level window whose title begins with "Zarn") was then sent WM_USER + 1, waiting for it
// at most timeoutMs. The mutex taken here is held until the process ends.
bool AlreadyRunning(int timeoutMs = 5000);

// Steps 3 to 6 and the releasing after the loop, for the program and for tests: creates fMain
// and DM and opens the start-up catalog; FinishProgram frees them in the destruction order.
void StartProgram();
void FinishProgram();

// SIGTERM and SIGINT close the main window through the normal exit order: blocked in every
// thread from the start (platform/ProcessSignals.h), they are read by the event loop.
void InstallTerminationHandlers();
