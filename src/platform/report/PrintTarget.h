#pragma once

#include <memory>

class QPrinter;
class QWidget;

namespace report {

struct PreparedReport;

// Where printed pages go: the real printer chosen in the print dialog, or a
// double in tests, so that nothing waits for a person.
class PrintTarget
{
public:
    virtual ~PrintTarget() = default;
    // Lets the user choose the printer and the number of copies (`copies`
    // comes preset and returns the choice); false when cancelled.
    virtual bool choose(int& copies, QWidget* parent) = 0;
    // Sends the pages in the chosen number of copies; false when the printer
    // failed and nothing was printed.
    virtual bool send(const PreparedReport& report, int copies) = 0;
};

// The system's printers through QPrintDialog, shown by the Dialogs service.
class PrinterTarget : public PrintTarget
{
public:
    PrinterTarget();
    ~PrinterTarget() override;
    bool choose(int& copies, QWidget* parent) override;
    bool send(const PreparedReport& report, int copies) override;

private:
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace report
