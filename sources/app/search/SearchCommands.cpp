#include "app/search/SearchCommands.h"

#include "app/mainwindow/MainWindowLayout.h"
#include "app/search/FrmSearch.h"

#include <QAction>

SearchCommands::SearchCommands(QWidget& window, MainWindowLayout& ui, Hooks hooks)
    : m_window(window), m_hooks(std::move(hooks)) {
    connect(ui.actSearch, &QAction::triggered, this, [this] { m_hooks.run([this] { openSearch(); }); });
}

SearchCommands::~SearchCommands() = default;

void SearchCommands::openSearch() {
    if (m_frmSearch == nullptr) {
        m_frmSearch = new FrmSearch(FrmSearch::Hooks{m_hooks.queue, m_hooks.shownGroup, m_hooks.open}, &m_window);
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
