#pragma once

#include <QString>

// A server the user works with often, saved under a name: what fills the connection bar when it is chosen. The key
// is never part of it: a remembered key lives in the desktop's secret store (ProfileKeys).
struct ServerProfile {
    static constexpr quint16 DefaultPort = 8053;
    static constexpr quint16 DefaultDnsPort = 53;

    QString name;  // unique, compared without regard to case
    QString server;
    quint16 port = DefaultPort;
    qint32 groupId = 0;
    QString caFile;                    // empty: the CA file chosen for the program, if any
    quint16 dnsPort = DefaultDnsPort;  // where checks that query the server over DNS ask it
    bool rememberKey = false;          // the key is kept in the secret store
    bool readOnly = false;             // a window working with the profile writes nothing

    // Why the profile's CA file cannot serve (a file that is gone, unreadable, or holds no certificate); empty when
    // it names none or it can.
    QString caFileProblem() const;
};
