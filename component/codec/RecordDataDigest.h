#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace component {

// DS, TLSA and SSHFP: small numbers followed by a digest in hexadecimal, as PowerDNS prints them (lowercase hex in
// one block). Writers throw RecordDataProblem naming the field at fault; readers give nothing for other content.
class RecordDataDigest {
public:
    static QString writeDs(const QStringList& fields);
    static std::optional<QStringList> readDs(const QString& content);
    static QString writeTlsa(const QStringList& fields);
    static std::optional<QStringList> readTlsa(const QString& content);
    static QString writeSshfp(const QStringList& fields);
    static std::optional<QStringList> readSshfp(const QString& content);

private:
    struct Layout {
        QList<quint64> maxima;           // one per number field, in order; the digest follows them
        int digestKind;                  // the number field that names the digest's algorithm
        int (*digestOctets)(uint kind);  // the digest's length in octets for that algorithm; 0 where it is free
    };
    static QString write(const Layout& layout, const QStringList& fields);
    static std::optional<QStringList> read(const Layout& layout, const QString& content);
    static QString hexFromField(const QString& field);
};

}  // namespace component
