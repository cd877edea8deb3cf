#pragma once

#include <QString>

// The LIKE patterns built from text a user typed. Every filter and search of
// the journal pages builds its pattern here, so one place decides how typed
// text meets LIKE.
namespace LikePattern {

// Rows whose value contains the text.
QString contains(const QString& typed);

} // namespace LikePattern
