#include "worker/RecordIdIndex.h"

#include "model/TDnsZone.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

struct Keyed {
    quint64 key = 0;  // the id less the lowest id
    int position = 0;
};

constexpr int DigitBits = 11;
constexpr quint64 DigitMask = (quint64(1) << DigitBits) - 1;

// One stable counting pass on the digit at shift.
void sortByDigit(std::vector<Keyed>& from, std::vector<Keyed>& to, int shift) {
    std::array<size_t, DigitMask + 2> starts{};
    for (const Keyed& item : from) {
        ++starts[((item.key >> shift) & DigitMask) + 1];
    }
    for (size_t digit = 1; digit < starts.size(); ++digit) {
        starts[digit] += starts[digit - 1];
    }
    for (const Keyed& item : from) {
        to[starts[(item.key >> shift) & DigitMask]++] = item;
    }
    from.swap(to);
}

QList<int> positionsOf(const std::vector<Keyed>& keyed) {
    QList<int> index;
    index.reserve(static_cast<qsizetype>(keyed.size()));
    for (const Keyed& item : keyed) {
        index.push_back(item.position);
    }
    return index;
}

}  // namespace

QList<int> RecordIdIndex::build(const QList<IMainView::RecordRow>& rows) {
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(rows.size()));
    quint64 lowest = UINT64_MAX;
    bool ascending = true;  // ids only grow from row to row: the positions are the index
    for (int position = 0; position < rows.size(); ++position) {
        const RecordId id = rows.at(position).record;
        if (id) {
            ascending = ascending && (keyed.empty() || id.value() > keyed.back().key);
            lowest = std::min(lowest, id.value());
            keyed.push_back(Keyed{id.value(), position});
        }
    }
    if (ascending) {
        return positionsOf(keyed);
    }
    quint64 span = 0;
    for (Keyed& item : keyed) {
        item.key -= lowest;
        span = std::max(span, item.key);
    }
    // Passes from the lowest digit up keep equal ids in the order of their positions.
    std::vector<Keyed> scratch(keyed.size());
    const auto width = static_cast<int>(std::bit_width(span));
    for (int shift = 0; shift < width; shift += DigitBits) {
        sortByDigit(keyed, scratch, shift);
    }
    return positionsOf(keyed);
}

int RecordIdIndex::find(const QList<int>& index, const QList<IMainView::RecordRow>& rows, RecordId id) {
    if (!id) {
        return -1;
    }
    const auto found = std::lower_bound(index.begin(), index.end(), id, [&rows](int position, RecordId wanted) {
        return rows.at(position).record < wanted;
    });
    return found != index.end() && rows.at(*found).record == id ? *found : -1;
}

// A zone appends the records it reads in the order it makes them, so its records are in id order and a binary search
// finds one. Should a zone ever hold them in another order, the search from the start still finds it.
int RecordIdIndex::find(const TDnsZone& zone, RecordId id) {
    if (!id) {
        return -1;
    }
    const auto& records = zone.Records;
    const auto found = std::lower_bound(records.begin(), records.end(), id,
                                        [](const auto& entry, RecordId wanted) { return entry.object->Id() < wanted; });
    if (found != records.end() && found->object->Id() == id) {
        return static_cast<int>(found - records.begin());
    }
    for (int position = 0; position < records.count(); ++position) {
        if (records.at(position)->Id() == id) {
            return position;
        }
    }
    return -1;
}
