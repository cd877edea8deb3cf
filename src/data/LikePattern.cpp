/*
 * Wraps typed text in % wildcards so LIKE matches it anywhere.
 */
#include "data/LikePattern.h"

namespace LikePattern {

QString contains(const QString& typed)
{
    return u'%' + typed + u'%';
}

} // namespace LikePattern
