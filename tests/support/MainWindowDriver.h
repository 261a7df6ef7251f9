#pragma once

#include "app/mainwindow/TFrmMain.h"
#include "app/recordlist/RecordListModel.h"
#include "app/recordlist/RecordListView.h"
#include "app/zonetree/ZoneTreePanel.h"
#include "support/Controls.h"

#include <QAbstractItemModel>
#include <QDeadlineTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

// Drives the real main window as a user does (clicks, typing) and reads what it shows.
class MainWindowDriver {
public:
    explicit MainWindowDriver(TFrmMain& frm) : m_frm(frm) {}

    TFrmMain& frm() const { return m_frm; }

    // Log lines without their stamps; every line must carry a well-formed stamp and a tab.
    QStringList logMessages() const {
        static const QRegularExpression stamp(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\t"));
        QStringList messages;
        const QString text = control<QPlainTextEdit>(m_frm, "memLog")->toPlainText();
        if (text.isEmpty()) {
            return messages;
        }
        for (const QString& line : text.split(u'\n')) {
            const QRegularExpressionMatch match = stamp.match(line);
            messages.append(match.hasMatch() ? line.mid(match.capturedLength()) : QStringLiteral("<no stamp> ") + line);
        }
        return messages;
    }

    int countLog(const QString& message) const { return static_cast<int>(logMessages().count(message)); }

    void clearLog() const { control<QPlainTextEdit>(m_frm, "memLog")->clear(); }

    // Types the connection data over what the boxes hold and presses Connect. Never the built-in address.
    void connectTo(const QString& server, const QString& port, const QString& password) const {
        setText(control<QLineEdit>(m_frm, "edtConnServer"), server);
        setText(control<QLineEdit>(m_frm, "edtConnPort"), port);
        setText(control<QLineEdit>(m_frm, "edtConnPass"), password);
        QTest::mouseClick(control<QPushButton>(m_frm, "btnConnConnect"), Qt::LeftButton);
    }

    // The same for a private server of a test: its loopback address, API port and key. Any type with the fixture's
    // address(), apiPort() and apiKey() serves, so that tests without a server need not link the fixture.
    template <class Server>
    void connectTo(const Server& server) const {
        connectTo(server.address(), QString::number(server.apiPort()), server.apiKey());
    }

    // The same through another address and port in front of the server (a TLS proxy), with the server's key.
    template <class Server>
    void connectThrough(const QString& address, quint16 port, const Server& server) const {
        connectTo(address, QString::number(port), server.apiKey());
    }

    // Shows the window and waits until it is on the screen.
    void show() const {
        m_frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_frm));
    }

    // The window shows the connection: Disconnect is enabled, which comes after the zone tree is filled.
    bool connected() const { return control<QPushButton>(m_frm, "btnConnDisconnect")->isEnabled(); }

    // The last try to connect failed: the line after its "Try connect to ..." is not the count of zones.
    bool connectFailed() const {
        const QStringList lines = logMessages();
        for (qsizetype i = lines.size() - 2; i >= 0; --i) {
            if (lines.at(i).startsWith(QStringLiteral("Try connect to "))) {
                return !lines.at(i + 1).startsWith(QStringLiteral("Found zones: "));
            }
        }
        return false;
    }

    void waitConnected(int timeoutMs) const { QTRY_VERIFY_WITH_TIMEOUT(connected(), timeoutMs); }

    // Connect pressed for a private server of a test, waited for until the window shows the connection or the log
    // tells that the try failed.
    template <class Server>
    void connectAndWait(const Server& server, int timeoutMs) const {
        connectTo(server);
        QTRY_VERIFY_WITH_TIMEOUT(connected() || connectFailed(), timeoutMs);
    }

    // The same; then the tree lists zones, in this order, and the log is emptied, so that a test sees its own lines.
    template <class Server>
    void connectAndList(const Server& server, const QStringList& zones, int timeoutMs) const {
        connectAndWait(server, timeoutMs);
        QCOMPARE(zoneNodes(), zones);
        clearLog();
    }

    // The same for a window whose log held nothing: the log then holds only the try and the count of zones listed.
    template <class Server>
    void connectAndCount(const Server& server, int zoneCount, int timeoutMs) const {
        connectAndWait(server, timeoutMs);
        QCOMPARE(logMessages(), QStringList({QStringLiteral("Try connect to ") + server.address() + u':' +
                                                 QString::number(server.apiPort()),
                                             QStringLiteral("Found zones: ") + QString::number(zoneCount)}));
        clearLog();
    }

    static void setText(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        edit->del();
        edit->insert(text);
    }

    QStringList zoneNodes() const {
        QStringList names;
        for (int i = 0; i < control<QTreeWidget>(m_frm, "tvZones")->topLevelItemCount(); ++i) {
            names.append(control<QTreeWidget>(m_frm, "tvZones")->topLevelItem(i)->text(0));
        }
        return names;
    }

    // Marks the zone nodes, so that zoneNodesRefilled() can tell when the worker has rebuilt the tree.
    void markZoneNodes() const {
        for (int i = 0; i < control<QTreeWidget>(m_frm, "tvZones")->topLevelItemCount(); ++i) {
            control<QTreeWidget>(m_frm, "tvZones")->topLevelItem(i)->setData(0, MarkRole, true);
        }
    }

    bool zoneNodesRefilled() const {
        for (int i = 0; i < control<QTreeWidget>(m_frm, "tvZones")->topLevelItemCount(); ++i) {
            if (control<QTreeWidget>(m_frm, "tvZones")->topLevelItem(i)->data(0, MarkRole).toBool()) {
                return false;
            }
        }
        return true;
    }

    int zoneImage(const QString& name) const {
        const int index = zoneNodes().indexOf(name);
        return index < 0 ? -1
                         : control<QTreeWidget>(m_frm, "tvZones")
                               ->topLevelItem(index)
                               ->data(0, ZoneTreePanel::ImageIndexRole)
                               .toInt();
    }

    // A click on the node of zone name; false when there is no such node.
    bool clickZone(const QString& name) const {
        const int index = zoneNodes().indexOf(name);
        if (index < 0) {
            return false;
        }
        QTreeWidgetItem* item = control<QTreeWidget>(m_frm, "tvZones")->topLevelItem(index);
        control<QTreeWidget>(m_frm, "tvZones")->scrollToItem(item);  // a node out of view cannot be clicked
        QTest::mouseClick(control<QTreeWidget>(m_frm, "tvZones")->viewport(), Qt::LeftButton, {},
                          control<QTreeWidget>(m_frm, "tvZones")->visualItemRect(item).center());
        return true;
    }

    QAbstractItemModel* records() const { return control<RecordListView>(m_frm, "lvRecords")->model(); }

    int recordCount() const { return records()->rowCount(); }

    QString recordCell(int row, int column) const { return records()->index(row, column).data().toString(); }

    // The first row whose name and type are as given, or -1.
    int findRecord(const QString& name, const QString& type) const {
        for (int row = 0; row < recordCount(); ++row) {
            if (recordCell(row, RecordListModel::NameColumn) == name &&
                recordCell(row, RecordListModel::TypeColumn) == type) {
                return row;
            }
        }
        return -1;
    }

    void clickRecordRow(int row) const {
        const QModelIndex index = records()->index(row, 0);
        control<RecordListView>(m_frm, "lvRecords")->scrollTo(index);
        QTest::mouseClick(control<RecordListView>(m_frm, "lvRecords")->viewport(), Qt::LeftButton, {},
                          control<RecordListView>(m_frm, "lvRecords")->visualRect(index).center());
    }

    QList<IMainView::FieldRow> fieldRows() const {
        QList<IMainView::FieldRow> rows;
        for (int row = 0; row < control<QTableWidget>(m_frm, "vleRecData")->rowCount(); ++row) {
            const QTableWidgetItem* key = control<QTableWidget>(m_frm, "vleRecData")->item(row, 0);
            const QTableWidgetItem* value = control<QTableWidget>(m_frm, "vleRecData")->item(row, 1);
            rows.append({key != nullptr ? key->text() : QString(), value != nullptr ? value->text() : QString()});
        }
        return rows;
    }

    void setFieldValue(int row, const QString& value) const {
        control<QTableWidget>(m_frm, "vleRecData")->item(row, 1)->setText(value);
    }

    void click(QPushButton* button) const { QTest::mouseClick(button, Qt::LeftButton); }

    int highlightedRow() const {
        const QModelIndexList rows = control<RecordListView>(m_frm, "lvRecords")->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    // Also a zone that the zone filter hides.
    QString highlightedZone() const {
        const QModelIndexList selected = control<QTreeWidget>(m_frm, "tvZones")->selectionModel()->selectedRows();
        return selected.isEmpty() ? QString() : selected.first().data().toString();
    }

    // The zone's node is highlighted and the panes show its settings and its SOA row.
    bool zoneShown(const QString& zone) const {
        return highlightedZone() == zone && findRecord(zone, QStringLiteral("SOA")) >= 0 &&
               !control<QLineEdit>(m_frm, "edtZoneMinTTL")->text().isEmpty();
    }

    // The row is highlighted and the editors hold its record's values: its fields joined as its "Data" cell shows.
    bool recordShown(int row) const {
        QStringList values;
        for (const IMainView::FieldRow& field : fieldRows()) {
            values.append(field.second);
        }
        return highlightedRow() == row && !values.isEmpty() &&
               values.join(u',') == recordCell(row, RecordListModel::DataColumn) &&
               !control<QLineEdit>(m_frm, "edtRecTTL")->text().isEmpty();
    }

    // A click on the zone's node, waited for until the record list is filled anew and the panes show the zone: rows
    // left from before the click are never taken for the zone's.
    void openZone(const QString& zone, int timeoutMs) const {
        QSignalSpy filled(records(), &QAbstractItemModel::modelReset);
        QVERIFY(clickZone(zone));
        QTRY_VERIFY_WITH_TIMEOUT(filled.count() > 0 && zoneShown(zone), timeoutMs);
    }

    // Clicks the zone's node until the zone is shown: a refill of the tree still under way (the worker logs a refresh
    // before it fills the tree) can drop the selection that a click made.
    bool openZoneRetrying(const QString& zone, int timeoutMs) const {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            QSignalSpy filled(records(), &QAbstractItemModel::modelReset);
            if (clickZone(zone) && QTest::qWaitFor([&] { return !filled.isEmpty() && zoneShown(zone); }, 3000)) {
                return true;
            }
            QTest::qWait(100);
        }
        return false;
    }

    // A click on the record's row, waited for until the editors show the record.
    void openRecord(const QString& name, const QString& type, int timeoutMs) const {
        const int row = findRecord(name, type);
        QVERIFY2(row >= 0, qPrintable(name + u' ' + type));
        clickRecordRow(row);
        QTRY_VERIFY_WITH_TIMEOUT(recordShown(row), timeoutMs);
    }

private:
    static constexpr int MarkRole = Qt::UserRole + 100;

    TFrmMain& m_frm;
};
