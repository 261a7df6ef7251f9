#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace api {

// Data texts of a record as the component takes them: Add and Remove carry the first six, SetValues all seven.
using FirstSixValues = std::array<QString, 6>;
using AllSevenValues = std::array<QString, 7>;

// The component's boolean: non-zero is true.
using ComBool = qint16;

// A zone written as a master file (UTF-8), with the number of records in service and of disabled ones (written
// commented out).
struct MasterFile {
    QByteArray text;
    qint32 records = 0;
    qint32 disabled = 0;
};

// UpdateZone's mode for "store every change".
inline constexpr qint32 UpdateAllChanges = -1;

}  // namespace api
