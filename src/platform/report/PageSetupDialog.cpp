/*
 * Edits a template's page settings: paper size, orientation and margins, all in millimetres. The
 * paper list holds the fixed sizes followed by one custom entry. Choosing a paper fills in its
 * width and height, and editing either size picks the entry whose sizes match. settings() reads
 * the widgets back, and accept keeps the dialog open while the margins leave no printable area.
 */
#include "platform/report/PageSetupDialog.h"

#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace report {

namespace {

struct Paper
{
    const char* name;
    double width;
    double height;
};

// Upright sizes in mm.
constexpr std::array<Paper, 6> papers{{
    {"A3", 297, 420},
    {"A4", 210, 297},
    {"A5", 148, 210},
    {"B5", 176, 250},
    {"Letter", 215.9, 279.4},
    {"Legal", 215.9, 355.6},
}};

// The custom entry is added after the fixed papers, so its index equals papers.size().
const QString customPaper = QStringLiteral("Інший");

bool same(double a, double b)
{
    // Sizes within 0.05 mm count as equal, which covers the one decimal the boxes show, as with
    // 215.9 for Letter.
    return std::abs(a - b) < 0.05;
}

} // namespace

PageSetupDialog::PageSetupDialog(const PageSettings& settings, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("Параметри сторінки"));
    auto* layout = new QVBoxLayout(this);

    auto* paperBox = new QGroupBox(QStringLiteral("Папір"), this);
    auto* paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("paper"));
    for (const Paper& paper : papers)
        m_paper->addItem(QString::fromLatin1(paper.name));
    m_paper->addItem(customPaper);
    paperForm->addRow(QStringLiteral("Розмір"), m_paper);
    // Width and height must be at least 10 mm, margins at least 0, and every box goes up to 2000.
    m_width = millimetres(QStringLiteral("width"), settings.width, 10);
    m_height = millimetres(QStringLiteral("height"), settings.height, 10);
    paperForm->addRow(QStringLiteral("Ширина, мм"), m_width);
    paperForm->addRow(QStringLiteral("Висота, мм"), m_height);
    auto* orientation = new QHBoxLayout;
    m_portrait = new QRadioButton(QStringLiteral("Книжкова"), paperBox);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(QStringLiteral("Альбомна"), paperBox);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    (settings.landscape ? m_landscape : m_portrait)->setChecked(true);
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    paperForm->addRow(QStringLiteral("Орієнтація"), orientation);
    layout->addWidget(paperBox);

    auto* marginBox = new QGroupBox(QStringLiteral("Поля, мм"), this);
    auto* marginForm = new QFormLayout(marginBox);
    m_left = millimetres(QStringLiteral("leftMargin"), settings.leftMargin, 0);
    m_top = millimetres(QStringLiteral("topMargin"), settings.topMargin, 0);
    m_right = millimetres(QStringLiteral("rightMargin"), settings.rightMargin, 0);
    m_bottom = millimetres(QStringLiteral("bottomMargin"), settings.bottomMargin, 0);
    marginForm->addRow(QStringLiteral("Ліве"), m_left);
    marginForm->addRow(QStringLiteral("Верхнє"), m_top);
    marginForm->addRow(QStringLiteral("Праве"), m_right);
    marginForm->addRow(QStringLiteral("Нижнє"), m_bottom);
    layout->addWidget(marginBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Скасувати"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PageSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PageSetupDialog::reject);

    // Picks the list entry from the starting sizes; activated is emitted only for the user's own
    // choices, so this does not call paperChosen.
    showPaperName();
    connect(m_paper, &QComboBox::activated, this, &PageSetupDialog::paperChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::showPaperName);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::showPaperName);
}

QDoubleSpinBox* PageSetupDialog::millimetres(const QString& name, double value, double minimum)
{
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(name);
    box->setDecimals(1);
    // The range is set before the value; the box's default range would otherwise clamp a size such
    // as 210 before it is shown.
    box->setRange(minimum, 2000);
    box->setValue(value);
    return box;
}

void PageSetupDialog::paperChosen(int index)
{
    // The custom entry and out-of-range indexes keep the sizes that are already entered.
    if (index < 0 || index >= int(papers.size()))
        return;
    // Without blocking, setting the width would call showPaperName while the height still holds
    // the old paper's value; going from A4 to A3 gives 297 by 297, which matches nothing and would
    // switch the list to the custom entry.
    const QSignalBlocker widthBlocker(m_width);
    const QSignalBlocker heightBlocker(m_height);
    m_width->setValue(papers[std::size_t(index)].width);
    m_height->setValue(papers[std::size_t(index)].height);
}

// The list names the paper the sizes match, else "Інший".
void PageSetupDialog::showPaperName()
{
    // Starts on the custom entry and moves to a paper only when both width and height match it.
    int index = int(papers.size());
    for (std::size_t i = 0; i < papers.size(); ++i)
        if (same(papers[i].width, m_width->value()) && same(papers[i].height, m_height->value()))
            index = int(i);
    m_paper->setCurrentIndex(index);
}

PageSettings PageSetupDialog::settings() const
{
    PageSettings result;
    result.width = m_width->value();
    result.height = m_height->value();
    // Orientation is read separately; width and height are returned exactly as entered.
    result.landscape = m_landscape->isChecked();
    result.leftMargin = m_left->value();
    result.topMargin = m_top->value();
    result.rightMargin = m_right->value();
    result.bottomMargin = m_bottom->value();
    return result;
}

void PageSetupDialog::accept()
{
    const QRectF area = settings().printableArea();
    // Margins that leave a printable area with no width or height are reported, and the dialog
    // stays open.
    if (area.width() <= 0 || area.height() <= 0) {
        Dialogs::current().error(QStringLiteral("Поля не залишають місця на аркуші"));
        return;
    }
    QDialog::accept();
}

} // namespace report
