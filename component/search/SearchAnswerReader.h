#pragma once

#include "api/SearchTypes.h"

#include <QByteArrayView>

#include <array>

namespace component {

// Reads the server's answer to a search (search-data) in one pass: a list of zones, records and comments, each
// an object with an object_type. Names and zones are handed on without their final dot, contents as the server
// wrote them. Throws api::ApiError when the answer is not such a list.
class SearchAnswerReader {
public:
    struct Answer {
        std::vector<api::SearchHit> hits;  // in the server's order
        // How many of each kind the server listed (indexed by api::SearchHit::Kind): the server takes its limit
        // for each kind on its own.
        std::array<qint32, 3> perKind{};

        // Whether the server stopped listing some kind at its limit: it may have held more.
        bool reachedLimit(qint32 limit) const;
    };

    static Answer read(QByteArrayView json);
};

}  // namespace component
