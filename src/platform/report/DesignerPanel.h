#pragma once

#include "platform/report/DesignerModel.h"

#include <QScrollArea>

#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace report {

class Report;

// The properties of what is selected in the designer: an object, a band, or
// (nothing selected) the page. Every edit goes to the template at once and
// is announced with edited(). Each editor is found by its property's name
// ("text", "fontSize", "left", ...).
class DesignerPanel : public QScrollArea
{
    Q_OBJECT
public:
    explicit DesignerPanel(Report& report, QWidget* parent = nullptr);

    // Shows the editors of a single selected item, or of the page.
    void showItem(int page, const QList<designer::ItemRef>& selection);
    const designer::ItemRef& item() const { return m_ref; }

    QWidget* editor(const QString& property) const;

    // Opens the text editor (with the data tree) on the selected text.
    void editText();
    // Inserts a name at the cursor of the selected text; false without one.
    bool insertExpression(const QString& expression, int cursorBack = 0);
    // Asks for an image file and puts it into the selected picture.
    void loadPicture();

signals:
    // An item's property changed; the page's own ref is {-1, -1}.
    void edited(const designer::ItemRef& ref);
    void pageSetupRequested();

private:
    ReportPage& page();
    ReportObject& object();
    Band& band();
    template <class T> void change(const std::function<void(T&)>& apply);
    void changeBase(const std::function<void(ObjectBase&)>& apply);
    void changeBand(const std::function<void(Band&)>& apply);
    void changed();

    void addHeading(const QString& text);
    QLineEdit* addLine(const QString& key, const QString& label, const QString& value,
                       const std::function<void(const QString&)>& set);
    QDoubleSpinBox* addNumber(const QString& key, const QString& label, double value,
                              double minimum, const std::function<void(double)>& set,
                              double maximum = 10000);
    QCheckBox* addCheck(const QString& key, const QString& label, bool value,
                        const std::function<void(bool)>& set);
    QComboBox* addChoice(const QString& key, const QString& label, const QStringList& items,
                         int current, const std::function<void(int)>& set);
    QComboBox* addEditableChoice(const QString& key, const QString& label, const QStringList& items,
                                 const QString& current,
                                 const std::function<void(const QString&)>& set);
    std::pair<QLineEdit*, QToolButton*> addEditWithButton(const QString& key, const QString& label,
                                                          const QString& value,
                                                          const QString& buttonSuffix);
    void addColor(const QString& key, const QString& label, const QColor& value, bool optional,
                  const std::function<void(const QColor&)>& set);
    void addButton(const QString& key, const QString& text, const std::function<void()>& click);

    void addPage();
    void addBand();
    void addObjectBase();
    void addSpecific(const TextObject& text);
    void addSpecific(const LineObject& line);
    void addSpecific(const RectangleObject& rectangle);
    void addSpecific(const PictureObject& picture);
    void addFrame(const Frame& frame);
    void addExpressionLine(const QString& key, const QString& label, const QString& value,
                           const std::function<void(const QString&)>& set);
    QStringList procedures() const;

    Report& m_report;
    int m_page = 0;
    designer::ItemRef m_ref;
    QWidget* m_content = nullptr;
    QFormLayout* m_form = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace report
