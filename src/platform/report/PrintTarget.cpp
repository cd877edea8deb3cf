/*
 * Drives a system printer. choose presets the print dialog with the copies and reads back the
 * count chosen. send paints the prepared pages on the printer that dialog set up, so choose comes
 * first.
 */
#include "platform/report/PrintTarget.h"

#include "platform/report/Renderer.h"
#include "platform/ui/Dialogs.h"

#include <QPrintDialog>
#include <QPrinter>

namespace report {

PrinterTarget::PrinterTarget() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

PrinterTarget::~PrinterTarget() = default;

bool PrinterTarget::choose(int& copies, QWidget* parent)
{
    m_printer->setCopyCount(copies);
    // Full page puts the origin at the paper's corner, matching the millimetre positions that
    // render::paint draws.
    m_printer->setFullPage(true);
    QPrintDialog dialog(m_printer.get(), parent);
    // Every page is printed: the dialog offers no page range.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (Dialogs::current().execModal(dialog) != QDialog::Accepted)
        return false;
    copies = m_printer->copyCount();
    return true;
}

bool PrinterTarget::send(const PreparedReport& report, int copies)
{
    // A printer that makes copies itself gets the pages once.
    const bool printerCopies = m_printer->supportsMultipleCopies();
    m_printer->setCopyCount(printerCopies ? copies : 1);
    m_printer->setFullPage(true);
    if (!render::paint(*m_printer, report, printerCopies ? 1 : copies))
        return false;
    // Painting can succeed while the printer still ends in an error or aborted state; either one
    // counts as failure.
    return m_printer->printerState() != QPrinter::Error &&
           m_printer->printerState() != QPrinter::Aborted;
}

} // namespace report
