#pragma once

#include "api/ApiError.h"
#include "api/DnssecTypes.h"

#include <QCoreApplication>

#include <vector>

namespace component {

class PowerDnsApi;

// The changes to a zone's signing that take several requests. Each reads the zone just before it writes, and
// undoes what it did when a later request fails, so that nothing is left half done; each reads the result back.
class ZoneSigning {
    Q_DECLARE_TR_FUNCTIONS(ZoneSigning)

public:
    ZoneSigning(PowerDnsApi& server, QString zone);

    // Makes a CSK, or a KSK and a ZSK; sets NSEC or NSEC3; rectifies unless the zone is presigned. Refuses a zone
    // that holds keys already.
    api::ZoneDnssec sign(const api::SigningPlan& plan);
    // Removes the NSEC3 settings and every key.
    void unsign(const api::ZoneDnssec& asSeen);
    void setNsec(const api::ZoneDnssec& asSeen, const QString& nsec3param, bool narrow);
    void rectify();

private:
    struct Undo {
        std::vector<qint32> madeKeys;
        bool nsecChanged = false;
        QString nsec3param;  // as it was before
        bool nsec3narrow = false;
    };

    void putNsec(const QString& nsec3param, bool narrow);
    void rectifyUnlessPresigned(const api::ZoneDnssec& state);
    // Undoes what the failed change did and rethrows its failure, told with what the undoing left.
    [[noreturn]] void undoAndRethrow(const Undo& undo, const api::ApiError& failure);
    api::ZoneDnssec readBackSigned(const api::SigningPlan& plan, const Undo& undo);

    PowerDnsApi& m_server;
    QString m_zone;
};

}  // namespace component
