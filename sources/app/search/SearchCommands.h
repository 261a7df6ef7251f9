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

namespace api {
struct SearchHit;
}

// The main window's search over every zone: the action that opens the search window (one instance) and the worker's
// replies, which go to that window.
class SearchCommands : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<quint64(const SearchRequest&)> queue;            // hands the request to the worker
        std::function<void(const std::function<void()>&)> run;         // runs a handler as the window runs its own
        std::function<qint32()> shownGroup;                            // the group the zone tree shows
        std::function<bool(const std::vector<api::SearchHit>&)> open;  // opens hits' zone and records in the window
    };

    SearchCommands(QWidget& window, MainWindowLayout& ui, Hooks hooks);
    ~SearchCommands() override;

    // IMainView::searchReplied: returns at once.
    void replied(const SearchReply& reply);
    // The search window once opened; nullptr before.
    FrmSearch* window() const;

private:
    void openSearch();

    QWidget& m_window;
    Hooks m_hooks;
    QPointer<FrmSearch> m_frmSearch;
};
