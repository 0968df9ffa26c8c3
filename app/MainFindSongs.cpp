// Finding songs: the menu command, the window, and what its rows do in the main window.
#include "app/Main.h"

#include "browser/FindSongs.h"
#include "lang/AppError.h"
#include "player/Player.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

void TfMain::CreateFindSongsCommands()
{
    menuFindSongs = NewAction(this, "menuFindSongs", QStringLiteral("Najít skladby..."));
    menuFindSongs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    menuFindSongs->setShortcutContext(Qt::ApplicationShortcut);
    menuProgram->insertAction(menuCatalogProperties, menuFindSongs);
    menuProgram->insertSeparator(menuCatalogProperties);
    WireCommand(menuFindSongs, &TfMain::menuFindSongsClick);
}

void TfMain::menuFindSongsClick()
{
    if (!FFindSongs) {
        FFindSongs = new TfFindSongs(this);
        FFindSongs->OnShowFile = [this](const TSongHit& hit) {
            Guarded([this, &hit] {
                // The folder and the row are shown in the main window, which comes forward.
                PageControl->setCurrentWidget(TabMain);
                FindFileInCatalog(hit.Path);
                activateWindow();
                raise();
            });
        };
        FFindSongs->OnPlay = [this](const QList<TSongHit>& hits) { Guarded([this, &hits] { PlayFoundSongs(hits); }); };
    }
    FFindSongs->show();
    FFindSongs->raise();
    FFindSongs->activateWindow();
    FFindSongs->EditFind->setFocus();
    FFindSongs->EditFind->selectAll();
}

void TfMain::PlayFoundSongs(const QList<TSongHit>& hits)
{
    QStringList files;
    for (const TSongHit& h : hits)
        files << h.Path;
    // Repeated for as long as the user inserts the disc and answers OK; the disc asked for is
    // that of the first file.
    for (;;) {
        if (files.isEmpty() || !FPlayer)
            return;
        const bool result = files.size() == 1 ? FPlayer->PlayFile(files.first()) : FPlayer->PlayList(files);
        if (result || !AskForDisk(hits.first().DiskID))
            return;
    }
}
