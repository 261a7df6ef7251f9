#pragma once

#include <QString>

namespace component {

// Why a field cannot be encoded, thrown by the codec's helpers; the codec turns it into an api::ApiError that
// names the record type and the field's caption. field is the index of the field at fault when the helper knows
// better than its caller (a rule that spans two fields); -1 means the field being encoded.
struct RecordDataProblem {
    QString text;
    int field = -1;
};

// Runs the encoder of field index; a problem it throws names that field unless it already names another.
template <typename Encode>
auto withField(int index, Encode&& encode) {
    try {
        return encode();
    } catch (RecordDataProblem& problem) {
        if (problem.field < 0) {
            problem.field = index;
        }
        throw;
    }
}

}  // namespace component
