#pragma once

#include "model/TDataValues.h"
#include "model/TDnsRecord.h"
#include "platform/TRegExpr.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Modal dialog that describes a new record of the selected zone: name, one of the addable types and one value per
// data field of that type. One instance serves the whole run and keeps everything between openings.
class TFrmAddRec : public QDialog {
    Q_OBJECT

public:
    explicit TFrmAddRec(QWidget* parent = nullptr);

    // What the user left in the dialog, exactly as it stands; meaningful after the dialog closed with OK.
    QString recordName() const;
    QString recordType() const;
    // The value cells in row order; entries beyond the last row are empty.
    TDataValues values() const;

    // Controls, under the names that are also their object names.
    QLabel* lblRecordName = nullptr;
    QLabel* lblRecordType = nullptr;
    QLineEdit* edtRecordName = nullptr;
    QComboBox* cmdRecordType = nullptr;
    QTableWidget* vleData = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void createControls();
    void createDataGrid();
    void cmdRecordTypeChange();
    void appendDataRow(const QString& caption);
    void btnOKClick();
    bool recordNameIsValid();
    void showCheckMessage(const QString& text);

    TDnsRecord m_scratchRecord;  // only for field counts and captions
    platform::TRegExpr m_nameCheck;
};
