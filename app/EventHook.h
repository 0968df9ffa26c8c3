#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

// Runs a handler for the events a widget raises without a signal of their own.
class TEventHook : public QObject {
public:
    // A handler that only watches.
    TEventHook(QObject* parent, std::function<void(QEvent*)> f)
        : QObject(parent), FHandler([g = std::move(f)](QEvent* e) {
              g(e);
              return false;
          })
    {
    }
    // A handler that answers true to consume the event.
    static TEventHook* Consuming(QObject* parent, std::function<bool(QEvent*)> f)
    {
        auto* hook = new TEventHook(parent, std::function<void(QEvent*)>());
        hook->FHandler = std::move(f);
        return hook;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (FHandler(event))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QEvent*)> FHandler;
};
