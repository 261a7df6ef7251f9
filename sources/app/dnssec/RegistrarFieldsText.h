#pragma once

#include "api/DnssecTypes.h"
#include "dnssec/DsRecord.h"

#include <QCoreApplication>
#include <QString>

// The fields of a registrar's form for a DS record, one "Name: value" a line, as the DNSSEC window and the rollover
// wizard copy them; the DNSKEY's fields too when the key is given and its DNSKEY can be read.
class RegistrarFieldsText {
    Q_DECLARE_TR_FUNCTIONS(RegistrarFieldsText)

public:
    static QString of(const dnssec::DsRecord& ds, const api::CryptoKey* key);
};
