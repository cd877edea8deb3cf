#include "UserInput.h"

#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

namespace TestSupport {

void typeKeys(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            typeText(widget, QString(c));
    }
}

namespace {

bool takesTab(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled() &&
           !widget->focusProxy();
}

} // namespace

namespace {

// Focuses the widget that takes Tab next to `widget` in the focus chain
// (before or after it) and moves from there into `widget` with `key`.
void moveInto(QWidget* widget, QWidget* (QWidget::*step)() const, Qt::Key key)
{
    QApplication::setActiveWindow(widget->window());
    QWidget* from = (widget->*step)();
    while (from != widget && !takesTab(from))
        from = (from->*step)();
    QVERIFY2(from != widget, "nothing to come from by Tab");
    from->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(from->hasFocus());
    QTest::keyClick(from, key);
    QTRY_VERIFY2(widget->hasFocus(), qPrintable(from->objectName()));
}

} // namespace

void tabInto(QWidget* widget)
{
    moveInto(widget, &QWidget::previousInFocusChain, Qt::Key_Tab);
}

void backtabInto(QWidget* widget)
{
    moveInto(widget, &QWidget::nextInFocusChain, Qt::Key_Backtab);
}

void clickDateSection(QDateTimeEdit* box, QDateTimeEdit::Section section)
{
    QApplication::setActiveWindow(box->window());
    auto* edit = box->findChild<QLineEdit*>();
    const bool blank = edit->text().trimmed().isEmpty();
    // Past the first character of the section in the short date format.
    const int past = box->displayFormat().indexOf(section == QDateTimeEdit::DaySection     ? u'd'
                                                  : section == QDateTimeEdit::MonthSection ? u'M'
                                                                                           : u'y') +
                     1;
    const int y = edit->height() / 2;
    int x = 4;
    while (!blank && x < edit->width() && edit->cursorPositionAt(QPoint(x, y)) < past)
        ++x;
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, y));
    QTRY_VERIFY(box->hasFocus());
    if (!blank)
        QCOMPARE(box->currentSection(), section);
}

void pasteInto(QWidget* widget, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(widget, QKeySequence::Paste);
}

void minimiseAndRestore(QWidget& window)
{
    window.showMinimized();
    // A minimised window is no longer the active one, so that the restore
    // activates it again each time, as on the desktop.
    if (QApplication::activeWindow() == &window)
        QApplication::setActiveWindow(nullptr);
    QCoreApplication::processEvents();
    window.showNormal();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
}

} // namespace TestSupport
