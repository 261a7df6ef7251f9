#pragma once

#include "platform/ComError.h"

namespace api {

// A failure reported by the server management API component; message() is what the user reads.
class ApiError : public platform::ComError {
public:
    using platform::ComError::ComError;
};

}  // namespace api
