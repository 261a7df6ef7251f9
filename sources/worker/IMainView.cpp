/*
 * Moves the rows in first, then indexes them from m_rows.
 */
#include "worker/IMainView.h"

#include "worker/RecordIdIndex.h"

IMainView::RecordRowList::RecordRowList(QList<RecordRow> list)
    : m_rows(std::move(list)), m_byRecord(RecordIdIndex::build(m_rows)) {}
