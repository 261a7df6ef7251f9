#pragma once

#include "api/ApiError.h"

namespace component {

// The server failed to carry out a request (HTTP 5xx) or did not answer it in time: a state that may pass, such as
// its database being locked by another write, unlike a refusal of the request as it stands. A write that met one
// may be sent again once the server is seen to hold none of it (WriteRetry).
class TransientFailure : public api::ApiError {
public:
    explicit TransientFailure(const QString& message, Kind kind = Kind::Failed) : api::ApiError(message, kind) {}
};

}  // namespace component
