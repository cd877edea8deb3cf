#pragma once

#include <QMetaType>

enum class DatasetState
{
    Inactive,
    Browse,
    Edit,
    Insert,
    CalcFields
};

Q_DECLARE_METATYPE(DatasetState)

// How a transaction level ended, as the datasets that joined it are told.
enum class LevelEnd
{
    Committed,
    RolledBack,
    // The outermost level's commit went to the server and what became of it
    // could not be learned: its work may be in the database or not.
    OutcomeUnknown
};
