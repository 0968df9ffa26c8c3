/*
 * Routes the program's chooser requests to Qt's dialogs. InstallFileDialogs registers
 * RunFileDialog as the chooser backend. RunFileDialog turns each request into a folder picker or a
 * file dialog for opening or saving, and returns the chosen path or an empty string when the user
 * cancels.
 */
#include "app/FileDialogs.h"

#include "platform/Chooser.h"

#include <QFileDialog>
#include <QWidget>

namespace {

QString RunFileDialog(const TChooserRequest& r)
{
    // If the owner is not a widget, the cast yields null and the dialog opens without a parent.
    auto* owner = qobject_cast<QWidget*>(r.Owner);
    if (r.Kind == TChooserRequest::Folder)
        return QFileDialog::getExistingDirectory(owner, r.Title, r.InitialDir, QFileDialog::ShowDirsOnly);
    QFileDialog dialog(owner, r.Title, r.InitialDir);
    dialog.setNameFilter(QtFilterFromPipes(r.Filter));
    QString ext = r.DefaultExt;
    // The default extension is stripped of "*" and ".", so "*.mp3" becomes the suffix "mp3".
    ext.remove(QStringLiteral("*")).remove(QLatin1Char('.'));
    if (!ext.isEmpty())
        dialog.setDefaultSuffix(ext);
    if (r.Kind == TChooserRequest::SaveFile) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.OverwritePrompt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(r.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!r.FileName.isEmpty())
        dialog.selectFile(r.FileName);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) returns an empty string when nothing was selected.
    return dialog.selectedFiles().value(0);
}

} // namespace

void InstallFileDialogs()
{
    SetChooserBackend(RunFileDialog);
}
