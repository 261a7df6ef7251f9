#pragma once

#include "dialogs/RecordDataGrid.h"
#include "model/RecordDraft.h"
#include "model/TDataValues.h"
#include "model/TDnsRecord.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class DataNameHints;

// Modal dialog that describes a new record of the selected zone: name, one of the addable types and one value per
// data field of that type. One instance serves the whole run and keeps everything between openings.
class TFrmAddRec : public QDialog {
    Q_OBJECT

public:
    explicit TFrmAddRec(QWidget* parent = nullptr);

    // The zone the record goes to: names are relative to it, and absolute ones must lie inside it.
    void setZoneName(const QString& zone);

    // What the user left in the dialog, exactly as it stands; meaningful after the dialog closed with OK.
    QString recordName() const;
    // The name relative to the zone ("@" for the apex), as the zone joins it with its own name.
    QString recordHost() const;
    QString recordType() const;
    // The value cells in row order; entries beyond the last row are empty.
    TDataValues values() const;
    // Shows a record described earlier (a refused add, a record to duplicate): its name, its type with the rows
    // of that type, and its values.
    void showDraft(const RecordDraft& draft);

    // Controls, under the names that are also their object names.
    QLabel* lblRecordName = nullptr;
    QLabel* lblRecordType = nullptr;
    QLineEdit* edtRecordName = nullptr;
    QLabel* lblRecFullName = nullptr;  // the full name that the typed name stands for
    QComboBox* cmdRecordType = nullptr;
    RecordDataGrid* vleData = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void createFullNameLabel();
    void createDataGrid();
    void showFullName();
    void cmdRecordTypeChange();
    void appendDataRow(const QString& caption);
    void btnOKClick();
    void showCheckMessage(const QString& text);

    TDnsRecord m_scratchRecord;  // only for field counts and captions
    DataNameHints* m_nameHints = nullptr;
    QString m_zoneName;
};
