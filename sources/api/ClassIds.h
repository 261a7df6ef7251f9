#pragma once

#include <QUuid>

namespace api {

// Class id of the server management API component.
inline const QUuid CLASS_Connection{QStringLiteral("{CB45F3A8-2C4A-4527-8A8E-C126BA5F2C96}")};

}  // namespace api
