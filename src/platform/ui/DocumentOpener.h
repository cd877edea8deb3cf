#pragma once

#include <QString>

// Opens a document file that the data names (an attachment) with the
// desktop's default handler for its type, as a double click in the file
// manager would; a program or script is never handed over, so nothing named
// in shared data is run.
namespace DocumentOpener {

enum class Result
{
    Opened,
    Missing,    // no such file
    Executable, // a program or script: refused
    Failed      // the desktop has no handler for it
};

// A relative path is taken from `folder`.
Result open(const QString& path, const QString& folder);
// The message a result other than Opened shows, naming the file.
QString message(Result result, const QString& path);
// Opens the attachment a user asked for; a path without a dot names no typed
// file and is passed over, and a file that did not open is reported as a
// warning through the Dialogs service.
void openAttachment(const QString& path, const QString& folder);

} // namespace DocumentOpener
