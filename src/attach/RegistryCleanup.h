#pragma once

#include <QString>

// After an attach: for every program whose word the database name holds,
// removes the leftover "AttachDBFileName" from its data source and resets its
// "Version" where that value exists. Keys that do not exist are left alone.
// A program key that cannot be written gives the rights message; the other
// programs are still processed.
namespace RegistryCleanup {

void clean(const QString& databaseName);

QString rightsMessage();

} // namespace RegistryCleanup
