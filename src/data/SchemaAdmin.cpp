/*
 * Declares the user, role and right tables, and the run and edit logs, with the SchemaColumns
 * helpers. Access rows carry a role, and RoleLnk pairs roles with TypeRole right codes. EventEdit
 * rows carry the ID_EventUser of the run during which they were made.
 */
#include "data/SchemaParts.h"

#include "data/SchemaColumns.h"

using namespace SchemaColumns;

// Users, roles and rights, the log of program runs and the audit log.
QList<TableMeta> SchemaParts::adminTables()
{
    // A hash from PasswordHash::make takes 90 characters: 13 for the method, 6 for the count, 24
    // and 44 for the base64 salt and hash, plus 3 separators. Login's width of 20 is the limit
    // that new logins are checked against.
    return {
        table("Access",
              {
                  identity("ID_Access"),
                  integer("ID_Status"),
                  integer("ID_Role"),
                  varchar("Login", 20),
                  // Holds a salted password hash, never the password itself,
                  // hence wider than a password would need.
                  varchar("Password", 128),
                  varchar("Name", 200),
                  dateTime("DateCreate"),
                  dateTime("DateEdit"),
              }),
        table("Role",
              {
                  identity("ID_Role"),
                  varchar("Name", 100),
                  varchar("Note", 250),
              }),
        table("RoleLnk",
              {
                  keyPart("ID_Role"),
                  keyPart("ID_TypeRole"),
              }),
        table("TypeRole",
              {
                  typedCode("ID_TypeRole"),
                  varchar("Name", 100),
                  varchar("Note", 250),
              }),
        table("EventUser",
              {
                  identity("ID_EventUser"),
                  integer("ID_Access"),
                  varchar("OS", 100),
                  varchar("Computer", 20),
                  varchar("Screen", 20),
                  varchar("Login", 20),
                  varchar("Name", 100),
                  dateTime("DateIn"),
                  dateTime("DateOut"),
              }),
        table("EventEdit",
              {
                  identity("ID_EventEdit"),
                  integer("ID_EventUser"),
                  dateTime("DateEdit"),
                  integer("ID_TypeEvent"),
                  integer("ID_Code"),
                  varchar("TableName", 20),
                  varchar("Note", 200),
              }),
    };
}
