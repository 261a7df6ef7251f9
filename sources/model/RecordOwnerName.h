#pragma once

#include <QString>

// A record name as an administrator types it for a zone: empty or "@" for the zone apex, a name ending in "." as
// absolute (it must lie inside the zone), anything else relative to the zone. Labels hold letters, digits and
// hyphens, may begin with "_" (service and policy names such as _dmarc or _sip._tcp), and the first label may be
// exactly "*" (a wildcard).
class RecordOwnerName {
public:
    enum class Problem {
        None,
        BadName,      // characters, empty or long labels, or a name too long
        OutsideZone,  // an absolute name that does not end in the zone's name
    };

    RecordOwnerName(const QString& typed, const QString& zone);

    Problem problem() const { return m_problem; }
    // The owner name without the trailing dot; empty unless problem() is None.
    QString fullName() const { return m_fullName; }
    // The name relative to the zone: "@" for the apex. Empty unless problem() is None.
    QString hostPart() const { return m_hostPart; }

    // The owner name of host in zone, without checks: the zone for "" and "@", an absolute host without its dot,
    // otherwise host + "." + zone.
    static QString join(const QString& host, const QString& zone);
    // The way back: how to type fullName (without its trailing dot) for zone: "@" for the apex, the part before
    // the zone for a name inside it, else the name with a final dot.
    static QString hostOf(const QString& fullName, const QString& zone);

private:
    static bool isApex(const QString& typed);
    static bool isValidRelative(const QString& relative);
    static bool isValidLabel(const QString& label, bool first);

    Problem m_problem = Problem::BadName;
    QString m_fullName;
    QString m_hostPart;
};
