#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <vector>

namespace report {

// How a declared type converts the arguments passed to a function.
enum class TypeKind
{
    Integer,
    Boolean,
    Float,
    Char,
    String,
    Variant,
    Array,
    Constructor
};

struct FunctionParameter
{
    QString name;
    QString type;
};

// A function or procedure that an extension module adds to report scripts
// and expressions, known by its declaration text, e.g.
// "Function SumWrite( Summ: Extended; ShowCent: Boolean): String //...".
struct ReportFunction
{
    using Body = std::function<QVariant(const QVariantList& arguments)>;

    QString declaration; // as registered, description included
    QString name;
    QString category;
    QString description; // the text after "//" unless given apart
    std::vector<FunctionParameter> parameters;
    QString resultType; // empty for a procedure
    Body body;

    bool isProcedure() const { return resultType.isEmpty(); }
};

// The functions, types and constants of the extension modules; names ignore
// case. The usual Pascal type names are known from the start.
class FunctionRegistry
{
public:
    FunctionRegistry();

    void addCategory(const QString& category);
    void addType(const QString& name, TypeKind kind);
    void addConstant(const QString& name, const QVariant& value);
    // Raises ReportError for a declaration that does not parse or names an
    // unknown type. A later function of the same name replaces the earlier.
    const ReportFunction& addFunction(const QString& declaration, const QString& category,
                                      ReportFunction::Body body, const QString& description = {});

    const ReportFunction* function(const QString& name) const;
    const std::vector<ReportFunction>& functions() const { return m_functions; }
    const QStringList& categories() const { return m_categories; }
    bool constant(const QString& name, QVariant& value) const;

    // Converts the arguments as declared and runs the function; false when no
    // function has that name. Raises ReportError for a wrong argument count.
    bool call(const QString& name, const QVariantList& arguments, QVariant& result) const;

    // The value converted to a declared type kind (Null stays Null).
    static QVariant convert(const QVariant& value, TypeKind kind);

private:
    ReportFunction parse(const QString& declaration) const;
    TypeKind kindOf(const QString& type) const;

    std::vector<ReportFunction> m_functions;
    QHash<QString, int> m_byName; // upper-cased name -> index
    QHash<QString, TypeKind> m_types;
    QHash<QString, QVariant> m_constants;
    QStringList m_categories;
};

} // namespace report
