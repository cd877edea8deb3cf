/*
 * Reads and writes one string setting per call, each call building a fresh Registry on the given
 * root.
 */
#include "common/StringSettings.h"

QString ReadRegString(Registry::Root root, const QString& key, const QString& name,
                      const QString& def)
{
    return Registry(root).readString(key, name, def);
}

bool WriteRegString(Registry::Root root, const QString& key, const QString& name,
                    const QString& text)
{
    // The write's success is whatever the Registry's writeString reports.
    return Registry(root).writeString(key, name, text);
}
