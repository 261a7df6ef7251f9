#pragma once

#include <QString>
#include <QStringList>

// Temporary stand-in until the real codec lands; removed then.
namespace component {
class RecordDataCodec {
public:
    static QString serverTypeName(const QString& mnemonic);
    static QString mnemonicFromServerType(const QString& serverType);
    static QStringList decode(const QString& mnemonic, const QString& content);
    static QString encode(const QString& mnemonic, const QStringList& fields);
};
}  // namespace component
