#pragma once

#include <QUuid>

namespace api {

// Class id of the server management API component.
inline const QUuid CLASS_Connection{QStringLiteral("{CB45F3A8-2C4A-4527-8A8E-C126BA5F2C96}")};
// Interface id of its default interface _Connection (version 500).
inline const QUuid IID__Connection{QStringLiteral("{46555F7A-D21C-4662-B0DF-6825ADA5970D}")};
inline constexpr int ConnectionInterfaceVersion = 500;

}  // namespace api
