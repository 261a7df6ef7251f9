#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace component {

class RecordDataReader;

// The record types that PowerDNS 4.7 cannot parse by name, between their catalogue fields and their binary data
// (which travels as RFC 3597 generic data). Writers throw RecordDataProblem naming the field at fault; readers
// give nothing when the data is not of their type.
class RecordDataBinary {
public:
    static QByteArray writeA6(const QStringList& fields);
    static std::optional<QStringList> readA6(RecordDataReader& reader);
    static QByteArray writeAtma(const QStringList& fields);
    static std::optional<QStringList> readAtma(RecordDataReader& reader);
    static QByteArray writeIsdn(const QStringList& fields);
    static std::optional<QStringList> readIsdn(RecordDataReader& reader);
    static QByteArray writeNsap(const QStringList& fields);
    static std::optional<QStringList> readNsap(RecordDataReader& reader);
    static QByteArray writeRt(const QStringList& fields);
    static std::optional<QStringList> readRt(RecordDataReader& reader);
    static QByteArray writeX25(const QStringList& fields);
    static std::optional<QStringList> readX25(RecordDataReader& reader);
};

}  // namespace component
