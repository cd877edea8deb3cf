#pragma once

#include "data/AgreementParties.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class Connection;
class TDM1;

// Rules of the new-agreement wizard that need no form: the land registry's
// plots of a holder or of a cadastral number, the plot entries the wizard
// lists, the VAT mode a title decision suggests, the proposed price, the
// categories found or made by name, and the save that writes the agreement
// with its customer, plots, right holder and category at once. Every typed
// value is bound.
namespace WizardRules {

// One registry plot with one of its right holders, as the look-ups read them.
struct RegistryRow
{
    int object = 0;
    QString ikn;
    QString address;
    double area = 0;  // square metres
    int areaType = 0; // 1: shown in hectares
    QString holderName;
    int uses = 0;
    int decision = 0;
    int typeOwner = 0;
    int people = 0;
    int firm = 0;
};

// The registry plots whose holder is the person (a right-holder kind below
// 4) or the firm (above 3), by ascending object key.
QList<RegistryRow> holderPlots(Connection& connection, bool firm, int holder);
// The registry plots of a cadastral number (trimmed; letter case ignored,
// taken literally) held by a person or by a firm, by ascending object key.
QList<RegistryRow> numberPlots(Connection& connection, bool firm, const QString& ikn);

// A candidate plot of the wizard's list, or the plot its fields show: the
// texts as the user sees them and the registry object it came from (0 for
// one typed by hand).
struct PlotEntry
{
    QString ikn;
    QString address;
    QString area;     // in the unit of areaType
    int areaType = 0; // 0 square metres, 1 hectares
    QString pointsCount;
    QString objectsCount;
    QString usesName;
    int object = 0;
};

// The area as the wizard shows it: hectares as a number when the unit is
// not 0, else the stored square metres.
QString areaText(double area, int areaType);
// A shown area back in square metres; nothing for an empty text.
QVariant areaInSquareMetres(const QString& text, int areaType);
// The name of a land use; empty when there is none of that key.
QString usesName(Connection& connection, int uses);
// The entry of a registry row: its area in its unit, its points, its land use.
PlotEntry registryEntry(Connection& connection, const RegistryRow& row,
                        const QString& objectsCount);

// The VAT mode a plot's title decision suggests: 0 ("сума без ПДВ") for a
// decision or order of an authority, else 1 for a VAT payer and 0 for
// another; nothing when the decision has no name.
std::optional<int> vatModeByDecision(Connection& connection, int decision, bool vatPayer);

// The price the wizard proposes for a subject: the price for each object
// (the count rounded half to even, an empty count is 1), with the VAT rate
// (in percent) added when the sum is to include VAT; rounded to the kopeck.
double proposedSum(double price, const QString& objectsCount, bool withVat, double vatPercent);
// The VAT a sum that includes it holds at a rate in per cent: sum × r / (100 + r)
// to the kopeck (VatRate::containedIn); 0 for a rate of 0 (or any rate that
// leaves no sum without VAT).
double vatPart(double sum, double rate);

// The category of that name (letter case ignored, taken literally) under
// the parent (0: the top level) when it was picked from the list and is
// there; otherwise a new one under the parent. 0 for a blank name.
int categoryKey(TDM1& dm1, const QString& name, bool picked, int parent);

// The settings the save reads: whether the firm pays VAT, and its rate.
struct VatSettings
{
    bool payer = false;
    double percent = 20;
};

// Everything the wizard's boxes hold when it saves.
struct WizardEntry
{
    CustomerEntry customer;
    QString category;
    bool categoryPicked = false;
    QString subCategory;
    bool subCategoryPicked = false;
    QString subject;
    QString work;
    QString sum;
    bool sumWithVat = false;
    QString term;
    PlotEntry fields;        // the plot the fields show
    QList<PlotEntry> ticked; // the ticked lines of the list, in list order
};

// The plot rows the save writes: the ticked entries, else the fields' plot
// when it has a number or an address, else none.
QList<PlotEntry> plotsToWrite(const WizardEntry& entry);

// Saves the unsaved agreement row of the journal (QbAgreement in insert
// or edit state) from the entry, in one transaction: the categories, the
// customer's records, the subject and work kind, the sums and VAT, the
// names and totals, the agreement, its plots and one right holder. False,
// with nothing written and the row still unsaved, when the executor or the
// customer is missing; an error leaves nothing written either and goes on.
bool saveAgreement(TDM1& dm1, const WizardEntry& entry, const VatSettings& vat);

} // namespace WizardRules
