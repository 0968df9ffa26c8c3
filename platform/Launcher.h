#pragma once

#include <QString>
#include <QStringList>

// The one road by which Zarn starts other programs (the external player, the file manager,
// links). Zarn blocks the termination signals in all its threads, and a blocked mask and
// ignored signals survive fork and exec; the started program gets the default mask and the
// default handling of every signal back, so that it can be ended normally.
//
// Arguments go to the program as they are, without a shell: names may hold blanks, quotes, "$"
// or line breaks. The program runs detached, in a session of its own, and outlives Zarn.
class TLaunchedProcess {
public:
    TLaunchedProcess() = default;
    ~TLaunchedProcess();
    TLaunchedProcess(TLaunchedProcess&& other) noexcept;
    TLaunchedProcess& operator=(TLaunchedProcess&& other) noexcept;
    TLaunchedProcess(const TLaunchedProcess&) = delete;
    TLaunchedProcess& operator=(const TLaunchedProcess&) = delete;

    // True when the program was found and executed.
    bool Started() const { return FPid > 0; }
    qint64 Pid() const { return FPid; }
    // Why it could not be started; empty when it was.
    const QString& Error() const { return FError; }

    // True once the program has ended (or never started).
    bool HasEnded() const;
    // Waits until the program has ended, at most timeoutMs; true when it has.
    bool WaitForEnd(int timeoutMs) const;

private:
    friend TLaunchedProcess LaunchProgram(const QString&, const QStringList&, const QStringList&);
    qint64 FPid = 0;
    int FPidFd = -1;
    QString FError;
};

// Starts program (a path, or a name looked up on PATH) with the arguments, in this process's
// environment with the "NAME=value" entries of environment set on top.
TLaunchedProcess LaunchProgram(const QString& program, const QStringList& arguments,
                               const QStringList& environment = {});

// Shows a native folder in the desktop's file manager: the folder goes to the file manager
// program ("xdg-open" unless SetFolderViewProgram named another) as its one argument.
TLaunchedProcess OpenFolderView(const QString& nativeFolder);
// The program OpenFolderView starts; empty gives the default back.
void SetFolderViewProgram(const QString& program);
