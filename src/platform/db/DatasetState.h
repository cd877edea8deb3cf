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
