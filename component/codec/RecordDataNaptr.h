#pragma once

#include <QString>

namespace component {

// The NAPTR fields (RFC 3403) that other DNS software checks when it loads a zone: a record that breaks them is
// served by PowerDNS but makes secondaries of other makers refuse the whole zone. The functions take a field as a
// user types it, give its character-string in master-file form and throw RecordDataProblem.
class RecordDataNaptr {
public:
    // Letters and digits only.
    static QString flagsFromField(const QString& field);
    // Empty, or "<d>pattern<d>replacement<d>flags": one delimiter, which is no digit, backslash or flag, written
    // exactly three times outside escapes, and no flag but "i".
    static QString regexpFromField(const QString& field);
};

}  // namespace component
