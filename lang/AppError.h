#pragma once

#include <exception>
#include <utility>

// The program's general error handler. No exception may cross the Qt event loop, so every
// command handler runs its work through Guarded: an exception ends the command, its text is
// shown in the program's message dialog (as an error with OK) and the program runs on. Database
// failures surface here as EDatabaseError from TMyQuery.
void HandleException(std::exception_ptr error);

// Runs f; true when it ended normally, false when it threw (the error was shown).
template <typename F>
bool Guarded(F&& f)
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}
