#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <utility>

class Connection;
class Dataset;
class SqlDialect;
class TDM1;

// Rules of the rows that belong to an agreement (plots, right holders,
// documents, visits, tasks and services) and of the land registry they are
// taken from, which their editors share. Every typed value is bound.
namespace AgreementDetails {

// The current agreement of the journal: its key and its executor firm (0 without one).
int currentAgreement(const TDM1& dm1);
int currentExecutor(const TDM1& dm1);
// The executor firm of an agreement by key; 0 when it has none.
int executorOf(Connection& connection, int agreement);

// The surname of a person; empty when there is none of that key.
QString personFamily(Connection& connection, int person);

// The key of the classifier row named by the trimmed text (letter case
// ignored), added in a transaction of its own when there is none, so that
// a typed code is allocated safely; Null for a blank text.
QVariant classifierKey(TDM1& dm1, Dataset& classifier, const QString& keyField,
                       const QString& text);

// The person of that surname (the first found, letter case ignored), or a
// new one with its dative and genitive forms who, for a firm customer of the
// current agreement, joins that firm's staff. Its key; Null for a blank name.
QVariant customerSidePerson(TDM1& dm1, const QString& family);

// --- tasks and services ---
// A task's percent of the agreement's sum, rounded to a whole number (a half
// to the even one) in floating point, so a tiny agreement's sum gives a huge
// percent rather than a wrapped one; 0 when the agreement's sum is not above 0.
double taskPercent(double taskSum, double agreementSum);
// The task's sum for a percent of the agreement's sum, to the kopeck (the
// hundredths rounded half to even); nothing when either is not above 0.
std::optional<double> taskSumForPercent(double percent, double agreementSum);
// A service's sum as its percent of its task's sum (not rounded), the task
// found by its key; nothing when the task or a percent above 0 is missing.
std::optional<double> serviceSumForPercent(Connection& connection, int task, double percent);

// --- calendar plans ---
// Stages of the current template (TbListPlanLnk, by number) whose name no
// stage of the current agreement has (letter case ignored) appended to its
// plan with their term; the number added.
int addStagesFromTemplate(TDM1& dm1);
// Stages of the current template (QbListPlan's row) copied from the
// agreement's plan, numbered 1, 2, 3 … in the plan's order.
void addTemplateStagesFromPlan(TDM1& dm1);
// Deletes the current template with its stages.
void deletePlanTemplate(TDM1& dm1);

// --- change history ---
// The change log of one record: its rows' text with the parameters :Tag and
// :Code, the record's key (0 for none) and the caption of its kind. A tag of
// no known kind selects no row.
struct HistoryQuery
{
    QString sql;
    QVariant code;
    QString caption;
};
HistoryQuery historyQuery(const TDM1& dm1, const QString& tag);

// --- land plots ---
// Fills a new plot of the current agreement: the newest plot's number,
// address and sum when it has plots, else the agreement's sum and the
// customer's address.
void applyPlotDefaults(TDM1& dm1, Dataset& plot);
// A plot of any agreement but `own` whose cadastral number equals the
// trimmed number, letter case ignored.
struct PlotMatch
{
    bool found = false;
    QString ikn;
    QString address;
};
PlotMatch plotWithNumber(Connection& connection, const QString& ikn, int own);
// Area, perimeter, points and plots of the agreement summed over its plots,
// by the agreement's column; a total of 0 is left out (not written).
using Totals = QList<std::pair<QString, double>>;
Totals plotTotals(Connection& connection, int agreement);
// The same from the sums in hand (area, perimeter, points, plots).
Totals plotTotals(const QVariantList& sums);
// The same after a plot of the current agreement was saved, written through
// the agreement's own cursor in a step of the caller's transaction. False
// when it failed, which leaves the plot saved.
bool writePlotTotals(TDM1& dm1);

// --- the land registry ---
QString registryAddress(Connection& connection, int object);
// The distinct points of the object's polygons less the number of polygons.
int registryPointsCount(Connection& connection, int object);
// The orders of the registry list, as its sort buttons name them.
enum class RegistryOrder
{
    Entry,
    Number,
    Holder,
    Address
};
// The registry list's text: objects with their right holders (ID_Type below
// 3), those whose cadastral number starts with the code when one is given;
// the code is bound and taken literally.
// The parameter :Code takes the value appended to binds.
QString registryListSql(const SqlDialect& dialect, const QString& code, RegistryOrder order,
                        QVariantList& binds);
// The registry search: holders by name, objects by address or by number,
// each containing the typed text (bound, taken literally).
enum class RegistrySearch
{
    Holder,
    Address,
    Number
};
// The parameter :Text takes the value appended to binds.
QString registrySearchSql(const SqlDialect& dialect, RegistrySearch by, const QString& text,
                          QVariantList& binds);
// The column a registry search shows.
QString registrySearchColumn(RegistrySearch by);

// The name a decision is shown by: "Name № Num від date".
QString decisionText(const Dataset& decision);

// --- right holders ---
// What the subject page of the right-holder editor names.
struct SubjectTexts
{
    QString code; // tax code of a person, registration code of a firm
    QString name;
    QString dative;
    QString genitive;
    QString address;
    QString phone;
};
// The person (firm) holding the right: the known one when its name is the
// typed name exactly, else the one of the code (over 5 characters), else the
// one of the name (letter case ignored), else a new one; its fields written
// from the texts and posted through QbPeople (QbFirm). Its key; 0 for a
// blank name.
int writeHolderPerson(TDM1& dm1, int known, const SubjectTexts& texts);
int writeHolderFirm(TDM1& dm1, int known, const SubjectTexts& texts);
// What the document page names.
struct DecisionTexts
{
    QString kuatu;
    QString number;
    QString date; // a date when longer than 7 characters, else none
    QString blank;
    QString name;
    QString type;
    QString organ;
    QString representative;
};
// The title decision: the known one when its number is the typed number,
// else the one of that code, number and date, else of that number and date,
// else a new one; written with its organ (a firm) and representative (a
// person) found or added, and posted through QbDecision, which stays on it.
// Its key; 0 for a blank name. A date that is no date throws ConversionError.
int writeDecision(TDM1& dm1, int known, const DecisionTexts& texts);

} // namespace AgreementDetails
