#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace component {

// SVCB and HTTPS (RFC 9460): priority, target name and the service parameters as one field in master-file text;
// URI (RFC 7553): priority, weight and the target URI. PowerDNS 4.7 takes service parameters only in the form it
// prints them (keys in numeric order, its own quoting), so they are written that way whatever order they were typed
// in. Writers throw RecordDataProblem naming the field at fault; readers give nothing for content of another form.
class RecordDataService {
public:
    static QString writeSvcb(const QStringList& fields);
    static std::optional<QStringList> readSvcb(const QString& content);
    static QString writeUri(const QStringList& fields);
};

}  // namespace component
