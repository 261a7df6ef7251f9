#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace dnsquery {

// What one DNS query got: the answer's code, flags and records of the asked type, or why there was no answer.
struct DnsAnswer {
    struct Record {
        QString data;  // the record's data in master-file form: "257 3 13 base64"
        quint32 ttl = 0;
    };

    QString error;               // empty when an answer came; else what went wrong, in words
    int rcode = -1;              // 0 NOERROR, 2 SERVFAIL, 3 NXDOMAIN, 5 REFUSED, ...
    QString rcodeName;           // "NOERROR", "NXDOMAIN", ...
    bool authoritative = false;  // AA: the server holds the zone
    bool authenticData = false;  // AD: a validating resolver found the answer secure
    bool overTcp = false;        // the answer over UDP was truncated, and this one came over TCP
    QList<Record> records;       // the answer section's records of the asked type
    QList<Record> signatures;    // the answer section's RRSIG records that cover the asked type

    bool ok() const { return error.isEmpty(); }
    QStringList data() const {
        QStringList all;
        for (const Record& record : records) {
            all << record.data;
        }
        return all;
    }
};

}  // namespace dnsquery
