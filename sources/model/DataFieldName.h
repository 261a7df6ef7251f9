#pragma once

#include <QString>

// A domain name typed into a data field (the host of an MX, the target of a CNAME, ...), as the server will hold
// it. Unlike an owner name it is not joined with the zone: a name without a final dot is stored as it stands,
// made absolute at the root ("mail3" becomes "mail3."), so a single label easily names a top-level domain by
// mistake.
class DataFieldName {
public:
    // emptyIsRoot: the field stands for the root when left empty (the replacement of a NAPTR).
    DataFieldName(const QString& typed, const QString& zone, bool emptyIsRoot = false);

    // The absolute name the server will hold, with its final dot; empty when the text is no domain name (blanks,
    // quotes, empty labels) or is empty in a field that needs a name.
    QString storedName() const { return m_stored; }
    // A single label typed without a final dot, so stored directly below the root: "mail3" -> "mail3.".
    bool isSingleLabelAtRoot() const { return m_singleLabel; }
    // The name inside the zone that a single label most likely meant: "mail3" -> "mail3.<zone>.".
    QString zoneRelativeName() const;

private:
    QString m_label;  // the typed text, trimmed
    QString m_zone;
    QString m_stored;
    bool m_singleLabel = false;
};
