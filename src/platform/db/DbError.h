#pragma once

#include "platform/text/AppError.h"

// A failure reported by the database or by the dataset layer; the text is
// the server's reason (or the layer's own) and is shown to the user as is.
class DbError : public AppError
{
public:
    using AppError::AppError;
};
