#pragma once

#include "platform/ui/TForm.h"

#include <QHash>

class QAction;
class QLabel;
class QPushButton;

// The information form: the supplier's picture and the labels that open its
// web pages or write a mail to it. A label's Hint (its tool tip) holds the
// address it opens.
class TInfo : public TForm
{
    Q_OBJECT
public:
    explicit TInfo(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;            // home page
    QLabel* Label2;            // mail to the administrator
    QLabel* Label3;            // home page
    QLabel* Label4;            // "Новини"
    QLabel* Label5;            // "Зміни"
    QLabel* Label6;            // "Оновлення"
    QLabel* Label7;            // "Менеджер"
    QLabel* Label8;            // "Адміністратор"
    QLabel* Label14;           // "Заказ"
    QLabel* Label15;           // company page
    QPushButton* SpeedButton7; // "Закрыть"
    QAction* KeyPressESC;

    // Starts the desktop's mail program on a new mail; "Auto method failed."
    // when the desktop cannot.
    void SendMail(const QString& address, const QString& subject, const QString& recipient);
    // Opens the page in the desktop's web browser; raises AppError when it cannot.
    void OpenWebPage(const QString& address);

    void Label2Click();
    void Label3Click(); // also Label1
    void Label4Click();
    void Label5Click();
    void Label6Click();
    void Label7Click();
    void Label8Click();
    void Label14Click();
    void Label15Click();
    void Image1Click();
    void SpeedButton7Click();
    void KeyPressESCExecute();

    // The mail subject of the labels: "Re: Vorn " and the program's version.
    static QString mailSubject();
    // The supplier's web page and its administrator's address.
    static QString homePage();
    static QString adminMail();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* link(const QString& name, const QString& caption, const QString& target,
                 void (TInfo::*click)());
    static QString target(const QLabel* label);

    QHash<QObject*, void (TInfo::*)()> m_clicks;
};

// The information form of the program, created on first use and kept.
TInfo& Info();
