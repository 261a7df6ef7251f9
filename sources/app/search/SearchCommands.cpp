/*
 * Ties the search window to the main window: the action shows it through the run hook, replies are
 * passed on to it, and the hits it hands back become rows for the record list to highlight. The
 * main window owns it as its parent; the QPointer turns null when it is destroyed, and the next
 * search then builds a new one.
 */
#include "app/search/SearchCommands.h"

#include "app/mainwindow/MainWindowLayout.h"
#include "app/mainwindow/UnsavedEditGuard.h"
#include "app/recordlist/RecordListPanel.h"
#include "app/search/FrmSearch.h"
#include "app/search/HitFields.h"
#include "app/zonetree/ZoneTreePanel.h"

#include <QAction>
#include <QWidget>

SearchCommands::SearchCommands(QWidget& window, MainWindowLayout& ui, Panes panes, Hooks hooks)
    : m_window(window), m_panes(panes), m_hooks(std::move(hooks)) {
    connect(ui.actSearch, &QAction::triggered, this, [this] { m_hooks.run([this] { openSearch(); }); });
}

SearchCommands::~SearchCommands() = default;

void SearchCommands::openSearch() {
    if (m_frmSearch == nullptr) {
        m_frmSearch =
            new FrmSearch(FrmSearch::Hooks{m_hooks.queue, m_hooks.shownGroup,
                                           [this](const std::vector<api::SearchHit>& hits) { return openHits(hits); }},
                          &m_window);
    }
    m_frmSearch->openWindow();
}

FrmSearch* SearchCommands::window() const {
    return m_frmSearch;
}

void SearchCommands::replied(const SearchReply& reply) {
    if (m_frmSearch != nullptr) {
        m_frmSearch->showReply(reply);
    }
}

bool SearchCommands::openHits(const std::vector<api::SearchHit>& hits) {
    // The empty list is turned away first because front() needs a hit; the first hit's zone stands
    // for all of them.
    if (hits.empty() || !m_panes.zoneTree.holdsZone(hits.front().zone)) {
        return false;
    }
    QList<IMainView::RecordRow> rows;
    for (const api::SearchHit& hit : hits) {
        // Zone hits and missing records add no row; when no row is left, the zone is opened
        // without a highlight.
        if (hit.kind != api::SearchHit::Kind::Zone && !hit.missing) {
            rows.append(IMainView::RecordRow{{}, hit.name, hit.type, HitFields::rowData(hit)});
        }
    }
    const QString zone = hits.front().zone;
    // The handler holds copies of the rows and the zone, so it does not depend on the caller's
    // hits outliving this call.
    m_panes.editGuard.leave([this, rows, zone] {
        if (rows.size() == 1) {
            m_panes.recordList.showWhenListed(rows.front());
        } else if (rows.size() > 1) {
            m_panes.recordList.selectWhenListed(rows);
        }
        // Comes after the rows are handed to the list, which thus knows what to highlight before
        // the zone is shown.
        m_panes.zoneTree.showZone(zone);
        m_window.activateWindow();
    });
    // True means that the tree holds the zone; it does not tell whether leave() has run the
    // handler.
    return true;
}
