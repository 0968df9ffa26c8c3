#include "app/PlaylistUpdator.h"

#include <QMetaObject>

TPlaylistUpdator::TPlaylistUpdator(QObject* context, int total, TFetchItem fetch, TStoreItem store)
    : FContext(context), FTotal(total), FFetch(std::move(fetch)), FStore(std::move(store))
{
}

TPlaylistUpdator::~TPlaylistUpdator()
{
    requestInterruption();
    wait();
}

void TPlaylistUpdator::run()
{
    TMP3Info info;
    // Any error ends the walk; the remaining rows keep empty details. Errors of the calls are
    // caught on the user-interface thread, where they happen, and end the walk from here.
    bool failed = false;
    try {
        for (int index = 0; index < FTotal && !failed && !isInterruptionRequested(); ++index) {
            QString path;
            bool have = false;
            QMetaObject::invokeMethod(
                FContext,
                [&] {
                    try {
                        // The stop may have come while this call waited in the queue.
                        if (!isInterruptionRequested())
                            have = FFetch(index, path);
                    } catch (...) {
                        failed = true;
                    }
                },
                Qt::BlockingQueuedConnection);
            if (!have || failed)
                continue;
            ClearMP3Info(info);
            FillMP3Info(path, info);
            QMetaObject::invokeMethod(
                FContext,
                [&] {
                    try {
                        if (!isInterruptionRequested())
                            FStore(index, path, info);
                    } catch (...) {
                        failed = true;
                    }
                },
                Qt::BlockingQueuedConnection);
        }
    } catch (...) {
    }
}
