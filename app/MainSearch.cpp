// Finding things in the catalog tab: the search bar above the tree, which selects folders by
// part of their name as the user types, and the way from a file's path to its folder and row.
#include "app/Main.h"

#include "app/EventHook.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"
#include "catalog/SQL.h"
#include "lang/AppError.h"
#include "platform/Drives.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A catalog path: drive letter, colon, separator.
bool IsCatalogPath(const QString& path)
{
    return path.size() >= 3 && path.at(0).isLetter() && path.at(1) == u':' && (path.at(2) == u'\\' || path.at(2) == u'/');
}

// A character that names something: no control character, no shortcut.
bool IsTypedCharacter(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = e->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

QTreeWidgetItem* Sibling(QTreeWidget* tree, QTreeWidgetItem* node, int step)
{
    QTreeWidgetItem* parent = node->parent();
    if (parent)
        return parent->child(parent->indexOfChild(node) + step);
    return tree->topLevelItem(tree->indexOfTopLevelItem(node) + step);
}

} // namespace

void TfMain::CreateSearchCommands()
{
    TreeView->installEventFilter(TEventHook::Consuming(TreeView, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        // Typing while a node's label is edited goes to the label's editor, not here.
        if (!IsTypedCharacter(key))
            return false;
        const QString text = key->text();
        Guarded([this, text] { ShowSearchBar(text); });
        return true;
    }));
    EditSearch->installEventFilter(TEventHook::Consuming(EditSearch, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        bool consumed = false;
        Guarded([this, e, &consumed] { consumed = EditSearchKeyPress(static_cast<QKeyEvent*>(e)); });
        return consumed;
    }));
    connect(btnCloseSearch, &QToolButton::clicked, this, [this] { PanelSearch->hide(); });
}

void TfMain::ShowSearchBar(const QString& text)
{
    PanelSearch->show();
    EditSearch->setFocus();
    EditSearch->setText(text);
    EditSearch->deselect();
    EditSearch->setCursorPosition(int(text.size()));
    SearchTree(text.toLower());
}

bool TfMain::EditSearchKeyPress(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        PanelSearch->hide();
        TreeView->setFocus();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        QTreeWidgetItem* node = TreeView->currentItem();
        if (node) {
            const bool down = event->key() == Qt::Key_Down;
            QTreeWidgetItem* next = (event->modifiers() & Qt::ShiftModifier)
                                        ? (down ? NextNode(node) : PrevNode(node))
                                        : Sibling(TreeView, node, down ? 1 : -1);
            if (next) {
                TreeView->setCurrentItem(next);
                TreeView->scrollToItem(next);
            }
        }
        return true;
    }
    default:
        break;
    }
    // The box's text with the new character at its end, before the box inserts it.
    if (IsTypedCharacter(event))
        SearchTree((EditSearch->text() + event->text()).toLower());
    return false;
}

bool TfMain::SearchTree(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QTreeWidgetItem* node = TreeView->topLevelItem(0); node; node = NextNode(node)) {
        if (node->text(0).toLower().contains(text)) {
            TreeView->setCurrentItem(node); // fills the list
            TreeView->scrollToItem(node);   // opens its ancestors
            return true;
        }
    }
    return false;
}

bool TfMain::FindFileInCatalog(const QString& path)
{
    // The players hold native paths; the catalog's are drive paths.
    QString catalogPath = IsCatalogPath(path) ? path : Drives::ToCatalog(path);
    catalogPath.replace(u'/', u'\\');
    const qsizetype slash = catalogPath.lastIndexOf(u'\\');
    if (!IsCatalogPath(catalogPath) || slash < 2 || slash == catalogPath.size() - 1)
        return false;
    const QString fileName = catalogPath.mid(slash + 1);
    const QString dir = catalogPath.left(slash == 2 ? 3 : slash);
    const QString drive = catalogPath.left(2).toUpper();
    // Letter case is folded by one function on both sides, for folders and for the file.
    const QString foldedName = fileName.toCaseFolded();

    // The folders spelled as dir without regard to case, from the tree's path index.
    const QList<QTreeWidgetItem*> candidates = ZarnTree->Paths().FindAll(dir);

    QTreeWidgetItem* foundNode = nullptr;
    int foundId = 0;
    bool sameDrive = false;
    for (QTreeWidgetItem* node : candidates) {
        const TTreeObject* d = NodeData(node);
        if (!d)
            continue;
        TMyQuery q(DM);
        q.Open(QStringLiteral("select id, path from files where idfolder=:idfolder"), d->FolderID);
        int id = 0;
        bool exact = false;
        for (q.First(); !q.Eof() && !exact; q.Next()) {
            const QString name = q.FieldByName(QStringLiteral("PATH")).toString();
            if (name == fileName) {
                id = q.FieldByName(QStringLiteral("ID")).toInt();
                exact = true;
            } else if (id == 0 && name.toCaseFolded() == foldedName) {
                id = q.FieldByName(QStringLiteral("ID")).toInt();
            }
        }
        if (id == 0)
            continue;
        const bool same = d->Path.left(2).toUpper() == drive;
        if (!foundNode || (same && !sameDrive)) {
            foundNode = node;
            foundId = id;
            sameDrive = same;
        }
        if (sameDrive)
            break;
    }
    if (!foundNode)
        return false;

    TreeView->setCurrentItem(foundNode); // refills the list
    TreeView->scrollToItem(foundNode);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListView->topLevelItem(i);
        const TZarnLVItem* item = RowItem(row);
        // A folder row may carry the same number as the file.
        if (item && !item->IsFolder && item->ID == foundId) {
            row->setSelected(true);
            ListView->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
            ListView->scrollToItem(row);
            break;
        }
    }
    return sameDrive;
}
