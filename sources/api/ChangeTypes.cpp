/*
 * Compares two RRset states as DNS data, so that the order in which the records were listed does
 * not make equal sets differ.
 */
#include "api/ChangeTypes.h"

#include <algorithm>

namespace api {

namespace {

std::vector<RRsetState::Record> sorted(std::vector<RRsetState::Record> records) {
    std::sort(records.begin(), records.end(), [](const RRsetState::Record& a, const RRsetState::Record& b) {
        // The disabled flag breaks ties, so records with equal content still sort predictably.
        return a.content != b.content ? a.content < b.content : a.disabled < b.disabled;
    });
    return records;
}

}  // namespace

bool RRsetState::sameAs(const RRsetState& other) const {
    if (exists != other.exists) {
        return false;
    }
    // Two absent RRsets are equal whatever their other fields hold.
    if (!exists) {
        return true;
    }
    return ttl == other.ttl && comment == other.comment && sorted(records) == sorted(other.records);
}

}  // namespace api
