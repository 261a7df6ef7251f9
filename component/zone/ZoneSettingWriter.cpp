/*
 * Reads single-valued settings out of a zone's metadata list and writes them one at a time,
 * checking a failed write against the server. After an error that another attempt may cure, the
 * metadata are read again: the wanted value already there means the write took effect, while a
 * different one leads to a pause and a new attempt as long as one is left. An empty string stands
 * for an absent setting, in reading and writing alike.
 */
#include "component/zone/ZoneSettingWriter.h"

#include "api/ApiError.h"
#include "component/serverapi/PowerDnsApi.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/zone/WriteRetry.h"

#include <QJsonObject>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace component {

QString ZoneSettingWriter::valueOf(const QJsonArray& metadata, const QString& kind) {
    for (const QJsonValue& value : metadata) {
        const QJsonObject item = value.toObject();
        const QJsonArray values = item.value(u"metadata"_s).toArray();
        if (item.value(u"kind"_s).toString() == kind && !values.isEmpty()) {
            return values.first().toString();
        }
    }
    return {};
}

std::vector<api::SettingChange> ZoneSettingWriter::heldSettings(const QJsonArray& metadata) {
    std::vector<api::SettingChange> settings;
    for (const QString& kind : {PowerDnsNaming::commentKind(), PowerDnsNaming::defaultTtlKind()}) {
        const QString value = valueOf(metadata, kind);
        if (!value.isEmpty()) {
            settings.push_back({kind, value, QString()});
        }
    }
    return settings;
}

// A setting holds one value: the server holds it or not, never a part of it.
void ZoneSettingWriter::write(PowerDnsApi& server, const QString& zone, const QString& kind, const QString& value,
                              int& attempts) {
    WriteRetry retry;
    while (true) {
        // Keeps the largest count over several settings: 3 from an earlier one stays 3 when this
        // one goes out once.
        attempts = std::max(attempts, retry.attempts());
        try {
            if (value.isEmpty()) {
                server.deleteMetadata(zone, kind);
            } else {
                server.putMetadata(zone, kind, {value});
            }
            return;
        } catch (const api::ApiError& error) {
            if (!WriteRetry::mayCure(error)) {
                throw;
            }
            std::optional<QString> onServer;
            try {
                onServer = valueOf(server.getMetadata(zone), kind);
            } catch (const api::ApiError&) {
            }
            // Confirms a removal too: with the kind gone, valueOf gives an empty string, equal to
            // the empty value.
            if (onServer == value) {
                return;
            }
            // After a failed read onServer is unset: the state is unknown, so nothing is sent
            // again.
            if (!onServer || !retry.mayTryAgain(error)) {
                throw error.retold(error.message() + retry.attemptsNote());
            }
            retry.pauseBeforeNextAttempt();
        }
    }
}

}  // namespace component
