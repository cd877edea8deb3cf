#pragma once

#include "platform/report/FunctionRegistry.h"
#include "platform/report/ReportScope.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

class TDM1;

// Which of the library's functions a script gets. A report's script gets all
// of them; catalogue formulas of estimates get none that writes data or runs
// an SQL text.
enum class TarnProfile
{
    Report,
    Formula
};

// What the functions reach outside the script.
struct TarnLinks
{
    // The journal data module: datasets by "dm1." / "dm2." / "dm4." path, the
    // SQL query of QuerySQL and the user's rights.
    TDM1* dm1 = nullptr;
    // Evaluate: the value of an expression of the main report's script.
    std::function<QVariant(const QString& expression)> evaluate;
    // SeekIKN: the main window's address lookup of a cadastral number, which
    // sets the report variables Name_Area, Name_Region, Name_Advice, Name_Place.
    std::function<void(const QString& ikn)> seekIKN;
};

// The program's library of report-script functions under the category
// "Tarn функции": amounts and dates in words, initials, loose number
// conversion, the data modules' datasets by path, an SQL query, Evaluate,
// the address names of a cadastral number and capitalisation.
//
// Templates act with the rights of the user who prints them: SetValue is
// refused on a journal table the user may not change, and QuerySQL only reads.
class TfrxTarnLib
{
public:
    // Extends a script: registers the category, the constants and the
    // functions of the profile, all with one call handler (the standard type
    // names of the declarations are the registry's own). The
    // registered functions keep the instance, so it lives as long as the script.
    static std::shared_ptr<TfrxTarnLib> Create(report::FunctionRegistry& script, TarnLinks links,
                                               TarnProfile profile = TarnProfile::Report);

    static const QString& Category();
    // The 21 declaration texts as template authors see them.
    static const QStringList& Declarations();

    // The call handler: the function's name upper-cased and its arguments as
    // the declaration converted them. A name it does not know (or one the
    // profile leaves out) gives an empty result.
    QVariant CallMethod(const QString& methodName, const QVariantList& params) const;

    static QString UpperFirst(const QString& text);

    TarnProfile profile() const { return m_profile; }

    TfrxTarnLib(TarnLinks links, TarnProfile profile);

private:
    bool inProfile(const QString& methodName) const;
    QVariant dataFunction(const QString& methodName, const QVariantList& params) const;
    QVariant QuerySQL(const QString& text) const;
    void SetValue(const QString& path, const QString& field, const QVariant& value) const;

    TarnLinks m_links;
    TarnProfile m_profile;
};

// Where catalogue formulas of estimates are evaluated: every name the main
// report's expressions read, and the library's functions of the formula
// profile only (Evaluate included, which stays inside this scope).
class TarnFormulaScope : public report::ReportScope
{
public:
    TarnFormulaScope(const report::Report& mainReport, TarnLinks links);
    TarnFormulaScope(const TarnFormulaScope&) = delete;
    TarnFormulaScope& operator=(const TarnFormulaScope&) = delete;

    bool identifier(const QString& name, QVariant& value) const override;
    bool call(const QString& name, const QVariantList& args, QVariant& result) const override;
    // Raises script::ScriptError or AppError for a formula that fails.
    QVariant evaluate(const QString& formula) const;

    const report::FunctionRegistry& functions() const { return m_functions; }

private:
    report::FunctionRegistry m_functions;
};
