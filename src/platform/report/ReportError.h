#pragma once

#include "platform/text/AppError.h"

namespace report {

// A template or prepared-pages file that cannot be read, or a report that
// cannot be prepared; the text is shown to the user.
class ReportError : public AppError
{
public:
    using AppError::AppError;
};

} // namespace report
