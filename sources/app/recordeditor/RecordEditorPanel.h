#pragma once

#include "worker/IMainView.h"

class DataNameHints;
class FieldEditorGrid;
class MainWindowLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

// The record editors: TTL box and its note, comments, the out-of-service box and the field editor with the names
// the server will hold beside its domain-name fields. Reads and writes what they show; which record that is, and
// whether it is saved, is for the window and its edit guard to know.
class RecordEditorPanel {
public:
    explicit RecordEditorPanel(const MainWindowLayout& ui);

    // What the editors show; an open cell's text is not in it until the cell closes.
    IMainView::RecordEdits edits() const;
    // Closes an open cell first, so that what is typed there counts.
    void commitOpenCell();

    void setBoxes(const QString& ttl, const QString& comments, bool disabled);
    void setTtlNote(const QString& note);
    void setFieldRows(const QList<IMainView::FieldRow>& rows);
    // Puts values back into the boxes and the fields the editor has.
    void showEdits(const IMainView::RecordEdits& edits);
    // An SOA is never out of service: a zone without one is not served at all.
    void allowOutOfService(bool allowed);

    bool hasFields() const;
    // The keyboard goes into the first value; nothing when there are no fields.
    void focusFields();

    // The hints follow the zone and the type of the record shown (an empty type: no record).
    void showNameHints(const QString& zone, const QString& recordType);
    // Asks about names typed as top-level names that were not so when loaded; false when the user goes back.
    bool confirmTopLevelNames(QWidget* parent, const QStringList& asLoaded);

private:
    QLineEdit& m_ttl;
    QLabel& m_ttlNote;  // the other records of the RRset share the TTL
    QLineEdit& m_comments;
    QCheckBox& m_disabled;
    FieldEditorGrid& m_fields;
    DataNameHints* m_nameHints;  // owned by the field editor
};
