#pragma once

#include "worker/SearchReply.h"
#include "worker/SearchRequest.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class FrmSearch;
class MainWindowLayout;
class QWidget;
class RecordListPanel;
class UnsavedEditGuard;
class ZoneTreePanel;

namespace api {
struct SearchHit;
}

// The main window's search over every zone: the action that opens the search window (one instance), the worker's
// replies, which go to that window, and the hits the user opens, shown in the main window's zone tree and list.
class SearchCommands : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<quint64(const SearchRequest&)> queue;     // hands the request to the worker
        std::function<void(const std::function<void()>&)> run;  // runs a handler as the window runs its own
        std::function<qint32()> shownGroup;                     // the group the zone tree shows
    };
    struct Panes {
        ZoneTreePanel& zoneTree;
        RecordListPanel& recordList;
        UnsavedEditGuard& editGuard;
    };

    SearchCommands(QWidget& window, MainWindowLayout& ui, Panes panes, Hooks hooks);
    ~SearchCommands() override;

    // IMainView::searchReplied: returns at once.
    void replied(const SearchReply& reply);
    // The search window once opened; nullptr before.
    FrmSearch* window() const;

private:
    void openSearch();
    // Shows the hits' zone with their records highlighted, once the user is done with an unsaved edit. False when
    // the zone tree does not hold the zone (another group is shown).
    bool openHits(const std::vector<api::SearchHit>& hits);

    QWidget& m_window;
    Panes m_panes;
    Hooks m_hooks;
    QPointer<FrmSearch> m_frmSearch;
};
