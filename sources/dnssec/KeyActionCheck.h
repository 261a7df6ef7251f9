#pragma once

#include "api/DnssecTypes.h"
#include "dnsname/DnsName.h"
#include "dnssec/ParentDsKnowledge.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

namespace dnssec {

// Whether a change to a zone's keys may go ahead, judged from the keys as the server holds them and what is known of
// the DS records at the parent, and the words the user reads before it does. Nothing that can make the zone bogus
// for validating resolvers goes without a plain warning:
// - refused: what breaks the zone whatever the parent holds (signatures whose DNSKEY is gone, a signed zone whose
//   records nothing signs), changes to a secondary or presigned zone, and changes that change nothing;
// - a second confirmation: what certainly makes the zone bogus, given the DS records the parent is known to hold;
// - a confirmation: what may make it bogus (the parent's DS unknown, signatures still in caches, an algorithm
//   published that nothing signs with), and deleting a key for good.
class KeyActionCheck {
    Q_DECLARE_TR_FUNCTIONS(KeyActionCheck)

public:
    enum class Action { Activate, Deactivate, Publish, Unpublish, Remove, Unsign };
    enum class Verdict { Proceed, Confirm, ConfirmTwice, Refuse };

    struct Result {
        Verdict verdict = Verdict::Proceed;
        QString message;        // what happens and what validating resolvers then see; a refusal's reason
        QString secondMessage;  // the second question (ConfirmTwice only)
    };

    KeyActionCheck(api::ZoneDnssec zone, ParentDsKnowledge parent);

    // keyId is the server's id of the key; Unsign takes none.
    Result check(Action action, qint32 keyId = 0) const;

private:
    class Findings;

    Result checkUnsign() const;
    Result checkKeyChange(Action action, const api::CryptoKey& key) const;
    QString refusalOf(Action action, const api::CryptoKey& key) const;
    QString whatHappens(Action action, const api::CryptoKey& key) const;
    void judgeParentDs(Action action, const api::CryptoKey& key, const std::vector<api::CryptoKey>& after,
                       Findings& findings) const;
    void judgeAlgorithms(const std::vector<api::CryptoKey>& after, Findings& findings) const;
    // The keys that make a chain from the parent's known DS: active, published, signing the DNSKEY set.
    std::vector<api::CryptoKey> chainKeys(const std::vector<api::CryptoKey>& keys) const;
    QString parentDsLines() const;
    QString parentName() const;

    api::ZoneDnssec m_zone;
    ParentDsKnowledge m_parent;
    DnsName m_name;
};

}  // namespace dnssec
