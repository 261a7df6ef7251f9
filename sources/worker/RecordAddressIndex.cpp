/*
 * Orders rows by record address with a radix sort, 11 bits a pass, and returns their positions.
 * build collects the rows that have a record, makes the addresses relative to the lowest and runs
 * sortByDigit once per digit; each pass swaps its result back into keyed.
 */
#include "RecordAddressIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace {

struct Keyed {
    std::uintptr_t key = 0;  // the address less the lowest address
    int position = 0;
};

constexpr int DigitBits = 11;
constexpr std::uintptr_t DigitMask = (std::uintptr_t(1) << DigitBits) - 1;

// One stable counting pass on the digit at shift.
void sortByDigit(std::vector<Keyed>& from, std::vector<Keyed>& to, int shift) {
    std::array<size_t, DigitMask + 2> starts{};
    for (const Keyed& item : from) {
        // Counting one slot up makes starts[d], once summed, the number of items with a digit
        // below d. Digits 5, 3, 5 give starts[3] = 0 and starts[5] = 1, so the 3 lands at 0 and
        // the fives at 1 and 2.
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

}  // namespace

QList<int> RecordAddressIndex::build(const QList<IMainView::RecordRow>& rows) {
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(rows.size()));
    std::uintptr_t lowest = UINTPTR_MAX;
    for (int position = 0; position < rows.size(); ++position) {
        if (rows.at(position).record != nullptr) {
            const auto address = reinterpret_cast<std::uintptr_t>(rows.at(position).record);
            lowest = std::min(lowest, address);
            keyed.push_back(Keyed{address, position});
        }
    }
    std::uintptr_t span = 0;
    for (Keyed& item : keyed) {
        // Smaller keys need fewer passes: a span of 5000 is 13 bits wide and takes two, a span of
        // 0 none.
        item.key -= lowest;
        span = std::max(span, item.key);
    }
    // Passes from the lowest digit up keep equal addresses in the order of their positions.
    std::vector<Keyed> scratch(keyed.size());
    const auto width = static_cast<int>(std::bit_width(span));
    for (int shift = 0; shift < width; shift += DigitBits) {
        sortByDigit(keyed, scratch, shift);
    }
    QList<int> index;
    index.reserve(static_cast<qsizetype>(keyed.size()));
    for (const Keyed& item : keyed) {
        index.push_back(item.position);
    }
    return index;
}
