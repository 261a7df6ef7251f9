#pragma once

#include "api/BatchTypes.h"
#include "worker/SearchReply.h"
#include "worker/SearchRequest.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class SearchResultModel;

// The search over every zone of the server: a query with * and ? as wildcards, or an address whose A, AAAA and PTR
// records are found with the missing half of each pair; in the group the zone tree shows or in all groups, up to a
// limit the user sets. The search runs on the worker; a result opens its zone in the main window with the record
// highlighted. Non-modal, one instance.
class FrmSearch : public QDialog {
    Q_OBJECT

public:
    struct Hooks {
        std::function<quint64(const SearchRequest&)> send;  // hands the request to the worker; its serial
        std::function<qint32()> shownGroup;                 // the group the zone tree shows
        // Opens the hits' zone (all of one zone) in the main window with their records highlighted, so that the
        // actions on many records take them; false when the zone tree does not hold the zone (another group).
        std::function<bool(const std::vector<api::SearchHit>&)> open;
    };

    static constexpr int DefaultLimit = 100;
    static constexpr int LargestLimit = 100000;

    explicit FrmSearch(Hooks hooks, QWidget* parent = nullptr);

    // Shows the window with the keyboard in the query.
    void openWindow();
    // A reply of the worker; only the latest request's is shown.
    void showReply(const SearchReply& reply);

    // The highlighted records when all are records of one zone that the server holds (no zones, comments or missing
    // records): that zone and the records, for the actions on many records at once; none otherwise.
    std::optional<std::pair<QString, std::vector<api::RecordRef>>> selectedRecordsOfOneZone() const;

signals:
    // The highlighted results changed: selectedRecordsOfOneZone() may tell something else now.
    void selectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter searches or opens a result; it never closes the window as a dialog's default button would.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void search(bool address);
    void openHighlighted();
    void open(int row);
    // Highlights the highlighted results, records of one zone, in the main window's record list.
    void selectInRecordList();
    void openHits(const std::vector<api::SearchHit>& hits);
    void showCount(const api::SearchResult& result);
    void say(const QString& message);

    Hooks m_hooks;
    quint64 m_latest = 0;  // the serial of the request whose reply is awaited or shown

    QLineEdit* m_query = nullptr;
    QComboBox* m_groups = nullptr;
    QSpinBox* m_limit = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_findAddress = nullptr;
    QPushButton* m_selectInList = nullptr;
    QTableView* m_results = nullptr;
    SearchResultModel* m_model = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_message = nullptr;
};
