#pragma once

#include "api/ChangeTypes.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What a journal entry keeps of a change beyond its zone and time (which have columns of their own): the kind, the
// RRsets and settings before and after, and the DNSSEC words, as compact JSON. An absent RRset is an omitted side,
// so that it stays apart from an RRset that exists with an empty comment.
class JournalCodec {
public:
    static QByteArray encode(const api::AppliedChange& change);
    // Fills the kind, RRsets, settings and words of a change; nothing when the text is not a change's JSON.
    static std::optional<api::AppliedChange> decode(const QByteArray& json);

    // The kind as the database's column holds it (a stable word, not the enum's number).
    static QString kindName(api::AppliedChange::Kind kind);
    static std::optional<api::AppliedChange::Kind> kindFromName(const QString& name);
};
