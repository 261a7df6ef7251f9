/*
 * Turns a key's data into the short texts shown to the user. describe() is the full form, built
 * from roleName() and keyTag().
 */
#include "dnssec/KeyLabel.h"

#include "dnssec/DnskeyRecord.h"
#include "dnssec/DnssecAlgorithm.h"
#include "dnssec/DsRecord.h"

using namespace Qt::StringLiterals;

namespace dnssec {

QString KeyLabel::roleName(api::KeyRole role) {
    switch (role) {
        case api::KeyRole::Ksk:
            return tr("KSK");
        case api::KeyRole::Zsk:
            return tr("ZSK");
        case api::KeyRole::Csk:
            // CSK shares the return after the switch, which also gives every path a value.
            break;
    }
    return tr("CSK");
}

std::optional<quint16> KeyLabel::keyTag(const api::CryptoKey& key) {
    // The DNSKEY is preferred because the tag belongs to that very record; the DS data merely
    // repeats it.
    if (const std::optional<DnskeyRecord> dnskey = DnskeyRecord::parse(key.dnskey)) {
        return dnskey->keyTag();
    }
    // Takes the first DS that parses and skips the others.
    for (const QString& text : key.ds) {
        if (const std::optional<DsRecord> ds = DsRecord::parse(text)) {
            return ds->keyTag();
        }
    }
    return std::nullopt;
}

QString KeyLabel::describe(const api::CryptoKey& key) {
    const QString known =
        tr("key %1: %2, %3").arg(key.id).arg(roleName(key.role), DnssecAlgorithm::mnemonic(key.algorithm));
    // The tag is appended only when one was found, so the text never shows an empty or zero tag in
    // its place.
    if (const std::optional<quint16> tag = keyTag(key)) {
        return tr("%1, tag %2").arg(known).arg(*tag);
    }
    return known;
}

QString KeyLabel::state(const api::CryptoKey& key) {
    const QString signing = key.active ? tr("active") : tr("inactive");
    const QString published = key.published ? tr("published") : tr("not published");
    return signing + u", "_s + published;
}

QString KeyLabel::shortName(const api::CryptoKey& key) {
    return tr("key %1").arg(key.id);
}

}  // namespace dnssec
