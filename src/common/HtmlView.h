#pragma once

#include <QTextBrowser>

// The view of HTML notes kept in the database: it lays the text out and shows
// it, runs no script, follows no link and loads nothing from the network.
class HtmlView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HtmlView(QWidget* parent = nullptr);

    // Local resources only; a remote address gives nothing.
    QVariant loadResource(int type, const QUrl& name) override;
};

// Shows an HTML text in the view, replacing what it showed.
void ShowHtmlText(const QString& html, HtmlView& browser);
