#pragma once

#include <QDateEdit>

// The program's one date box: every date widget (bound or not, alone or
// beside a tick box) is one of these, so a date is typed the same way
// everywhere. It shows the workstation's short date format and a calendar to
// pick from.
//
// Entering the box (by Tab or a click) and typing replaces the shown date as a
// whole: the text is taken as it is typed and read as a date
// (DelphiFormat::typedDate: "15.05.2008", "15.5.2008", "15052008", "150508",
// "15/05/08") on Enter, Tab or leaving the box, or at once when it holds the
// eight digits of a date. A paste (Ctrl+V, Shift+Insert, the context menu)
// replaces the date likewise and is read at once. A text that names no date
// is shown as the conversion error and leaves the box on the date it had;
// Esc gives the date back too. Backspace or Delete makes the shown text a
// text being typed, with that key as its first change. Tab leaves the box
// (it does not step through the day, month and year); Up and Down step the
// one under the cursor. A text being typed survives the window being
// minimised or deactivated; it is read when the user leaves the box, and
// readTypedTexts() reads it when a form saves without a change of focus.
class DateBox : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // Lets the box stand empty: it shows a blank for no date, and an emptied
    // text or Delete over the whole text leaves it empty.
    void allowEmpty();

    // The date shown; invalid when the box is empty.
    QDate shownDate() const;
    // Shows a date (a blank for an invalid one where the box may be empty)
    // without counting it as the user's: dateEntered is not emitted, and a
    // text being typed is dropped.
    void showDate(QDate date);

    // Whether a text typed as it stands waits to be read as a date.
    bool typingText() const { return m_typing; }
    // Reads a text still being typed as the box's date. Throws ConversionError
    // when it names no date, after putting the box back on its date.
    void readTypedText();
    // readTypedText() for every date box within a form, as its save begins:
    // the save takes the dates as typed also when no focus change read them
    // (the form not active), and stops at a text that is no date.
    static void readTypedTexts(const QWidget* form);

signals:
    // The user changed the date: typed, pasted, stepped or picked it; an
    // invalid date when the box was emptied.
    void dateEntered(QDate date);
    // The user began a text to be read as a date (a key, a paste).
    void typingStarted();
    // The text typed was no date: the message is on its way, the box shows
    // its date as before.
    void typedTextRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    void setTyping(bool typing);
    void typingKey(QKeyEvent* event);
    void startTypingText(const QString& text);
    // readTypedText() with the error shown to the user; false when it failed.
    bool finishTyping();
    void pasteDate();
    // The box's date shown again in place of any text.
    void showCurrentDate();
    // Runs one of the base class's handlers, which show the box's date again,
    // keeping a text being typed.
    template <class Handler> void keepingTypedText(Handler&& handler);
    bool fits(QDate date) const;

    bool m_emptyAllowed = false;
    bool m_showing = false;
    bool m_typing = false;
};
