#pragma once

#include "worker/IMainView.h"

#include <QList>
#include <QString>

class TDnsRecord;
class TDnsZone;

// The window's record editors (the TTL, comment and out-of-service boxes and the field editor): which record they
// show, and what they show of it. The shown record is written on the main thread while the worker waits (when the
// editors are filled or emptied) and read by the worker. It is kept by its id: a record freed since is never taken
// for one made later.
class RecordEditor {
public:
    explicit RecordEditor(IMainView& view) : m_view(view) {}

    // Whether the editors show record; never so for no record.
    bool shows(RecordId record) const { return record && record == m_shown; }
    // Of records, the one the editors show; nullptr when none is.
    const TDnsRecord* shownAmong(const QList<const TDnsRecord*>& records) const;

    // Main thread: fills the editors with the record at index of zone.
    void show(const TDnsZone& zone, qint32 index);
    // Main thread: empties the editors; comments goes to the comment box.
    void showNone(const QString& comments);
    // The editors were emptied by other means: they show no record.
    void forget() { m_shown = {}; }

    // What the editors show of record.
    static IMainView::RecordEdits valuesOf(const TDnsRecord& record);
    // Takes what the editors hold into record, which is then to be written. Throws ConvertError for a TTL that is no
    // number.
    static void apply(const IMainView::RecordEdits& edits, TDnsRecord& record);
    // How many records share the TTL of the record at index: those of its name and type.
    static qint32 rrsetSize(const TDnsZone& zone, qint32 index);

private:
    IMainView& m_view;
    RecordId m_shown;
};
