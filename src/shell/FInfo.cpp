/*
 * Builds the information dialog: a picture and a column of clickable labels. Each label keeps the
 * address it opens in its tool tip, and m_clicks maps it to the member function that a left-button
 * release on it runs. eventFilter sends those releases to the handlers. Web labels go through
 * OpenWebPage, and mail labels go through SendMail with a subject that carries the main window's
 * version. The picture, the close button and Esc all close the form, and Info() returns the
 * instance held by the form registry.
 */
#include "shell/FInfo.h"

#include "platform/text/AppError.h"
#include "platform/ui/Dialogs.h"
#include "shell/FMain.h"

#include <QAction>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The supplier's addresses.
const QString kHomePage = QStringLiteral("https://www.vorn.example/");
const QString kCompanyPage = QStringLiteral("https://www.vorn.example/company");
const QString kNewsPage = QStringLiteral("https://www.vorn.example/news");
const QString kChangesPage = QStringLiteral("https://www.vorn.example/changes");
const QString kUpdatesPage = QStringLiteral("https://www.vorn.example/updates");
const QString kOrderPage = QStringLiteral("https://www.vorn.example/order");
const QString kAdminMail = QStringLiteral("admin@vorn.example");
const QString kManagerMail = QStringLiteral("manager@vorn.example");

} // namespace

TInfo::TInfo(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("О программе"));
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture is the window icon at 64×64. It gets the event filter and an entry in m_clicks,
    // so a left click on it runs Image1Click and closes the form.
    Image1->setPixmap(windowIcon().pixmap(64, 64));
    Image1->installEventFilter(this);
    m_clicks.insert(Image1, &TInfo::Image1Click);

    // Label1 shows a caption but shares Label3Click, which reads Label3's tool tip, so both labels
    // open the same page.
    Label1 = link(QStringLiteral("Label1"), QStringLiteral("Vorn"), kHomePage, &TInfo::Label3Click);
    Label3 = link(QStringLiteral("Label3"), kHomePage, kHomePage, &TInfo::Label3Click);
    Label2 = link(QStringLiteral("Label2"), kAdminMail, kAdminMail, &TInfo::Label2Click);
    Label15 = link(QStringLiteral("Label15"), kCompanyPage, kCompanyPage, &TInfo::Label15Click);
    Label4 =
        link(QStringLiteral("Label4"), QStringLiteral("Новини"), kNewsPage, &TInfo::Label4Click);
    Label5 =
        link(QStringLiteral("Label5"), QStringLiteral("Зміни"), kChangesPage, &TInfo::Label5Click);
    Label6 = link(QStringLiteral("Label6"), QStringLiteral("Оновлення"), kUpdatesPage,
                  &TInfo::Label6Click);
    Label14 =
        link(QStringLiteral("Label14"), QStringLiteral("Заказ"), kOrderPage, &TInfo::Label14Click);
    Label7 = link(QStringLiteral("Label7"), QStringLiteral("Менеджер"), kManagerMail,
                  &TInfo::Label7Click);
    Label8 = link(QStringLiteral("Label8"), QStringLiteral("Адміністратор"), kAdminMail,
                  &TInfo::Label8Click);
    SpeedButton7 = new QPushButton(QStringLiteral("Закрыть"));
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    connect(SpeedButton7, &QPushButton::clicked, this, &TInfo::SpeedButton7Click);

    auto* layout = new QGridLayout(this);
    // The picture spans rows 0–3 of column 0 and the labels fill column 1. The six labels of the
    // loop take rows 4–9, so the button lands on row 10.
    layout->addWidget(Image1, 0, 0, 4, 1);
    layout->addWidget(Label1, 0, 1);
    layout->addWidget(Label3, 1, 1);
    layout->addWidget(Label2, 2, 1);
    layout->addWidget(Label15, 3, 1);
    int row = 4;
    for (QLabel* label : {Label4, Label5, Label6, Label14, Label7, Label8})
        layout->addWidget(label, row++, 1);
    layout->addWidget(SpeedButton7, row, 1, Qt::AlignRight);

    // The action is added to the form itself, so Esc works while focus is anywhere in this window.
    KeyPressESC = new QAction(this);
    KeyPressESC->setObjectName(QStringLiteral("KeyPressESC"));
    KeyPressESC->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(KeyPressESC);
    connect(KeyPressESC, &QAction::triggered, this, &TInfo::KeyPressESCExecute);
}

