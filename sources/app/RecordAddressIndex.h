#pragma once

#include "worker/IMainView.h"

#include <QList>

#include <vector>

// The positions of the rows that carry a record, ordered by the record's address and, for rows of one record, by
// position: the order in which the record list finds a record's row by binary search. Built in linear time (a
// radix sort on the addresses), so that a list of a million rows is indexed well within a frame of the main
// thread, which a comparison sort chasing every row's address is not.
class RecordAddressIndex {
public:
    static std::vector<int> build(const QList<IMainView::RecordRow>& rows);
};
