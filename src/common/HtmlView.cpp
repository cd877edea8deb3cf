/*
 * Shows HTML notes with links inert, loading resources only from scheme-less, file or qrc
 * addresses.
 */
#include "common/HtmlView.h"

#include <QUrl>

HtmlView::HtmlView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant HtmlView::loadResource(int type, const QUrl& name)
{
    const QString scheme = name.scheme().toLower();
    const bool local =
        scheme.isEmpty() || scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
    // Any other scheme, such as http, yields an empty QVariant.
    return local ? QTextBrowser::loadResource(type, name) : QVariant();
}

void ShowHtmlText(const QString& html, HtmlView& browser)
{
    browser.setHtml(html);
}
