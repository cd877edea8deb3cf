#pragma once

#include "platform/settings/Registry.h"

#include <QString>

// String values of the program's settings, read and written by root, key and name.

QString ReadRegString(Registry::Root root, const QString& key, const QString& name,
                      const QString& def);
bool WriteRegString(Registry::Root root, const QString& key, const QString& name,
                    const QString& text);
