/*
 * Lists journal entries above and the selected entry's rows before and after below, and passes
 * requests to revert or reapply to the owner's hooks. Typing restarts a short timer; the timer or
 * Enter runs applyFilter, which reloads the list model and selects its first row. A change of the
 * current row leads to showSelected, which fills the lower table, the state line and the two
 * buttons. The controls must exist before the journal is opened, since errors and the first
 * listing are shown through them.
 */
#include "app/history/FrmHistory.h"

#include "app/history/ChangeDiffModel.h"
#include "app/history/HistoryListModel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Rows of one line, sized once and never measured per row, so that pages of entries come in at once.
void setUpTable(QTableView& table) {
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table instead of walking its cells, so the tab order set in buildControls
    // holds.
    table.setTabKeyNavigation(false);
    table.setWordWrap(false);
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With the resize mode fixed, this one height serves all rows: a font 17 pixels high gives
    // rows of 23.
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
    table.horizontalHeader()->setStretchLastSection(true);
}

// Reverting needs an entry that still stands. DNSSEC entries are left out, in step with the
// sentence showState adds for them.
bool canRevert(const JournalEntry& entry) {
    return entry.state == JournalEntry::State::Applied && entry.change.kind != api::AppliedChange::Kind::Dnssec;
}

// Asks for a different state than canRevert does, so at most one of the two buttons is enabled for
// an entry.
bool canReapply(const JournalEntry& entry) {
    return entry.state == JournalEntry::State::Overwritten && entry.change.kind != api::AppliedChange::Kind::Dnssec;
}

}  // namespace

FrmHistory::FrmHistory(const QString& journalPath, Hooks hooks, QWidget* parent)
    : QDialog(parent), m_journal(journalPath), m_hooks(std::move(hooks)) {
    setObjectName(u"FrmHistory"_s);
    setModal(false);
    setWindowTitle(tr("History of changes"));
    // Single shot: each keystroke starts the count anew, so a quickly typed word causes one
    // journal query, not one per letter.
    m_filterDelay.setSingleShot(true);
    m_filterDelay.setInterval(FilterDelayMs);
    connect(&m_filterDelay, &QTimer::timeout, this, &FrmHistory::applyFilter);
    buildControls();
    resize(sizeHint().expandedTo(QSize(900, 600)));
    // A failed open does not end the constructor: the error appears above the list and the window
    // is still set up.
    if (!m_journal.open()) {
        say(m_journal.lastError());
    }
    applyFilter();
}

