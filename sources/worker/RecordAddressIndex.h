#pragma once

#include "IMainView.h"

#include <QList>

#include <vector>

// The positions of the rows that carry a record, ordered by the record's address and, for rows of one record, by
// position: the order in which the record list finds a record's row by binary search. Built in linear time (a
// radix sort on the addresses) where the rows are built, so that a list of a million rows costs the main thread
// neither the sort nor the fresh memory it takes.
class RecordAddressIndex {
public:
    static QList<int> build(const QList<IMainView::RecordRow>& rows);
};
