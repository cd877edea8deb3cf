#pragma once

#include "platform/db/DataSource.h"

#include <QPointer>

// Points a bound receiver at another data source: the old source's
// connections to the receiver are dropped. False when `source` is the one it
// already follows (nothing changes then).
inline bool switchSource(QPointer<DataSource>& current, DataSource* source, QObject* receiver)
{
    if (current == source)
        return false;
    if (current)
        QObject::disconnect(current, nullptr, receiver, nullptr);
    current = source;
    return true;
}