void FrmHistory::buildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* filterLabel = new QLabel(tr("&Find:"), this);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(u"edtHistoryFilter"_s);
    m_filter->setAccessibleName(tr("Find changes"));
    m_filter->setPlaceholderText(tr("Zone, name, type or words"));
    m_filter->setClearButtonEnabled(true);
    filterLabel->setBuddy(m_filter);
    auto* filterRow = new QHBoxLayout();
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter, 1);
    layout->addLayout(filterRow);

    m_message = new QLabel(this);
    m_message->setObjectName(u"lblHistoryMessage"_s);
    // Plain text, so that characters that look like markup in an error are shown as they are.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(u"QLabel { color: #a00000; }"_s);
    m_message->hide();
    layout->addWidget(m_message);

    m_listModel = new HistoryListModel(m_journal, this);
    m_list = new QTableView(this);
    m_list->setObjectName(u"tblHistory"_s);
    m_list->setAccessibleName(tr("Changes applied"));
    // Setting the model also gives the view its selection model, so this must come before the
    // connection to currentRowChanged further down.
    m_list->setModel(m_listModel);
    setUpTable(*m_list);
    const int character = m_list->fontMetrics().averageCharWidth();
    const int padding = 2 * character + 8;
    // Measured on a sample in the same format as the model's time cells, so that a full timestamp
    // fits.
    m_list->setColumnWidth(HistoryListModel::TimeColumn,
                           m_list->fontMetrics().horizontalAdvance(u"2026-12-18 10:31:02"_s) + padding);
    // Widths are counted in average characters: at 7 pixels each, the server column gets 22 * 7 =
    // 154. The state column is not listed because the last section stretches over what is left.
    for (const auto& [column, characters] :
         {std::pair{HistoryListModel::ServerColumn, 22}, std::pair{HistoryListModel::ZoneColumn, 24},
          std::pair{HistoryListModel::WordsColumn, 40}, std::pair{HistoryListModel::RRsetsColumn, 8}}) {
        m_list->setColumnWidth(column, characters * character);
    }
    // Lets eventFilter see the list's keys before the table handles them.
    m_list->installEventFilter(this);

    auto* diffPane = new QWidget(this);
    auto* diffLayout = new QVBoxLayout(diffPane);
    diffLayout->setContentsMargins(0, 0, 0, 0);
    auto* diffLabel = new QLabel(tr("&Changes of the selected entry:"), diffPane);
    m_diffModel = new ChangeDiffModel(this);
    m_diff = new QTableView(diffPane);
    m_diff->setObjectName(u"tblHistoryDiff"_s);
    m_diff->setAccessibleName(tr("RRsets before and after"));
    m_diff->setModel(m_diffModel);
    setUpTable(*m_diff);
    // The words are translated, so the column takes the widest of the header and the three change
    // words in the current language.
    int changeWidth = 0;
    for (const QString& word :
         {m_diffModel->headerData(ChangeDiffModel::ChangeColumn, Qt::Horizontal).toString(),
          ChangeDiffModel::tr("change"), ChangeDiffModel::tr("remove"), ChangeDiffModel::tr("add")}) {
        changeWidth = std::max(changeWidth, m_diff->fontMetrics().horizontalAdvance(word));
    }
    m_diff->setColumnWidth(ChangeDiffModel::ChangeColumn, changeWidth + padding);
    m_diff->setColumnWidth(ChangeDiffModel::NameColumn, 28 * character);
    m_diff->setColumnWidth(ChangeDiffModel::TypeColumn, 8 * character);
    m_diff->setColumnWidth(ChangeDiffModel::BeforeColumn, 40 * character);
    diffLabel->setBuddy(m_diff);
    m_state = new QLabel(diffPane);
    m_state->setObjectName(u"lblHistoryState"_s);
    m_state->setTextFormat(Qt::PlainText);
    m_state->setWordWrap(true);
    diffLayout->addWidget(diffLabel);
    diffLayout->addWidget(m_diff, 1);
    diffLayout->addWidget(m_state);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    // Neither pane can be dragged down to nothing, so the list and the details both stay
    // reachable.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_list);
    splitter->addWidget(diffPane);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    m_revert = new QPushButton(tr("&Revert"), this);
    m_revert->setObjectName(u"btnHistoryRevert"_s);
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter could
    // trigger a write to the server.
    m_revert->setAutoDefault(false);
    m_revert->setEnabled(false);
    m_revert->setToolTip(tr("Writes the RRsets of the selected change back as they were before it"));
    m_reapply = new QPushButton(tr("Apply &again"), this);
    m_reapply->setObjectName(u"btnHistoryReapply"_s);
    m_reapply->setAutoDefault(false);
    m_reapply->setEnabled(false);
    m_reapply->setToolTip(tr("Writes the selected change again, which another writer overwrote on the server"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(m_revert);
    bottom->addWidget(m_reapply);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    setTabOrder(m_filter, m_list);
    setTabOrder(m_list, m_diff);
    setTabOrder(m_diff, m_revert);
    setTabOrder(m_revert, m_reapply);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_filter->setFocus();
        m_filter->selectAll();
    });
    // start() on a running timer restarts it, which is what makes the delay count from the last
    // key.
    connect(m_filter, &QLineEdit::textChanged, this, [this] { m_filterDelay.start(); });
    // Enter does not wait for the delay; applyFilter stops the timer itself.
    connect(m_filter, &QLineEdit::returnPressed, this, &FrmHistory::applyFilter);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &FrmHistory::showSelected);
    // An id of 0 means no entry is selected, and a hook may be left empty; in both cases the click
    // does nothing.
    connect(m_revert, &QPushButton::clicked, this, [this] {
        if (const qint64 id = selectedId(); id != 0 && m_hooks.revert) {
            m_hooks.revert(id);
        }
    });
    connect(m_reapply, &QPushButton::clicked, this, [this] {
        if (const qint64 id = selectedId(); id != 0 && m_hooks.reapply) {
            m_hooks.reapply(id);
        }
    });
}

