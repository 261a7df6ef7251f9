#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>

namespace component {

// The zones a server holds, by name, with the group each belongs to (its account), read from the server's zone
// list in one pass. Names are compared without letter case and without their final dot.
class ServerZones {
public:
    // Throws api::ApiError when the answer is not the server's zone list.
    static ServerZones read(QByteArrayView zoneListJson);

    bool holds(const QString& zone) const;
    // Whether the zone is on the server and in the group (the zone list's rule).
    bool inGroup(const QString& zone, qint32 groupId) const;
    // The longest zone of the server that the name falls into (the name itself, or a parent); empty when none.
    QString enclosingZone(const QString& name) const;

private:
    static QString key(const QString& name);

    QHash<QString, QString> m_accounts;  // by name in lower case, without the final dot
};

}  // namespace component
