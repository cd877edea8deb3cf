// Small forms on a payment record, each with one fault planted in a box
// beside a sound box of the same kind: the sweep must report the faulty box
// and leave the sound one alone. They show that the sweep finds what it is
// there to find, taking the form's word from its rule and not from the
// binding that went wrong.
#pragma once

#include "FormSweep.h"

#include <functional>

namespace FormSweep::Planted {

struct Case
{
    const char* name;
    std::function<TForm*()> make;
    // The boxes the form fixes, its word as a rule gives it.
    QSet<QString> fixed;
    // Run once the record is current: what the data layer keeps read-only.
    std::function<void()> prepare;
    // The box with the fault, and a part of what the sweep says of it.
    QString faulty;
    QString report;
};

QList<Case> cases();

// The payment editor's rule with a planted form's word on its boxes.
Rule ruleOf(const Case& planted, TForm& form);

} // namespace FormSweep::Planted
