#pragma once

#include "platform/db/TableMeta.h"

// The declarative tables, one function per group; Schema joins them.
namespace SchemaParts {

QList<TableMeta> journalTables();
QList<TableMeta> partyTables();
QList<TableMeta> catalogueTables();
QList<TableMeta> adminTables();
QList<TableMeta> classifierTables();

} // namespace SchemaParts
