#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What the fake server holds for one record: up to nine data texts (more than a client reads).
struct FakeRecordContent {
    QString name;
    QString type;
    qint32 ttl = 3600;
    QString comment;
    QStringList values;
};

// What the fake server holds for one zone. Records keep their order; a removal closes the gap.
struct FakeZoneContent {
    QString name;
    qint32 group = 0;
    bool secondary = false;
    QString primaryIp;
    QString nameServer;
    QString hostmaster;
    QString comments;
    qint32 defaultTtl = 3600;
    qint32 minimumTtl = 3600;
    std::vector<FakeRecordContent> records;
};

// A zone object handed to a client: a private copy that UpdateZone commits to the server.
struct FakeZoneSnapshot {
    FakeZoneContent content;
    bool isNew = false;  // made by NewZone and not yet committed
};
