#pragma once

#include "api/DnssecTypes.h"
#include "dnssec/RolloverAction.h"
#include "dnssec/RolloverCheck.h"

#include <QCoreApplication>
#include <QString>

#include <optional>
#include <vector>

namespace dnssec {

// Where a key rollover of a zone stands and what its next step is, told from the zone's keys as the server holds them
// and nothing else, so that the wizard can be left and taken up again, from any client.
// - ZSK by pre-publication: publish the new ZSK inactive; once the DNSKEY TTL has passed, activate it and deactivate
//   the old one; once the largest signature TTL has passed, remove the old one.
// - KSK (or CSK) by double DS: add the new key active and published, and give its DS to the parent; once the parent
//   serves it (and the old DS set's TTL has passed), retire the old key; once the parent has dropped the old DS,
//   remove the old key.
// Of two keys of the rolled kind the newer is the one with the higher id. A state that neither explains (three keys,
// two algorithms, an inactive only key, ...) is told plainly, and no action is offered.
class RolloverPlan {
    Q_DECLARE_TR_FUNCTIONS(RolloverPlan)

public:
    enum class Kind { Zsk, Ksk };  // Ksk: the key that signs the DNSKEY set, a KSK or a CSK

    enum class Step {
        NotPossible,           // the zone has nothing to roll (unsigned, secondary, presigned, no key of the kind)
        Unexplained,           // the keys are in a state that no rollover of the kind leads to
        Start,                 // one key: the rollover can begin
        PublishNewKey,         // ZSK: the new key is there but not published
        WaitForNewDnskey,      // ZSK: the new key is published, inactive
        FinishSwitch,          // ZSK: both keys sign; the old one is to stop
        WaitForOldSignatures,  // ZSK: the new key signs, the old one is still there
        ActivateNewKey,        // KSK: the new key is there but not active and published
        WaitForParentDs,       // KSK: both keys sign the DNSKEY set; the parent is to serve the new DS
        FinishRetire,          // KSK: the old key stopped signing but is still published (or the other way round)
        WaitForOldDsGone,      // KSK: the old key is retired; the parent is to drop its DS
    };

    static RolloverPlan of(const api::ZoneDnssec& zone, Kind kind);

    Kind kind() const { return m_kind; }
    Step step() const { return m_step; }
    // 1 to stepCount() for the steps of the rollover, 0 where none applies.
    int stepNumber() const;
    static int stepCount() { return 3; }
    bool offersActions() const { return !m_actions.empty(); }

    const std::optional<api::CryptoKey>& oldKey() const { return m_oldKey; }
    const std::optional<api::CryptoKey>& newKey() const { return m_newKey; }
    // Where the rollover stands, in words.
    const QString& situation() const { return m_situation; }
    // What the step waits for before the next actions, in words; empty when nothing.
    const QString& waitingFor() const { return m_waitingFor; }
    // What must be seen served before the user may go on; all of them.
    const std::vector<RolloverCheck>& checks() const { return m_checks; }
    // The key changes of the next step, in order; empty when none is offered.
    const std::vector<RolloverAction>& nextActions() const { return m_actions; }
    // What the user must see to after the next step (the DS the parent is to get or to drop); empty when nothing.
    const QString& reminder() const { return m_reminder; }

private:
    RolloverPlan(const api::ZoneDnssec& zone, Kind kind);

    void planZsk(const api::CryptoKey& oldKey, const api::CryptoKey& newKey);
    void planKsk(const api::CryptoKey& oldKey, const api::CryptoKey& newKey);
    void planStart(const api::CryptoKey& key);
    void unexplained(const QString& why);
    void addCheck(RolloverCheck::Kind kind, const api::CryptoKey& key);
    void addFlags(const api::CryptoKey& key, bool active, bool published, const QString& text);
    void addRemoval(const api::CryptoKey& key);
    QString dsLines(const api::CryptoKey& key) const;
    QString kindName() const;

    QString m_zone;
    Kind m_kind;
    Step m_step = Step::NotPossible;
    std::optional<api::CryptoKey> m_oldKey;
    std::optional<api::CryptoKey> m_newKey;
    QString m_situation;
    QString m_waitingFor;
    QString m_reminder;
    std::vector<RolloverCheck> m_checks;
    std::vector<RolloverAction> m_actions;
};

}  // namespace dnssec
