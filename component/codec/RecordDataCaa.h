#pragma once

#include <QString>
#include <QStringList>

namespace component {

// CAA (RFC 8659): flags, a property tag of letters and digits, and the property value, which PowerDNS keeps as one
// quoted string of any length. write throws RecordDataProblem naming the field at fault.
class RecordDataCaa {
public:
    static QString write(const QStringList& fields);
};

}  // namespace component
