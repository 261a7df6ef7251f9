#include "IMainView.h"

#include "RecordAddressIndex.h"

IMainView::RecordRowList::RecordRowList(QList<RecordRow> list)
    : m_rows(std::move(list)), m_byRecord(RecordAddressIndex::build(m_rows)) {}
