#pragma once

#include "worker/IMainView.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The main window as the worker sees it: keeps what it is shown, serves a selection the test sets, and
// records the log. Used on the main thread only, as the window is.
class FakeMainView : public IMainView {
public:
    // What the window shows.
    QStringList log;
    bool bodyEnabled = false;
    bool connectEnabled = true;
    bool disconnectEnabled = false;
    QString statusConnect = QStringLiteral(" Disconnected ");
    QString statusZones = QStringLiteral(" 0 ");
    QList<ZoneNode> nodes;
    int selectedNode = -1;
    ZoneSettings settings{{}, {}, {}, {}, QStringLiteral("...")};
    QList<RecordRow> rows;
    int selectedRow = -1;
    QString recordTtl;
    QString recordComments;
    bool recordDisabled = false;
    QString recordTtlNote;
    QList<FieldRow> fields;
    struct SaveEnd {
        RecordId record;
        bool saved = false;
        RecordEdits edits;
    };
    QList<SaveEnd> saveEnds;           // every recordSaveFinished, in order
    QStringList established;           // "server port group" of every connection the worker reported as working
    QList<Problem> problems;           // every showProblem, in order
    QList<RecordRow> highlightsAsked;  // every highlightWhenListed, in order

    // Test controls.
    std::function<void()> onZoneClick;          // what a click in the zone tree raises
    std::function<void(const QString&)> onLog;  // runs after a line was added
    std::function<void()> onRecordRows;         // runs after the record list was replaced
    RecordId staleSelection;                    // when set, reported as selected whatever the rows are
    int zoneClicks = 0;
    // Answers to the zone-file questions, and what was asked.
    bool importAnswer = false;
    bool removeMissingAnswer = false;
    bool zoneFromFileAnswer = false;
    QList<api::ImportPreview> previewsShown;
    QStringList zoneFromFileQuestions;  // "zone path"
    QList<DnssecReply> dnssecReplies;   // every dnssecReplied, in order
    QList<SearchReply> searchReplies;   // every searchReplied, in order
    // The answer to a batch's preview, what was shown, and what runs while it is shown.
    bool batchAnswer = false;
    QList<api::BatchPreview> batchPreviewsShown;
    std::function<void()> onBatchPreview;
    QList<JournalNote> journalNotes;  // every changesJournaled, in order
    // The RRsets to write anyway when taking a change back finds them changed (none: nothing is written), and what
    // was shown.
    std::function<api::OverwriteChoice(const api::RRsetWriteResult&)> overwriteAnswer;
    QList<api::RRsetWriteResult> overwriteChoicesShown;

    QStringList nodeNames() const;
    QStringList rowNames() const;
    int rowOf(const QString& name, const QString& type) const;
    // Selects the row as a click would (the worker is told separately).
    bool selectRow(const QString& name, const QString& type);
    void setFieldValue(int row, const QString& value);

    void LogMsg(const QString& message) override;
    void showProblem(const Problem& problem) override;
    void tvZonesClick() override;
    void setBodyEnabled(bool enabled) override;
    void setConnectionButtons(bool connect, bool disconnect) override;
    void setStatusConnectCaption(const QString& caption) override;
    void setStatusZonesCaption(const QString& caption) override;
    void connectionEstablished(const QString& server, const QString& port, qint32 groupId) override;
    void setZoneNodes(const QList<ZoneNode>& newNodes) override;
    void appendZoneNode(const ZoneNode& node) override;
    void selectZoneNode(int index) override;
    void removeZoneNode(int index) override;
    int zoneNodeCount() const override;
    int selectedZoneNode() const override;
    ZoneEdits zoneEdits() const override;
    void showZoneSettings(const ZoneSettings& newSettings) override;
    void setRecordRows(const RecordRowList& newRows) override;
    void removeRecordRow(RecordId record) override;
    void updateRecordRows(const QList<RecordRow>& updated) override;
    RecordId selectedRecord() const override;
    void highlightWhenListed(const RecordRow& row) override;
    RecordEdits recordEdits() const override;
    void setRecordBoxes(const QString& ttl, const QString& comments, bool disabled) override;
    void setRecordTtlNote(const QString& note) override;
    void setFieldRows(const QList<FieldRow>& newRows) override;
    void recordSaveFinished(RecordId record, bool saved, const RecordEdits& edits) override;
    void showRecordAsOnServer(RecordId record, const RecordEdits& onServer) override;
    bool confirmImport(const api::ImportPreview& preview, bool& removeMissing) override;
    bool confirmZoneFromFile(const QString& zoneName, const QString& path) override;
    bool confirmBatch(const api::BatchPreview& preview) override;
    void dnssecReplied(const DnssecReply& reply) override;
    void searchReplied(const SearchReply& reply) override;
    void changesJournaled(const QList<JournalNote>& notes) override;
    api::OverwriteChoice chooseOverwrites(const QString& words, const api::RRsetWriteResult& refused) override;
};
