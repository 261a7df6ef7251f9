#pragma once

#include "model/RecordTypeCatalogue.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

// The domain names in a record data grid as the server will hold them. A name typed without a final dot is stored
// absolute at the root, and the record list shows it without the dot: "mail3" looks like a name of the zone but
// is the top-level name "mail3.". Each value cell of a name field carries the stored name (drawn beside the value
// by DataNameHintDelegate), and a single label is questioned before it is stored.
class DataNameHints : public QObject {
    Q_OBJECT

public:
    // Item data role of a value cell: the absolute name the server will hold; empty for other fields.
    static constexpr int StoredNameRole = Qt::UserRole + 40;

    DataNameHints(QTableWidget* grid, int valueColumn);

    // The zone the record is in, and the type whose fields the rows are; both renew every hint.
    void setZone(const QString& zone);
    void setRecordType(const QString& type);

    // Asks about every name field that holds a single label stored at the root, in row order; a row whose value is
    // still its entry in asLoaded (what the record held when shown) is not asked about again. The zone-relative
    // answer writes that name into the cell; the other keeps the label. False when a question was cancelled: the
    // user goes on editing.
    bool confirmTopLevelNames(QWidget* parent, const QStringList& asLoaded = {});

private:
    void refresh();
    void refreshRow(int row);
    RecordFieldKind kindOf(int row) const;
    QString valueAt(int row) const;
    // 1: the name in the zone, 0: the top-level name as typed, -1: cancelled.
    static int askAbout(QWidget* parent, const QString& topLevel, const QString& inZone);

    QTableWidget* m_grid;
    int m_valueColumn;
    QString m_zone;
    QString m_type;
    bool m_writing = false;  // a hint is being stored: the cell's change is ours
};
