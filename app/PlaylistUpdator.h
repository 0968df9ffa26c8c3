#pragma once

#include "audio/Utils.h"

#include <QString>
#include <QThread>
#include <functional>

// Reads the audio details of the playlist's files on a worker thread. The rows are taken from
// and stored into the list on the user-interface thread, by calls the worker waits for; only
// the file reading runs in the worker. Once asked to stop it makes no further call.
//
// Whoever stops it must keep processing messages until it has ended, since a call of the
// worker may be waiting for the user-interface thread.
class TPlaylistUpdator : public QThread {
    Q_OBJECT
public:
    // On the user-interface thread: the path of row index, false when the row is gone or needs
    // no reading.
    using TFetchItem = std::function<bool(int index, QString& path)>;
    // On the user-interface thread: the details read for row index from path.
    using TStoreItem = std::function<void(int index, const QString& path, const TMP3Info& info)>;

    // total: the number of rows to walk. context: the object (on the user-interface thread)
    // whose thread runs the calls.
    TPlaylistUpdator(QObject* context, int total, TFetchItem fetch, TStoreItem store);
    ~TPlaylistUpdator() override;

    int Total() const { return FTotal; }

protected:
    void run() override;

private:
    QObject* FContext;
    int FTotal;
    TFetchItem FFetch;
    TStoreItem FStore;
};
