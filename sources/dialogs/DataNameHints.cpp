/*
 * Keeps the stored form of each domain name beside its value in the grid and questions
 * single-label names before they are accepted. A new zone, a new record type or an edit of a value
 * cell leads to refreshRow, which works the name out from the cell's text, the zone and the kind
 * of field and writes it into the cell. That write changes the cell again, so m_writing keeps it
 * from coming back in as an edit. confirmTopLevelNames works from the text of the cells, not from
 * the hints.
 */
#include "dialogs/DataNameHints.h"

#include "dialogs/DataNameHintDelegate.h"
#include "model/DataFieldName.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;

DataNameHints::DataNameHints(QTableWidget* grid, int valueColumn)
    : QObject(grid), m_grid(grid), m_valueColumn(valueColumn) {
    m_grid->setItemDelegateForColumn(valueColumn, new DataNameHintDelegate(m_grid));
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_writing && item->column() == m_valueColumn) {
            refreshRow(item->row());
        }
    });
}

void DataNameHints::setZone(const QString& zone) {
    m_zone = zone;
    refresh();
}

void DataNameHints::setRecordType(const QString& type) {
    m_type = type;
    refresh();
}

void DataNameHints::refresh() {
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        refreshRow(row);
    }
}

RecordFieldKind DataNameHints::kindOf(int row) const {
    return RecordTypeCatalogue::fieldKind(m_type, row);
}

QString DataNameHints::valueAt(int row) const {
    const QTableWidgetItem* cell = m_grid->item(row, m_valueColumn);
    return cell != nullptr ? cell->text() : QString();
}

void DataNameHints::refreshRow(int row) {
    QTableWidgetItem* cell = m_grid->item(row, m_valueColumn);
    if (cell == nullptr) {
        return;
    }
    const RecordFieldKind kind = kindOf(row);
    const QString stored =
        kind == RecordFieldKind::Other
            ? QString()
            : DataFieldName(cell->text(), m_zone, kind == RecordFieldKind::DomainNameOrRoot).storedName();
    // An unchanged name is not written again. A role that was never set reads as an empty string,
    // so a field that holds no name is left untouched from the start.
    if (cell->data(StoredNameRole).toString() == stored) {
        return;
    }
    // setData and setToolTip each emit itemChanged before they return. The flag has to span both,
    // or the handler would enter refreshRow again for the same row.
    m_writing = true;
    cell->setData(StoredNameRole, stored);
    cell->setToolTip(stored.isEmpty() ? QString() : tr("Stored on the server as %1").arg(stored));
    m_writing = false;
}

bool DataNameHints::confirmTopLevelNames(QWidget* parent, const QStringList& asLoaded) {
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const RecordFieldKind kind = kindOf(row);
        // Without a zone there is no other name to offer, so nothing is asked. A row past the end
        // of asLoaded counts as changed.
        if (kind == RecordFieldKind::Other || m_zone.isEmpty() ||
            (row < asLoaded.size() && asLoaded.at(row) == valueAt(row))) {
            continue;
        }
        const DataFieldName name(valueAt(row), m_zone, kind == RecordFieldKind::DomainNameOrRoot);
        if (!name.isSingleLabelAtRoot()) {
            continue;
        }
        const int answer = askAbout(parent, name.storedName(), name.zoneRelativeName());
        // Cancel makes the questioned cell current. Names already replaced in earlier rows stay
        // replaced.
        if (answer < 0) {
            m_grid->setCurrentCell(row, m_valueColumn);
            m_grid->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (answer > 0) {
            // m_writing is false here, so this edit passes through the itemChanged handler and the
            // hint follows the new text.
            m_grid->item(row, m_valueColumn)->setText(name.zoneRelativeName());
        }
    }
    return true;
}

int DataNameHints::askAbout(QWidget* parent, const QString& topLevel, const QString& inZone) {
    QMessageBox box(QMessageBox::Question, u"Varnel Client"_s,
                    tr("%1 is a top-level name. Did you mean %2?").arg(topLevel, inZone), QMessageBox::NoButton,
                    parent);
    box.setObjectName(u"TopLevelNameQuestion"_s);
    QPushButton* inZoneButton = box.addButton(tr("Use %1").arg(inZone), QMessageBox::AcceptRole);
    inZoneButton->setObjectName(u"btnUseNameInZone"_s);
    QPushButton* keepButton = box.addButton(tr("Keep %1").arg(topLevel), QMessageBox::DestructiveRole);
    keepButton->setObjectName(u"btnKeepTopLevelName"_s);
    QPushButton* cancelButton = box.addButton(QMessageBox::Cancel);
    // Enter takes the name in the zone. Escape or closing the box counts as Cancel and gives -1.
    box.setDefaultButton(inZoneButton);
    box.setEscapeButton(cancelButton);
    box.exec();
    if (box.clickedButton() == inZoneButton) {
        return 1;
    }
    return box.clickedButton() == keepButton ? 0 : -1;
}
