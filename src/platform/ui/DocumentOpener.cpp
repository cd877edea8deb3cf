/*
 * Resolves a document path against a folder, refuses anything that looks like a program or script,
 * and hands every other file to the desktop's default handler. open does the work and returns a
 * Result. message turns each result except Opened into a text that names the path. openAttachment
 * chains the two and shows a warning dialog for any result but Opened.
 */
#include "platform/ui/DocumentOpener.h"

#include "platform/ui/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace {

// Types that desktops run rather than show, by name or by content (the
// permission bits say nothing on the shared folders documents often live in).
bool runnable(const QFileInfo& file)
{
    static const QStringList programs = {
        "exe", "com", "bat", "cmd", "scr",      "pif",     "msi", "msp",  "cpl",
        "vbs", "vbe", "js",  "jse", "wsf",      "wsh",     "ps1", "psm1", "lnk",
        "reg", "hta", "jar", "sh",  "bash",     "csh",     "ksh", "zsh",  "py",
        "pl",  "rb",  "run", "bin", "appimage", "desktop", "deb", "rpm"};
    static const QStringList programTypes = {"application/x-executable",
                                             "application/x-sharedlib",
                                             "application/x-shellscript",
                                             "application/x-msdownload",
                                             "application/x-ms-dos-executable",
                                             "application/x-desktop",
                                             "application/x-pie-executable",
                                             "application/x-java-archive",
                                             "text/x-python",
                                             "application/x-perl",
                                             "application/x-ruby",
                                             "application/x-msi"};
    // The suffix is lower-cased before the check, so "Report.EXE" matches "exe". A name without a
    // dot has an empty suffix and falls through to the content check.
    if (programs.contains(file.suffix().toLower()))
        return true;
    // The type comes from the file's bytes, so a program renamed to "invoice.pdf" is still caught.
    // inherits also matches subtypes of each listed type.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchContent);
    for (const QString& name : programTypes)
        if (type.inherits(name))
            return true;
    return false;
}

} // namespace

DocumentOpener::Result DocumentOpener::open(const QString& path, const QString& folder)
{
    // Trimming and turning backslashes into slashes lets a stored "docs\a.pdf" resolve on any
    // platform. absoluteFilePath keeps an absolute path and joins a relative one to folder.
    QString local = path.trimmed();
    local.replace(u'\\', u'/');
    const QFileInfo file(QDir(folder).absoluteFilePath(local));
    // A directory and a missing file both fail isFile, so both report Missing before any type
    // check is made.
    if (!file.isFile())
        return Result::Missing;
    if (runnable(file))
        return Result::Executable;
    // The bool from openUrl says whether a handler took the file; false becomes Failed.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())) ? Result::Opened
                                                                                   : Result::Failed;
}

QString DocumentOpener::message(Result result, const QString& path)
{
    // Opened has no message and leaves the switch for the empty string.
    switch (result) {
    case Result::Missing:
        return QStringLiteral("Файл документу не знайдено - ") + path;
    case Result::Executable:
        return QStringLiteral("Файл не відкрито: це програма або сценарій - ") + path;
    case Result::Failed:
        return QStringLiteral("Не вдалося відкрити файл документу - ") + path;
    case Result::Opened:
        break;
    }
    return QString();
}

void DocumentOpener::openAttachment(const QString& path, const QString& folder)
{
    // Only the whole path is tested for a dot: "12" returns silently with no dialog, while "x.pdf"
    // goes on to open.
    if (!path.contains(u'.'))
        return;
    const Result result = open(path, folder);
    // Only a result other than Opened shows a warning, with a single OK button.
    if (result != Result::Opened)
        Dialogs::current().messageDlg(message(result, path), MsgType::Warning, mbOK);
}
