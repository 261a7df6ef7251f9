#pragma once

#include <QString>

#include <array>

// The data fields of one record, in the order of its type's fields: exactly seven texts, a value type.
using TDataValues = std::array<QString, 7>;
