#pragma once

#include "api/ApiTypes.h"
#include "api/BatchTypes.h"
#include "api/ChangeTypes.h"
#include "model/RecordDraft.h"
#include "model/RecordId.h"
#include "worker/DnssecReply.h"
#include "worker/JournalNote.h"
#include "worker/SearchReply.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// What the worker's main-thread procedures may do to the main window. Every call runs on the main thread,
// only while the worker waits for it. The window copies what it shows and knows records only by their ids.
class IMainView {
public:
    struct ZoneNode {
        QString name;
        bool secondary = false;  // image 1 instead of image 0
        bool dnssec = false;     // the server signs the zone: the node carries the signed mark
    };

    struct RecordRow {
        RecordId record;  // the record the row stands for; none for a row without a record
        QString name;
        QString type;
        QString data;           // the first FieldCount values joined with ","
        bool disabled = false;  // out of service: kept on the server, not served
    };

    // Rows with the index by which the record list finds the row of a record (RecordIdIndex), built where the
    // rows are built: for a large zone that is the worker, so that the main thread only takes both over.
    // Both are set together, only here, so that the index always matches the rows.
    class RecordRowList {
    public:
        RecordRowList() = default;
        RecordRowList(QList<RecordRow> list);  // NOLINT(google-explicit-constructor): rows are a row list
        const QList<RecordRow>& rows() const { return m_rows; }
        const QList<int>& byRecord() const { return m_byRecord; }

    private:
        QList<RecordRow> m_rows;
        QList<int> m_byRecord;
    };

    struct ZoneSettings {
        QString defaultTtl;
        QString minimumTtl;
        QString comments;
        QString primaryIp;
        QString secondaryCaption;  // " YES ", "no" or "..."
        QString dnssec{};          // "DNSSEC: signed, NSEC3", ...; empty while no zone is shown
    };

    struct ZoneEdits {
        QString defaultTtl;
        QString minimumTtl;
        QString comments;
    };

    struct RecordEdits {
        QString ttl;
        QString comments;
        QStringList fieldValues;  // value column of the field editor, in row order
        bool disabled = false;    // the record is to be out of service

        bool operator==(const RecordEdits&) const = default;
    };

    using FieldRow = QPair<QString, QString>;  // caption, value

    // Why something the user asked for did not happen; for a refused add, the record as the user described it.
    struct Problem {
        QString text;
        std::optional<RecordDraft> addAgain;
    };

    virtual ~IMainView() = default;

    virtual void LogMsg(const QString& message) = 0;
    // Shows a problem where the user looks, beside its log line, until the user's next action.
    virtual void showProblem(const Problem& problem) = 0;
    // Raises a zone-select request as a click in the zone tree does.
    virtual void tvZonesClick() = 0;

    // Connection look.
    virtual void setBodyEnabled(bool enabled) = 0;
    virtual void setConnectionButtons(bool connectEnabled, bool disconnectEnabled) = 0;
    virtual void setStatusConnectCaption(const QString& caption) = 0;
    virtual void setStatusZonesCaption(const QString& caption) = 0;
    // The worker has listed the zones of groupId on server:port, at a connect or a refresh: the values it actually
    // used, for the window to remember. The key is never handed on.
    virtual void connectionEstablished(const QString& server, const QString& port, qint32 groupId) = 0;

    // Zone tree: root node i stands for zone i of the zone list.
    virtual void setZoneNodes(const QList<ZoneNode>& nodes) = 0;  // replaces all nodes in one update
    virtual void appendZoneNode(const ZoneNode& node) = 0;
    virtual void selectZoneNode(int index) = 0;  // an index without a node leaves no node selected
    virtual void removeZoneNode(int index) = 0;  // leaves no node selected: the highlight never passes on
    virtual int zoneNodeCount() const = 0;
    virtual int selectedZoneNode() const = 0;  // -1 when no node is selected

    // Zone settings strip.
    virtual ZoneEdits zoneEdits() const = 0;
    virtual void showZoneSettings(const ZoneSettings& settings) = 0;

    // Record list.
    virtual void setRecordRows(const RecordRowList& rows) = 0;  // replaces all rows in one update
    // Leaves no row selected: the highlight never passes on to a record that nobody chose.
    virtual void removeRecordRow(RecordId record) = 0;
    // Rewrites the cells of the rows that stand for these records; other rows and the selection stay as they are.
    virtual void updateRecordRows(const QList<RecordRow>& rows) = 0;
    virtual RecordId selectedRecord() const = 0;  // none when no row with a record is selected
    // The record just added: highlighted and scrolled into view when the list next shows a row with these texts.
    virtual void highlightWhenListed(const RecordRow& row) = 0;

    // Record settings strip and field editor.
    virtual RecordEdits recordEdits() const = 0;
    virtual void setRecordBoxes(const QString& ttl, const QString& comments, bool disabled) = 0;
    // Beside the TTL box: the other records that share the TTL (a server keeps one per name and type); empty when
    // the record is alone.
    virtual void setRecordTtlNote(const QString& note) = 0;
    virtual void setFieldRows(const QList<FieldRow>& rows) = 0;  // replaces all rows
    // Ends every record-save request, also one that saved nothing: record is the record saved (none when none
    // was), saved tells whether the server holds the edits, and edits are the values the save took from the window.
    virtual void recordSaveFinished(RecordId record, bool saved, const RecordEdits& edits) = 0;
    // What the server holds now for a record that a save moved without the user typing it (the serial of the SOA,
    // raised by every save): where the editors show that record and hold nothing unsaved, they show this.
    virtual void showRecordAsOnServer(RecordId record, const RecordEdits& onServer) = 0;

    // Zone files. Shows what loading a file would change; true when the user goes ahead, with removeMissing set to
    // whether the RRsets the file lacks go too.
    virtual bool confirmImport(const api::ImportPreview& preview, bool& removeMissing) = 0;
    // The group has no zone of this name: true when the user wants it made from the file.
    virtual bool confirmZoneFromFile(const QString& zoneName, const QString& path) = 0;

    // Changes of many records: shows what the batch would change, RRset by RRset; true when the user applies it.
    virtual bool confirmBatch(const api::BatchPreview& preview) = 0;

    // DNSSEC: every DnssecRequest ends here, done or failed, with the zone's signing as the server holds it after.
    virtual void dnssecReplied(const DnssecReply& reply) = 0;

    // Searches: every SearchRequest ends here, with its hits or why there are none.
    virtual void searchReplied(const SearchReply& reply) = 0;

    // The journal of applied changes: entries the worker just wrote, or found overwritten, in order. The window keeps
    // its undo and redo in step with them.
    virtual void changesJournaled(const QList<JournalNote>& notes) = 0;
    // Taking a change back (or making it again) found RRsets or zone settings that are no longer as the change left
    // them (refused names each): shows each, what was expected and what the server holds; returns those the user
    // wants written anyway (none: nothing is written).
    virtual api::OverwriteChoice chooseOverwrites(const QString& words, const api::RRsetWriteResult& refused) = 0;
};
