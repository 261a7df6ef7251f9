/*
 * Lays out a DS record as labelled lines of text, and adds the lines of its DNSKEY when
 * registrarFields() filled in a public key.
 */
#include "app/dnssec/RegistrarFieldsText.h"

#include "dnssec/DnskeyRecord.h"

#include <QStringList>

QString RegistrarFieldsText::of(const dnssec::DsRecord& ds, const api::CryptoKey* key) {
    // key may be null; the fields are then worked out from the DS record alone.
    const dnssec::DsRecord::RegistrarFields fields =
        ds.registrarFields(key != nullptr ? dnssec::DnskeyRecord::parse(key->dnskey) : std::nullopt);
    QStringList lines{tr("Key tag: %1").arg(fields.keyTag), tr("Algorithm: %1").arg(fields.algorithm),
                      tr("Digest type: %1").arg(fields.digestType), tr("Digest: %1").arg(fields.digest)};
    if (!fields.publicKey.isEmpty()) {
        lines << tr("Flags: %1").arg(fields.flags) << tr("Protocol: %1").arg(fields.protocol)
              << tr("Public key: %1").arg(fields.publicKey);
    }
    return lines.join(u'\n');
}
