// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Watches the events of one object and hands them to a function, for as
// long as it lives; the function returning true swallows the event.

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

class EventWatch : public QObject {
public:
    EventWatch(QObject* watched, std::function<bool(QObject*, QEvent*)> handler) : FHandler(std::move(handler))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override { return FHandler(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> FHandler;
};
