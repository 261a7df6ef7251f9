#pragma once

#include <QString>

#include <functional>

class QObject;

// The API keys of server profiles in the desktop's secret store (the Secret Service over D-Bus on Linux), under the
// service "varnel-client" and the profile's name. Every call returns at once and answers later on the main thread,
// through done, unless context is gone by then. A store that does not answer is no error of the program: the key
// is then typed at each connect, and nothing is written anywhere else.
class ProfileKeys {
public:
    struct Answer {
        QString key;      // empty when none is remembered or the store did not answer
        QString problem;  // why the store could not serve, in words for the user; empty when it did
    };
    using Done = std::function<void(const Answer&)>;

    static const QString ServiceName;

    static void read(const QString& profile, const QObject* context, Done done);
    static void write(const QString& profile, const QString& key, const QObject* context, Done done);
    // A key that is not there is no problem.
    static void remove(const QString& profile, const QObject* context, Done done);
    // The key goes with a renamed profile: written under the new name, then removed under the old one.
    static void move(const QString& from, const QString& to, const QObject* context, Done done);

    // The words for the message bar, from a store's problem.
    static QString cannotRemember(const QString& problem);
};
