#pragma once

#include "worker/IMainView.h"

#include <QList>

class TDnsZone;

// The positions of the rows that carry a record, ordered by the record's id and, for rows of one record, by
// position: the order in which the record list finds a record's row by binary search. Built in linear time (a
// radix sort on the ids, none at all for rows already in id order, as a zone's rows are) where the rows are built,
// so that a list of a million rows costs the main thread neither the sort nor the fresh memory it takes.
class RecordIdIndex {
public:
    static QList<int> build(const QList<IMainView::RecordRow>& rows);
    // The first of rows that stands for id, by an index that build() made of rows; -1 when none does.
    static int find(const QList<int>& index, const QList<IMainView::RecordRow>& rows, RecordId id);
    // The position in zone of the record with id; -1 when the zone holds none.
    static int find(const TDnsZone& zone, RecordId id);
};
