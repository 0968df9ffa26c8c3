/*
 * Builds on CatalogTest's fresh catalog. SetUp creates the icon set over Images and the TZarnTree
 * over TreeWidget, and tests add disks, folders and files with the helpers below before loading
 * the tree. Each helper inserts one row through InsertRow and checks that it got a positive ID
 * back.
 */
#pragma once

#include "browser/Icons.h"
#include "browser/TreeView.h"
#include "tests/support/CatalogFixture.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QTreeWidget>
#include <memory>

// A fresh catalog, a tree view with its TZarnTree, and small helpers that write rows the way the
// scanner does.
class BrowserTest : public CatalogTest {
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        Icons = std::make_unique<TIcons>(&Images);
        Tree = std::make_unique<TZarnTree>(&TreeWidget, Icons.get());
    }
    void TearDown() override
    {
        // The tree is destroyed first, the reverse of SetUp's order, before CatalogTest's own
        // teardown runs.
        Tree.reset();
        CatalogTest::TearDown();
    }

    // A disk row and its root folder; returns the root folder's ID.
    int Disk(const QString& name, const QString& path)
    {
        const int disk = InsertRow("insert into DISKS (NAME, SERIAL, PATH) values (?, '00000000', ?)",
                                   QVariantList{name, path});
        EXPECT_GT(disk, 0);
        const int folder = InsertRow("insert into FOLDERS (NAME, PATH, IDDISK, PARENTID) values (?, ?, ?, NULL)",
                                     QVariantList{name, path, disk});
        EXPECT_GT(folder, 0);
        FDiskOf[folder] = disk;
        return folder;
    }
    int Folder(const QString& name, const QString& path, int parentID)
    {
        const int id = InsertRow("insert into FOLDERS (NAME, PATH, IDDISK, PARENTID) values (?, ?, NULL, ?)",
                                 QVariantList{name, path, parentID});
        EXPECT_GT(id, 0);
        return id;
    }
    // IDFOLDER is the given folder, but IDDISK defaults to 1 whatever ID Disk returned; every
    // other column gets a fixed tag value.
    int File(int folderID, const QString& name, int duration, int size, int diskID = 1)
    {
        const int id = InsertRow("insert into FILES (IDFOLDER, IDDISK, PATH, DURATION, FILESIZE, BITRATE, CHANMODE, "
                                 "SAMPLERATE, TRACK, ALBUM, TITLE, ARTIST, GENRE, RELEASED, COMMENT) values "
                                 "(?, ?, ?, ?, ?, 128, 'Stereo', 44100, '1', 'Album', 'Title', 'Artist', 'Rock', "
                                 "'1999', 'Comment')",
                                 QVariantList{folderID, diskID, name, duration, size});
        EXPECT_GT(id, 0);
        return id;
    }

    struct AppFirst {
        AppFirst() { EnsureTestApp(); }
    } FAppFirst; // the widgets below need the application
    QTreeWidget TreeWidget;
    TImageList Images;
    std::unique_ptr<TIcons> Icons;
    std::unique_ptr<TZarnTree> Tree;
    QHash<int, int> FDiskOf;
};
