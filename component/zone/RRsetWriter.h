#pragma once

#include "api/ChangeTypes.h"
#include "component/zone/BatchRRsetReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace component {

class PowerDnsApi;
class WriteRetry;

// Reads RRsets of a zone as the server holds them, and writes them to given states under the rules of a save
// (the journal's undo, redo and revert): each RRset read just before the write must be as expected unless it is
// to be overwritten, else nothing is sent and every RRset found otherwise is named; one PATCH carries the write,
// and it is done only once the RRsets read back as wanted. Settings of the zone go along the same way, written
// after the PATCH as a save writes them. The SOA's serial never comes from the states given: it
// is compared without it and, written, raised as a save raises it. A zone can also be made with given RRsets, or
// deleted where it holds just the RRsets expected.
class RRsetWriter {
    Q_DECLARE_TR_FUNCTIONS(RRsetWriter)

public:
    RRsetWriter(PowerDnsApi& server, QString zoneName);

    // In the order asked; names absolute without the final dot, types as the client names them.
    std::vector<api::RRsetState> read(const std::vector<std::pair<QString, QString>>& nameAndType) const;
    api::RRsetWriteResult write(const std::vector<api::RRsetWrite>& writes,
                                const std::vector<api::SettingWrite>& settings = {});
    // The zone must not exist; it is made in this group (account) with the RRsets and settings wanted.
    api::RRsetWriteResult create(const std::vector<api::RRsetWrite>& writes,
                                 const std::vector<api::SettingWrite>& settings, const QString& account);
    // The zone must hold just the RRsets named, each as expected; then it is deleted.
    api::RRsetWriteResult remove(const std::vector<api::RRsetWrite>& writes);

    // After a write that failed once part of it was on the server: what the server was seen to hold of it.
    const std::optional<api::AppliedChange>& heldAfterFailure() const { return m_heldAfterFailure; }

private:
    struct Named {
        QString name;  // without the final dot
        QString mnemonic;
        BatchRRsetReader::Key key;
    };

    static Named namedOf(const QString& name, const QString& type);
    std::vector<BatchRRsetReader::Key> keysOf(const std::vector<api::RRsetWrite>& writes) const;
    BatchRRsetReader::Read readServer(const std::vector<api::RRsetWrite>& writes) const;
    // What the server holds of a write's RRsets and settings at one moment.
    struct Held {
        BatchRRsetReader::Read rrsets;
        QJsonArray metadata;  // read only when settings are written
    };
    enum class PatchOutcome { Held, TryAgain };

    Held readHeld(const std::vector<api::RRsetWrite>& writes, const std::vector<api::SettingWrite>& settings) const;
    // One attempt; false when it is to be made again (the pause before it is over).
    bool writeOnce(const std::vector<api::RRsetWrite>& writes, const std::vector<api::SettingWrite>& settings,
                   WriteRetry& retry, api::RRsetWriteResult& result);
    // Sends the RRsets' change (and the SOA raised); TryAgain when the server failed it while busy and holds none
    // of it.
    PatchOutcome patch(const std::vector<api::RRsetWrite>& writes, const BatchRRsetReader::Read& before,
                       bool settingsChange, WriteRetry& retry);
    QStringList createSettings(const std::vector<api::SettingWrite>& settings, api::AppliedChange& applied);
    void writeSettings(const std::vector<api::RRsetWrite>& writes, const std::vector<api::SettingWrite>& settings,
                       const Held& before);
    static std::vector<api::SettingConflict> settingConflictsOf(const std::vector<api::SettingWrite>& settings,
                                                                const QJsonArray& metadata);
    static bool settingDiffers(const api::SettingWrite& setting, const QJsonArray& metadata);
    static std::vector<api::RRsetConflict> conflictsOf(const std::vector<api::RRsetWrite>& writes,
                                                       const BatchRRsetReader::Read& read);
    // Whether an RRset needs writing: the server holds it otherwise than wanted (an SOA's serial aside).
    static bool differs(const api::RRsetWrite& write, const BatchRRsetReader::Read& read);
    QByteArray patchBody(const std::vector<api::RRsetWrite>& writes, const BatchRRsetReader::Read& read,
                         bool settingsChange) const;
    // The RRsets (as "name type") that the server does not hold as wanted.
    static QStringList notHeld(const std::vector<api::RRsetWrite>& writes, const BatchRRsetReader::Read& read);
    // Those, and the settings (by kind) the server does not hold as wanted.
    static QStringList notHeld(const std::vector<api::RRsetWrite>& writes,
                               const std::vector<api::SettingWrite>& settings, const Held& held);
    static bool sameAsBefore(const std::vector<api::RRsetWrite>& writes, const BatchRRsetReader::Read& before,
                             const BatchRRsetReader::Read& now);
    api::AppliedChange appliedOf(const std::vector<api::RRsetWrite>& writes,
                                 const std::vector<api::SettingWrite>& settings, const Held& before,
                                 const Held& after) const;
    static QJsonObject rrsetJson(const Named& named, const api::RRsetState& state, const QString& soaSerial);

    PowerDnsApi& m_server;
    QString m_zoneName;
    std::optional<api::AppliedChange> m_heldAfterFailure;
};

}  // namespace component
