/*
 * Judges whether an answer already fetched meets one condition of a rollover. holds() turns the
 * yes or no of contains() into a verdict for the check's kind, and text() words the same condition
 * for the user.
 */
#include "dnssec/RolloverCheck.h"

#include "dnssec/DnskeyRecord.h"
#include "dnssec/DsRecord.h"
#include "dnssec/KeyLabel.h"

#include <utility>

namespace dnssec {

RolloverCheck::RolloverCheck(Kind kind, const QString& zone, api::CryptoKey key)
    : m_kind(kind), m_zone(zone), m_key(std::move(key)) {}

QString RolloverCheck::text() const {
    const QString name = KeyLabel::describe(m_key);
    switch (m_kind) {
        case Kind::ServedDnskeyContains:
            return tr("The name server serves the DNSKEY of %1 in the DNSKEY set of %2.").arg(name, m_zone);
        case Kind::ServedDnskeyLacks:
            return tr("The name server no longer serves the DNSKEY of %1 for %2.").arg(name, m_zone);
        case Kind::ParentDsContains:
            return tr("The parent zone serves a DS record for %1 of %2.").arg(name, m_zone);
        case Kind::ParentDsLacks:
            break;
    }
    return tr("The parent zone no longer serves a DS record for %1 of %2.").arg(name, m_zone);
}

// An empty list counts as "not there" and satisfies the Lacks kinds, so a query that failed must
// not be passed in as an empty answer.
bool RolloverCheck::holds(const QStringList& served) const {
    if (!asksTheParent() && !DnskeyRecord::parse(m_key.dnskey)) {
        return false;  // without the key's DNSKEY nothing can be told about the served set
    }
    const bool present = contains(served);
    // The Lacks kinds want the opposite of what contains() found.
    return m_kind == Kind::ServedDnskeyContains || m_kind == Kind::ParentDsContains ? present : !present;
}

bool RolloverCheck::contains(const QStringList& served) const {
    if (asksTheParent()) {
        return DsRecord::anyVouchesFor(served, DnsName(m_zone), m_key);
    }
    const std::optional<DnskeyRecord> wanted = DnskeyRecord::parse(m_key.dnskey);
    // Needed before the loop: two empty optionals compare equal, so unreadable data would
    // otherwise match an unreadable key.
    if (!wanted) {
        return false;
    }
    for (const QString& text : served) {
        // Compares parsed records, not text; served data that does not parse gives nullopt and
        // matches nothing.
        if (DnskeyRecord::parse(text) == wanted) {
            return true;
        }
    }
    return false;
}

}  // namespace dnssec
