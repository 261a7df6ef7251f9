#pragma once

#include "api/ChangeTypes.h"

#include <QJsonArray>
#include <QString>

#include <utility>
#include <vector>

namespace component {

// One RRset as the server holds it at the moment it was read.
struct ServerRRset {
    struct Record {
        QString content;  // the server's text form
        bool disabled = false;
        bool operator==(const Record&) const = default;
    };

    bool found = false;  // false: the server holds no records of this name and type
    qint32 ttl = 0;
    QString comment;  // the RRset's comments, one per line
    std::vector<Record> records;

    // The RRset of this name (absolute) and server type among the server's "rrsets" list.
    static ServerRRset fromJson(const QJsonArray& rrsets, const QString& absoluteName, const QString& serverType);
    static QString joinedComments(const QJsonArray& comments);

    // As the client's journal holds it.
    api::RRsetState state() const;
};

}  // namespace component
