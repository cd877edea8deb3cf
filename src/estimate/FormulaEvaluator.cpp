/*
 * Builds a formula evaluator that knows only the standard script functions and their constants,
 * and converts a formula's result to a number. One scope is created and shared by every call of
 * the returned function, so all evaluations reuse a single function registry. formulaNumber takes
 * integers and floats as they are and reads texts in the workstation's number format.
 */
#include "estimate/FormulaEvaluator.h"

#include "platform/report/FunctionRegistry.h"
#include "platform/report/StandardFunctions.h"
#include "platform/script/Expression.h"
#include "platform/script/Values.h"
#include "platform/text/AppError.h"
#include "platform/text/DelphiFormat.h"

#include <memory>

namespace estimate {

namespace {

// Names a formula may use: the standard functions and their constants, nothing else.
class StandardScope : public script::Resolver
{
public:
    StandardScope() { report::addStandardFunctions(m_functions); }

    bool identifier(const QString& name, QVariant& value) const override
    {
        return m_functions.constant(name, value);
    }
    bool call(const QString& name, const QVariantList& args, QVariant& result) const override
    {
        return m_functions.call(name, args, result);
    }

private:
    report::FunctionRegistry m_functions;
};

} // namespace

FormulaEvaluator standardFormulaEvaluator()
{
    auto scope = std::make_shared<const StandardScope>();
    // The lambda holds the shared pointer, so the scope lives as long as any copy of the evaluator
    // does.
    return [scope](const QString& formula) {
        return script::Expression::parse(formula).evaluate(*scope);
    };
}

double formulaNumber(const QVariant& value)
{
    using script::values::Kind;
    switch (script::values::kindOf(value)) {
    case Kind::Integer:
    case Kind::Float:
        return value.toDouble();
    case Kind::String:
        return DelphiFormat::strToFloat(value.toString());
    default:
        // Any other kind of value raises a ConversionError, whose message shows the value as
        // script text.
        throw ConversionError(DelphiFormat::floatErrorText(script::values::toText(value)));
    }
}

} // namespace estimate
