#pragma once

#include "platform/script/ScriptError.h"

#include <QTest>
#include <QVariant>

namespace ScriptChecks {

// Null, or the same type and value.
inline void compareValue(const QVariant& actual, const QVariant& expected)
{
    if (!expected.isValid()) {
        QVERIFY2(!actual.isValid() || actual.isNull(), qPrintable(actual.toString()));
        return;
    }
    QCOMPARE(actual.typeId(), expected.typeId());
    QCOMPARE(actual, expected);
}

// Runs the action and checks that it fails with exactly this text.
template <typename Action> void expectError(Action action, const QString& message)
{
    try {
        action();
        QFAIL("no error");
    } catch (const script::ScriptError& error) {
        QCOMPARE(error.text(), message);
    }
}

} // namespace ScriptChecks