QLabel* TInfo::link(const QString& name, const QString& caption, const QString& target,
                    void (TInfo::*click)())
{
    // The label has no parent until the grid layout takes it. Keeping the target as the tool tip
    // shows the address on hover and lets target() read it back, so the address is stored only
    // once.
    auto* label = new QLabel(caption);
    label->setObjectName(name);
    label->setToolTip(target);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    m_clicks.insert(label, click);
    return label;
}

QString TInfo::target(const QLabel* label)
{
    return label->toolTip();
}

bool TInfo::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release counts as a click. Presses and other buttons fall through, and
    // the cast relies on the type check just before it.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // value() gives a null member pointer for objects that were never registered, so those
        // pass on to TForm::eventFilter. Returning true keeps the label itself from seeing the
        // release.
        if (const auto click = m_clicks.value(watched)) {
            (this->*click)();
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

QString TInfo::homePage()
{
    return kHomePage;
}

QString TInfo::adminMail()
{
    return kAdminMail;
}

QString TInfo::mailSubject()
{
    // Main() is null until the main window's constructor registers it, and in that case %1 becomes
    // empty. Otherwise a version of "2.1" fills %1 with "2.1".
    const QString version = Main() ? Main()->VersionText : QString();
    return QStringLiteral("Re: Vorn %1 - питання користувача").arg(version);
}

void TInfo::SendMail(const QString& address, const QString& subject, const QString& recipient)
{
    // The query is encoded by QUrl, so blanks and Cyrillic reach the mail program intact.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    // The body greets the recipient by the given word and ends with a carriage return.
    query.addQueryItem(QStringLiteral("body"),
                       QStringLiteral("   Добрый день, ") + recipient + QStringLiteral(" !\r"));
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    url.setQuery(query);
    // A failure only shows a message and returns, unlike OpenWebPage, which throws.
    if (!QDesktopServices::openUrl(url))
        Dialogs::current().showMessage(QStringLiteral("Auto method failed."));
}

void TInfo::OpenWebPage(const QString& address)
{
    // The AppError propagates to the caller. StatusBar1MouseUp runs this call inside
    // Application::guarded.
    if (!QDesktopServices::openUrl(QUrl(address)))
        throw AppError(QStringLiteral("Не вдалося відкрити сторінку %1").arg(address));
}

void TInfo::Label2Click()
{
    // Label2 and Label8 send the same mail: the administrator's address, the same subject and the
    // same greeting.
    SendMail(target(Label2), mailSubject(), QStringLiteral("Admin"));
}

void TInfo::Label3Click()
{
    OpenWebPage(target(Label3));
}

void TInfo::Label4Click()
{
    OpenWebPage(target(Label4));
}

void TInfo::Label5Click()
{
    OpenWebPage(target(Label5));
}

void TInfo::Label6Click()
{
    OpenWebPage(target(Label6));
}

void TInfo::Label7Click()
{
    SendMail(target(Label7), mailSubject(), QStringLiteral("Manager"));
}

void TInfo::Label8Click()
{
    SendMail(target(Label8), mailSubject(), QStringLiteral("Admin"));
}

void TInfo::Label14Click()
{
    OpenWebPage(target(Label14));
}

void TInfo::Label15Click()
{
    OpenWebPage(target(Label15));
}

void TInfo::Image1Click()
{
    close();
}

void TInfo::SpeedButton7Click()
{
    close();
}

void TInfo::KeyPressESCExecute()
{
    close();
}

TInfo& Info()
{
    // All handlers in this file that open pages or mail go through this form's members, so callers
    // reach them through this single accessor.
    return FormRegistry::get<TInfo>();
}
