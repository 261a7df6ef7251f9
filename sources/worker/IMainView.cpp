#include "IMainView.h"

#include "RecordAddressIndex.h"

IMainView::RecordRowList::RecordRowList(QList<RecordRow> list)
    : rows(std::move(list)), byRecord(RecordAddressIndex::build(rows)) {}
