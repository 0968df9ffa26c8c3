#pragma once

// The batch mode: the same add and update runs as the scanning dialog, for scripts and servers,
// without a window:
//
//   zarn --catalog FILE [--create] [--skip-existing] [--delete-missing]
//        (--add PATH | --update PATH)...
//
// PATH is a catalog path (D:\Music) or a folder of this machine (/media/usb/Music), which is
// turned into a catalog path through the drive letters. Each --add is one single-path add: a
// disk already in the catalog with the same path and volume serial is updated instead (or left
// alone with --skip-existing). --update brings the disk with that path (and, when several have
// it, the current volume serial) up to date; an update that finds no file at all deletes
// nothing unless --delete-missing is given. One summary line per disk goes to standard output.
//
//   zarn --catalog FILE --find TEXT
//
// prints the files whose title, artist, album or file name has a word beginning with each word
// of TEXT (SongIndex.h), one tab-separated line each (title, artist, album, duration, disk name,
// catalog path), and nothing when nothing matches.
//
// Exit codes: 0 done (also when nothing was found); 1 bad command line; 2 the catalog cannot be opened or created; 3 a path
// was not found, a disk could not be written or brought up to date, or something could not be
// stored.

#include <QString>
#include <memory>

class TDM;

// The catalog of one batch command, made the program's data module while this lives. Open
// says on standard error why a catalog cannot be opened.
class TBatchCatalog {
public:
    TBatchCatalog();
    ~TBatchCatalog();
    TBatchCatalog(const TBatchCatalog&) = delete;
    TBatchCatalog& operator=(const TBatchCatalog&) = delete;
    bool Open(const QString& catalog);
    TDM& Module() { return *FDM; }

private:
    std::unique_ptr<TDM> FDM;
};

// True when the command line asks for the batch mode (it names --catalog, --add or --update).
bool IsBatchCommandLine(int argc, char* argv[]);
int RunBatch(int argc, char* argv[]);
// The batch mode's options, as printed after a bad command line and by --help.
const char* BatchUsage();
