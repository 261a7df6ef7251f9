/*
 * Moves zones between the server and master files on disk. An export takes the zone's text from
 * the model and writes it out. An import reads the file, then either previews it against the
 * listed zone of that name or makes a new zone from it, and goes ahead only once the user has
 * agreed on the main thread. The result tells the caller which zone was loaded, and is empty after
 * a refusal or a reported failure.
 */
#include "worker/ZoneFileRequests.h"

#include "model/TDnsObj.h"
#include "model/TDnsZone.h"
#include "platform/ComError.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

void ZoneFileRequests::exportZone(const QString& name, const QString& path) {
    const int position = m_dns.Zones.indexOfName(name);
    if (position < 0) {
        return;
    }
    // Fetched before the target is opened. Unlike importZone, nothing is caught here, so an
    // exception goes on to the caller.
    const api::MasterFile file = m_dns.Zones.at(position)->ExportMasterFile();
    // Written whole or not at all: a failed write leaves a file that was there as it was.
    QSaveFile out(path);
    // A write can take fewer bytes than given, so its count is compared with the full size; commit
    // runs last because it puts the new file in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(file.text) != file.text.size() || !out.commit()) {
        m_calls.logProblem(u"Error export zone: "_s + name + u". Unable to write "_s + path + u": "_s +
                           out.errorString());
        return;
    }
    QString done = u"Zone ["_s + name + u"] has been exported to "_s + path + u": "_s + QString::number(file.records) +
                   u" records"_s;
    if (file.disabled > 0) {
        done += u", "_s + QString::number(file.disabled) + u" disabled ones commented out"_s;
    }
    m_calls.logText(done);
}

ZoneFileRequests::Loaded ZoneFileRequests::importZone(const QString& name, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_calls.logProblem(u"Error import zone: "_s + name + u". Unable to read "_s + path + u": "_s +
                           file.errorString());
        return {};
    }
    const QByteArray fileText = file.readAll();
    // Covers the preview, the user's answer and the change itself; exceptions other than ComError
    // pass through to the caller.
    try {
        const int position = m_dns.Zones.indexOfName(name);
        return position < 0 ? createZoneFromFile(name, path, fileText)
                            : importIntoZone(*m_dns.Zones.at(position), path, fileText);
    } catch (const platform::ComError& error) {
        m_calls.logProblem(u"Error import zone: "_s + name + u". "_s + error.message());
    }
    return {};
}

ZoneFileRequests::Loaded ZoneFileRequests::importIntoZone(TDnsZone& zone, const QString& path,
                                                          const QByteArray& fileText) {
    const api::ImportPreview preview = zone.PreviewImport(fileText);
    bool removeMissing = false;
    bool confirmed = false;
    // The locals can be captured by reference because onMainThread waits until the lambda has
    // ended.
    m_calls.onMainThread(
        [this, &preview, &removeMissing, &confirmed] { confirmed = m_view.confirmImport(preview, removeMissing); });
    if (!confirmed) {
        m_calls.logText(u"Import of "_s + path + u" into zone ["_s + zone.ZoneName +
                        u"] cancelled: nothing was changed"_s);
        return {};
    }
    zone.ApplyImport(preview, removeMissing);
    m_calls.logSentAgain(zone, WorkerCalls::WriteKind::Import);
    // The preview's removals count only if the user chose them: with 3 in the preview and
    // removeMissing false, the log says 0 removed.
    const qint32 removed = removeMissing ? preview.count(api::ImportChange::Kind::Remove) : 0;
    m_calls.logText(u"Zone ["_s + zone.ZoneName + u"] has been loaded from "_s + path + u": "_s +
                    QString::number(preview.count(api::ImportChange::Kind::Add)) + u" RRsets added, "_s +
                    QString::number(preview.count(api::ImportChange::Kind::Replace)) + u" changed, "_s +
                    QString::number(removed) + u" removed"_s);
    return Loaded{&zone, false};
}

ZoneFileRequests::Loaded ZoneFileRequests::createZoneFromFile(const QString& name, const QString& path,
                                                              const QByteArray& fileText) {
    bool confirmed = false;
    m_calls.onMainThread([this, &name, &path, &confirmed] { confirmed = m_view.confirmZoneFromFile(name, path); });
    if (!confirmed) {
        return {};
    }
    if (!m_dns.CreateZoneFromFile(name, fileText)) {
        m_calls.logProblem(u"Error create zone: "_s + name + u". "_s + m_dns.LastMessage);
        return {};
    }
    m_calls.logText(u"Zone ["_s + name + u"] has been created from "_s + path);
    // The new zone is last in the list, so with 5 zones it is taken from index 4.
    return Loaded{m_dns.Zones.at(m_dns.Zones.count() - 1), true};
}
