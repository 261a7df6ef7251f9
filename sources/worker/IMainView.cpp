#include "IMainView.h"

#include "RecordIdIndex.h"

IMainView::RecordRowList::RecordRowList(QList<RecordRow> list)
    : m_rows(std::move(list)), m_byRecord(RecordIdIndex::build(m_rows)) {}
