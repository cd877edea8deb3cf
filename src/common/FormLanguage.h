#pragma once

#include <QString>

// Replaces the captions and texts of the named form from the language file
// that the sibling program's settings choose ("Language", "ProgramDirectory"
// under "\SOFTWARE\Pelora 2" of the machine root). Nothing changes for the
// language "rus", a missing file, an unknown form or a missing key.
void LoadFormLanguage(const QString& formName);
