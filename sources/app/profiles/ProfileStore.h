#pragma once

#include "app/profiles/ServerProfile.h"

#include <QList>
#include <QString>

#include <optional>

// The saved server profiles, in the program's settings under a group of their own, in the order they were added;
// and the profile last connected with, offered at the next start. Never a key.
class ProfileStore {
public:
    static QList<ServerProfile> profiles();
    // The profile of that name, whatever the case of its letters.
    static std::optional<ServerProfile> find(const QString& name);

    // Why the profile cannot be saved (no name, a name taken by another profile, no server, port 0); empty when it
    // can. replacing names the profile it is to replace, which may keep its own name.
    static QString problemWith(const ServerProfile& profile, const QString& replacing = {});
    // Saves a new profile, or puts it in the place of the one named replacing; returns problemWith()'s answer and
    // saves nothing when that is not empty.
    static QString add(const ServerProfile& profile);
    static QString replace(const QString& replacing, const ServerProfile& profile);
    static void remove(const QString& name);

    // Empty when the last connection was made without a profile, or its profile is gone.
    static QString lastUsed();
    static void rememberLastUsed(const QString& name);

private:
    static void save(const QList<ServerProfile>& profiles);
    static qsizetype indexOf(const QList<ServerProfile>& profiles, const QString& name);
};
