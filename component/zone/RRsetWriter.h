#pragma once

#include "api/ChangeTypes.h"
#include "component/zone/BatchRRsetReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace component {

class PowerDnsApi;
class WriteRetry;

// Reads RRsets of a zone as the server holds them, and writes them to given states under the rules of a save
// (the journal's undo, redo and revert): each RRset read just before the write must be as expected unless it is
// to be overwritten, else nothing is sent and every RRset found otherwise is named; one PATCH carries the write,
// and it is done only once the RRsets read back as wanted. The SOA's serial never comes from the states given: it
// is compared without it and, written, raised as a save raises it. A zone can also be made with given RRsets, or
// deleted where it holds just the RRsets expected.
class RRsetWriter {
    Q_DECLARE_TR_FUNCTIONS(RRsetWriter)

public:
    RRsetWriter(PowerDnsApi& server, QString zoneName);

    // In the order asked; names absolute without the final dot, types as the client names them.
    std::vector<api::RRsetState> read(const std::vector<std::pair<QString, QString>>& nameAndType) const;
    api::RRsetWriteResult write(const std::vector<api::RRsetWrite>& writes);
    // The zone must not exist; it is made in this group (account) with the RRsets wanted.
    api::RRsetWriteResult create(const std::vector<api::RRsetWrite>& writes, const QString& account);
    // The zone must hold just the RRsets named, each as expected; then it is deleted.
    api::RRsetWriteResult remove(const std::vector<api::RRsetWrite>& writes);

private:
    struct Named {
        QString name;  // without the final dot
        QString mnemonic;
        BatchRRsetReader::Key key;
    };

    static Named namedOf(const QString& name, const QString& type);
    std::vector<BatchRRsetReader::Key> keysOf(const std::vector<api::RRsetWrite>& writes) const;
    BatchRRsetReader::Read readServer(const std::vector<api::RRsetWrite>& writes) const;
    // One attempt; false when it is to be made again (the pause before it is over).
    bool writeOnce(const std::vector<api::RRsetWrite>& writes, WriteRetry& retry, api::RRsetWriteResult& result);
    static std::vector<api::RRsetConflict> conflictsOf(const std::vector<api::RRsetWrite>& writes,
                                                       const BatchRRsetReader::Read& read);
    // Whether an RRset needs writing: the server holds it otherwise than wanted (an SOA's serial aside).
    static bool differs(const api::RRsetWrite& write, const BatchRRsetReader::Read& read);
    QByteArray patchBody(const std::vector<api::RRsetWrite>& writes, const BatchRRsetReader::Read& read) const;
    // The RRsets (as "name type") that the server does not hold as wanted.
    static QStringList notHeld(const std::vector<api::RRsetWrite>& writes, const BatchRRsetReader::Read& read);
    static bool sameAsBefore(const std::vector<api::RRsetWrite>& writes, const BatchRRsetReader::Read& before,
                             const BatchRRsetReader::Read& now);
    api::AppliedChange appliedOf(const std::vector<api::RRsetWrite>& writes, const BatchRRsetReader::Read& before,
                                 const BatchRRsetReader::Read& after) const;
    static QJsonObject rrsetJson(const Named& named, const api::RRsetState& state, const QString& soaSerial);

    PowerDnsApi& m_server;
    QString m_zoneName;
};

}  // namespace component
