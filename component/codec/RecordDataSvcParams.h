#pragma once

#include <QMap>
#include <QString>

namespace component {

// The service parameters of an SVCB or HTTPS record, from the text a user types to the form PowerDNS 4.7 prints:
// keys by name where it knows one, in numeric order, each value in its own canonical spelling. Throws
// RecordDataProblem saying which parameter is wrong.
class RecordDataSvcParams {
public:
    static QString canonical(const QString& text);

private:
    struct Param {
        QString key;
        QString value;
        bool hasValue = false;
    };
    static QList<Param> split(const QString& text);
    static int keyNumber(const QString& key);
    static QString keyName(int number);
    static QString valueText(int number, const Param& param);
    static QString mandatoryValue(const QString& value);
    static QString alpnValue(const QString& value);
    static QString hintValue(const QString& value, bool ipv6);
    static QString echValue(const QString& value);
    static QString genericValue(const QString& value);
};

}  // namespace component
