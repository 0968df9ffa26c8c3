#pragma once

#include <QString>
#include <functional>

class QObject;

// The file-open, file-save and folder choosers of the program, behind one small interface, so
// that tests answer them without a dialog on the screen. The program installs the real dialogs
// (Qt's) at start-up; with nothing installed every chooser answers "cancelled".
struct TChooserRequest {
    enum TKind { OpenFile, SaveFile, Folder };
    TKind Kind = OpenFile;
    QObject* Owner = nullptr;   // the window the dialog belongs to (a QWidget), may be null
    QString Title;
    // Filter in the program's own form: "Katalogy (*.gdb)|*.gdb|Všechny soubory (*.*)|*.*".
    QString Filter;
    QString DefaultExt;         // added to a typed name without extension ("gdb", "*.gdb")
    QString InitialDir;
    QString FileName;           // preset file name
    bool MustExist = false;     // open: the chosen file must exist
    bool OverwritePrompt = false; // save: ask before replacing an existing file
};

// Answers a request with the chosen native path, or an empty text when the user cancelled.
using TChooserFunc = std::function<QString(const TChooserRequest&)>;

// Runs a chooser: the test responder when one is installed, else the installed dialogs.
QString RunChooser(const TChooserRequest& request);

// The real dialogs; installed once by the program.
void SetChooserBackend(TChooserFunc backend);
// A test's answerer; replaces the dialogs while set. Pass an empty function to remove it.
void SetChooserResponder(TChooserFunc responder);

// Converts the program's "text|mask|text|mask" filter into Qt's "text;;text" form, adding the
// masks to texts that do not show them.
QString QtFilterFromPipes(const QString& filter);
