/*
 * Implements the main view in memory, so that code driving a view can run without a window. Calls
 * that show something store it in plain members, calls that ask for the user's input answer from
 * those members, and confirmations record the question and return a preset answer. Optional
 * callbacks let a test react in the middle of a call, after the data has been stored. Selections
 * are list indexes with -1 for none, so the calls that replace or shorten a list reset them.
 */
#include "FakeMainView.h"

QStringList FakeMainView::nodeNames() const {
    QStringList names;
    for (const ZoneNode& node : nodes) {
        names << node.name;
    }
    return names;
}

// Rows come out as "name/type", in the order shown, which lets a test compare the whole list at
// once.
QStringList FakeMainView::rowNames() const {
    QStringList names;
    for (const RecordRow& row : rows) {
        names << row.name + QLatin1Char('/') + row.type;
    }
    return names;
}

// The first match wins when a name and type occur more than once, and -1 means not found.
int FakeMainView::rowOf(const QString& name, const QString& type) const {
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).name == name && rows.at(i).type == type) {
            return i;
        }
    }
    return -1;
}

// A miss also clears the earlier selection, because the -1 from rowOf is stored before the result
// is tested.
bool FakeMainView::selectRow(const QString& name, const QString& type) {
    selectedRow = rowOf(name, type);
    return selectedRow >= 0;
}

// The row has to be an index into the fields last shown.
void FakeMainView::setFieldValue(int row, const QString& value) {
    fields[row].second = value;
}

void FakeMainView::showProblem(const Problem& problem) {
    problems << problem;
}

void FakeMainView::highlightWhenListed(const RecordRow& row) {
    highlightsAsked << row;
}

void FakeMainView::LogMsg(const QString& message) {
    log << message;
    // The message is already in the log when the callback runs, so the callback can look at the
    // log including it.
    if (onLog) {
        onLog(message);
    }
}

void FakeMainView::tvZonesClick() {
    ++zoneClicks;
    if (onZoneClick) {
        onZoneClick();
    }
}

void FakeMainView::setBodyEnabled(bool enabled) {
    bodyEnabled = enabled;
}

void FakeMainView::setConnectionButtons(bool connect, bool disconnect) {
    connectEnabled = connect;
    disconnectEnabled = disconnect;
}

void FakeMainView::setStatusConnectCaption(const QString& caption) {
    statusConnect = caption;
}

void FakeMainView::setStatusZonesCaption(const QString& caption) {
    statusZones = caption;
}

void FakeMainView::connectionEstablished(const QString& server, const QString& port, qint32 groupId) {
    established << server + QLatin1Char(' ') + port + QLatin1Char(' ') + QString::number(groupId);
}

void FakeMainView::setZoneNodes(const QList<ZoneNode>& newNodes) {
    nodes = newNodes;
    // The old index pointed into the replaced list and could now name another zone.
    selectedNode = -1;
}

void FakeMainView::appendZoneNode(const ZoneNode& node) {
    nodes.append(node);
}

void FakeMainView::selectZoneNode(int index) {
    selectedNode = index;
}

void FakeMainView::removeZoneNode(int index) {
    nodes.removeAt(index);
    // The selection is dropped whichever node was removed, since later nodes move up by one.
    selectedNode = -1;
}

int FakeMainView::zoneNodeCount() const {
    return static_cast<int>(nodes.size());
}

int FakeMainView::selectedZoneNode() const {
    return selectedNode;
}

// The edits are read from the settings last shown, so a test types by changing those members.
IMainView::ZoneEdits FakeMainView::zoneEdits() const {
    return ZoneEdits{settings.defaultTtl, settings.minimumTtl, settings.comments};
}

void FakeMainView::showZoneSettings(const ZoneSettings& newSettings) {
    settings = newSettings;
}

void FakeMainView::setRecordRows(const RecordRowList& newRows) {
    rows = newRows.rows();
    selectedRow = -1;
    // The callback comes last: a row it selects belongs to the new list and is not reset
    // afterwards.
    if (onRecordRows) {
        onRecordRows();
    }
}

