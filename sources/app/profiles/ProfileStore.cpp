/*
 * Keeps the server profiles as an array in the program's settings, next to the name of the one
 * last used. Nothing is cached: each call reads the whole list, and a change edits that copy and
 * writes all of it back through save(). add() and replace() ask problemWith() first and save only
 * when it answers with an empty text. Names are matched by indexOf(), without regard to case, for
 * finding, replacing and removing alike.
 */
#include "app/profiles/ProfileStore.h"

#include "app/startup/WindowSettings.h"

#include <QCoreApplication>
#include <QSettings>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString ListKey = u"serverProfiles"_s;
const QString LastUsedKey = u"serverProfileChoice/lastUsed"_s;

QString translated(const char* text) {
    return QCoreApplication::translate("ProfileStore", text);
}

// A setting absent from an entry gets its default: without a port the profile has 8053, without a
// dnsPort 53, and both flags are false.
ServerProfile readProfile(const QSettings& settings) {
    ServerProfile profile;
    profile.name = settings.value(u"name"_s).toString();
    profile.server = settings.value(u"server"_s).toString();
    profile.port = static_cast<quint16>(settings.value(u"port"_s, ServerProfile::DefaultPort).toUInt());
    profile.groupId = settings.value(u"groupId"_s, 0).toInt();
    profile.caFile = settings.value(u"caFile"_s).toString();
    profile.dnsPort = static_cast<quint16>(settings.value(u"dnsPort"_s, ServerProfile::DefaultDnsPort).toUInt());
    profile.rememberKey = settings.value(u"rememberKey"_s, false).toBool();
    profile.readOnly = settings.value(u"readOnly"_s, false).toBool();
    return profile;
}

// The names of the settings must match those in readProfile(): a value saved under another name
// would be read back as its default.
void writeProfile(QSettings& settings, const ServerProfile& profile) {
    settings.setValue(u"name"_s, profile.name);
    settings.setValue(u"server"_s, profile.server);
    settings.setValue(u"port"_s, profile.port);
    settings.setValue(u"groupId"_s, profile.groupId);
    settings.setValue(u"caFile"_s, profile.caFile);
    settings.setValue(u"dnsPort"_s, profile.dnsPort);
    settings.setValue(u"rememberKey"_s, profile.rememberKey);
    settings.setValue(u"readOnly"_s, profile.readOnly);
}

}  // namespace

QList<ServerProfile> ProfileStore::profiles() {
    const std::unique_ptr<QSettings> settings = WindowSettings::open();
    QList<ServerProfile> profiles;
    // The count is 0 when no list was saved, so the loop is skipped and the result is empty.
    const int count = settings->beginReadArray(ListKey);
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        ServerProfile profile = readProfile(*settings);
        // A hand-edited entry without a name could never be chosen.
        if (!profile.name.isEmpty()) {
            profiles.append(std::move(profile));
        }
    }
    settings->endArray();
    return profiles;
}

std::optional<ServerProfile> ProfileStore::find(const QString& name) {
    const QList<ServerProfile> all = profiles();
    const qsizetype index = indexOf(all, name);
    return index < 0 ? std::nullopt : std::optional<ServerProfile>(all.at(index));
}

QString ProfileStore::problemWith(const ServerProfile& profile, const QString& replacing) {
    if (profile.name.trimmed().isEmpty()) {
        return translated("A server profile needs a name.");
    }
    if (profile.name != profile.name.trimmed()) {
        return translated("The name of a server profile cannot begin or end with a blank.");
    }
    // Replacing "Home" by "home" keeps the name, so the search that would find the old entry
    // itself is skipped. Replacing "Home" by "Office" is refused if an "Office" or "office" is
    // saved.
    const bool keepsItsName = !replacing.isEmpty() && profile.name.compare(replacing, Qt::CaseInsensitive) == 0;
    if (!keepsItsName && indexOf(profiles(), profile.name) >= 0) {
        return translated("A server profile named \"%1\" exists already: choose another name.").arg(profile.name);
    }
    if (profile.server.trimmed().isEmpty()) {
        return translated("A server profile needs the server's address.");
    }
    // The type of both ports, quint16, already bounds them at 65535, so only 0 is left to refuse.
    if (profile.port == 0 || profile.dnsPort == 0) {
        return translated("A port is a whole number from 1 to 65535.");
    }
    return {};
}

QString ProfileStore::add(const ServerProfile& profile) {
    // Without a name to replace, a match with any saved profile counts as taken.
    const QString problem = problemWith(profile);
    if (problem.isEmpty()) {
        QList<ServerProfile> all = profiles();
        all.append(profile);
        save(all);
    }
    return problem;
}

QString ProfileStore::replace(const QString& replacing, const ServerProfile& profile) {
    QList<ServerProfile> all = profiles();
    const qsizetype index = indexOf(all, replacing);
    // The profile may have been removed since the caller read it; nothing is added in its stead.
    if (index < 0) {
        return translated("The server profile \"%1\" is gone.").arg(replacing);
    }
    const QString problem = problemWith(profile, replacing);
    if (problem.isEmpty()) {
        all[index] = profile;
        save(all);
        if (lastUsed().compare(replacing, Qt::CaseInsensitive) == 0) {
            rememberLastUsed(profile.name);
        }
    }
    return problem;
}

// A name that is not there changes nothing. The last-used setting is left alone, since lastUsed()
// checks that its profile still exists.
void ProfileStore::remove(const QString& name) {
    QList<ServerProfile> all = profiles();
    const qsizetype index = indexOf(all, name);
    if (index >= 0) {
        all.removeAt(index);
        save(all);
    }
}

QString ProfileStore::lastUsed() {
    const QString name = WindowSettings::open()->value(LastUsedKey).toString();
    // Looking the name up gives an empty answer for a profile since removed, and otherwise the
    // name as the profile spells it, whatever case the setting has.
    const std::optional<ServerProfile> profile = find(name);
    return profile ? profile->name : QString();
}

void ProfileStore::rememberLastUsed(const QString& name) {
    const std::unique_ptr<QSettings> settings = WindowSettings::open();
    // An empty name stands for a connection without a profile: the setting goes, so that an
    // earlier profile is not offered again.
    if (name.isEmpty()) {
        settings->remove(LastUsedKey);
    } else {
        settings->setValue(LastUsedKey, name);
    }
}

void ProfileStore::save(const QList<ServerProfile>& profiles) {
    const std::unique_ptr<QSettings> settings = WindowSettings::open();
    settings->remove(ListKey);  // a shorter list leaves no entries of the longer one behind
    settings->beginWriteArray(ListKey, static_cast<int>(profiles.size()));
    for (int i = 0; i < profiles.size(); ++i) {
        settings->setArrayIndex(i);
        writeProfile(*settings, profiles.at(i));
    }
    settings->endArray();
}

// Gives the place of the first match, or -1 when there is none; an empty name never matches.
qsizetype ProfileStore::indexOf(const QList<ServerProfile>& profiles, const QString& name) {
    if (name.isEmpty()) {
        return -1;
    }
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        if (profiles.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}