// Serves the first opening and later ones alike: a window already visible is brought to the front,
// and the old filter text is selected so that typing replaces it.
void FrmHistory::openWindow() {
    show();
    raise();
    activateWindow();
    m_filter->setFocus();
    m_filter->selectAll();
}

void FrmHistory::applyFilter() {
    // Without this, a delay still running after Enter would repeat the same query and move the
    // selection back to the first row.
    m_filterDelay.stop();
    m_listModel->setFilterText(m_filter->text().trimmed());
    if (m_listModel->rowCount() > 0) {
        select(m_listModel->entry(0).id);
    } else {
        // With no rows there is nothing to select, so the details of the former entry are cleared
        // here.
        showSelected();
    }
}

void FrmHistory::refresh() {
    // Taken before the reload, because the model reset drops the view's current index.
    const qint64 id = selectedId();
    m_listModel->reload();
    if (m_listModel->rowOf(id) >= 0) {
        select(id);
    } else {
        // The entry is no longer listed or none was selected; after the reset no row is current,
        // so this empties the lower pane.
        showSelected();
    }
}

// Makes the entry's row current, scrolls to it and shows it. An id that is not listed leaves the
// selection as it was.
void FrmHistory::select(qint64 id) {
    const int row = m_listModel->rowOf(id);
    if (row < 0) {
        return;
    }
    const QModelIndex index = m_listModel->index(row, 0);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(index);
    showSelected();  // a row already current sends no signal, yet its entry may have changed
}

qint64 FrmHistory::selectedId() const {
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    return current.isValid() ? m_listModel->entry(current.row()).id : 0;
}

void FrmHistory::showSelected() {
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    // Nothing is current on an empty list or after a reset. Both buttons go off too, so they
    // cannot act on an entry no longer shown.
    if (!current.isValid()) {
        m_diffModel->clear();
        m_state->clear();
        m_revert->setEnabled(false);
        m_reapply->setEnabled(false);
        return;
    }
    // A reference into the model's own rows, good only until the model next reads the journal; it
    // is used up within this call.
    const JournalEntry& entry = m_listModel->entry(current.row());
    m_diffModel->setChange(entry.change.rrsets, entry.change.settings);
    showState(entry);
    m_revert->setEnabled(canRevert(entry));
    m_reapply->setEnabled(canReapply(entry));
}

// Builds the line from up to three parts: the state, the change this entry took back, and the
// DNSSEC remark. An entry undone by change 9 that itself took back change 5 reads "Undone by
// change 9; takes back change 5".
void FrmHistory::showState(const JournalEntry& entry) {
    QString text;
    switch (entry.state) {
        case JournalEntry::State::Applied:
            text = tr("Applied");
            break;
        case JournalEntry::State::Undone:
            text = tr("Undone by change %1").arg(entry.undoneBy);
            break;
        case JournalEntry::State::Overwritten:
            text = tr("Overwritten on the server at %1, by another writer")
                       .arg(entry.overwrittenAt.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
            break;
    }
    // 0 stands for an entry that takes nothing back.
    if (entry.takesBack != 0) {
        text += u"; "_s + tr("takes back change %1").arg(entry.takesBack);
    }
    if (entry.change.kind == api::AppliedChange::Kind::Dnssec) {
        text += u". "_s + tr("%1: DNSSEC changes are recorded, not taken back.").arg(entry.change.dnssecWords);
    }
    m_state->setText(text);
}

// An empty message hides the label, so it takes no room in the layout.
void FrmHistory::say(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

bool FrmHistory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and the keypad's Enter are separate key codes. Either moves the keyboard to the
        // details, and returning true keeps the table from handling the key as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_diff->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Enter pressed in the filter also arrives here after returnPressed. Accepting it without calling
// the base class keeps the dialog from clicking its default button; other keys, such as Escape,
// keep their usual effect.
void FrmHistory::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