// At most one row goes. An unknown record leaves the rows alone but still clears the selection.
void FakeMainView::removeRecordRow(RecordId record) {
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).record == record) {
            rows.removeAt(i);
            break;
        }
    }
    selectedRow = -1;
}

// Rows are matched by record id and replaced in place, so order and selection stay. An update for
// a record that is not shown is ignored.
void FakeMainView::updateRecordRows(const QList<RecordRow>& updated) {
    for (const RecordRow& row : updated) {
        for (RecordRow& shown : rows) {
            if (shown.record == row.record) {
                shown = row;
            }
        }
    }
}

RecordId FakeMainView::selectedRecord() const {
    // A set staleSelection outranks the selected row, which lets a test report a record that the
    // list may no longer hold.
    if (staleSelection) {
        return staleSelection;
    }
    return selectedRow >= 0 && selectedRow < rows.size() ? rows.at(selectedRow).record : RecordId();
}

IMainView::RecordEdits FakeMainView::recordEdits() const {
    RecordEdits edits{recordTtl, recordComments, {}, recordDisabled};
    for (const FieldRow& row : fields) {
        edits.fieldValues << row.second;
    }
    return edits;
}

void FakeMainView::setRecordBoxes(const QString& ttl, const QString& comments, bool disabled) {
    recordTtl = ttl;
    recordComments = comments;
    recordDisabled = disabled;
}

void FakeMainView::setRecordTtlNote(const QString& note) {
    recordTtlNote = note;
}

void FakeMainView::setFieldRows(const QList<FieldRow>& newRows) {
    fields = newRows;
}

void FakeMainView::recordSaveFinished(RecordId record, bool saved, const RecordEdits& edits) {
    saveEnds.append({record, saved, edits});
}

void FakeMainView::showRecordAsOnServer(RecordId record, const RecordEdits& onServer) {
    // The editors here never hold typing of their own: they always take what the server holds.
    if (record && selectedRecord() == record) {
        setRecordBoxes(onServer.ttl, onServer.comments, onServer.disabled);
        // The shorter list sets the limit, and just the values change while the first part of each
        // field row stays. A reply for a record other than the selected one does not get this far.
        for (qsizetype i = 0; i < fields.size() && i < onServer.fieldValues.size(); ++i) {
            fields[i].second = onServer.fieldValues.at(i);
        }
    }
}

bool FakeMainView::confirmImport(const api::ImportPreview& preview, bool& removeMissing) {
    previewsShown.append(preview);
    // The out parameter is set even when the import is declined, so callers have to look at the
    // return value first.
    removeMissing = removeMissingAnswer;
    return importAnswer;
}

bool FakeMainView::confirmZoneFromFile(const QString& zoneName, const QString& path) {
    zoneFromFileQuestions.append(zoneName + u' ' + path);
    return zoneFromFileAnswer;
}

bool FakeMainView::confirmBatch(const api::BatchPreview& preview) {
    batchPreviewsShown.append(preview);
    // The callback runs before batchAnswer is read, so it can still change the answer.
    if (onBatchPreview) {
        onBatchPreview();
    }
    return batchAnswer;
}

void FakeMainView::dnssecReplied(const DnssecReply& reply) {
    dnssecReplies.append(reply);
}

void FakeMainView::searchReplied(const SearchReply& reply) {
    searchReplies.append(reply);
}

void FakeMainView::changesJournaled(const QList<JournalNote>& notes) {
    journalNotes.append(notes);
}

api::OverwriteChoice FakeMainView::chooseOverwrites(const QString&, const api::RRsetWriteResult& refused) {
    overwriteChoicesShown.append(refused);
    // Without an overwriteAnswer function a default constructed choice is returned; with one, the
    // answer can depend on the refused write.
    return overwriteAnswer ? overwriteAnswer(refused) : api::OverwriteChoice{};
}
