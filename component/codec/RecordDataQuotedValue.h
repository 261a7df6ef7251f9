#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace component {

// A value that PowerDNS writes as one quoted string without the 255-byte limit of a character-string: the CAA
// property value and the URI target. A field shows the plain text where that is unambiguous, otherwise the
// master-file form with its quotes; both are taken back.
class RecordDataQuotedValue {
public:
    static QString fromField(const QString& field);
    // From the value's words as the server prints them.
    static QString toField(const QStringList& words);
    // The fields of a content of two words and such a value (CAA flags and tag, URI priority and weight).
    static std::optional<QStringList> readAfterTwoWords(const QString& content);
};

}  // namespace component
