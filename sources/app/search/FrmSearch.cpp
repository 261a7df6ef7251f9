/*
 * A search window that stays open beside the main one: it turns the typed text and options into a
 * request, hands it to its owner through the hooks, and fills a table when showReply brings the
 * answer. The serial returned by the send hook ties the two halves together, so that a reply to
 * anything but the newest request is dropped. Results leave through the open hook, either one row
 * at a time or as several records of one zone, and the hook's answer decides whether an error is
 * shown.
 */
#include "app/search/FrmSearch.h"

#include "app/search/HitFields.h"
#include "app/search/SearchResultModel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The values are positions in the group combo box, so they must follow the order in which
// buildControls adds its items.
enum GroupChoice { ShownGroup = 0, AllGroups = 1 };

}  // namespace

FrmSearch::FrmSearch(Hooks hooks, QWidget* parent) : QDialog(parent), m_hooks(std::move(hooks)) {
    setObjectName(u"FrmSearch"_s);
    setModal(false);
    setWindowTitle(tr("Search all zones"));
    buildControls();
    resize(sizeHint().expandedTo(QSize(820, 520)));
}

void FrmSearch::buildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout();

    auto* queryLabel = new QLabel(tr("&Search for:"), this);
    m_query = new QLineEdit(this);
    m_query->setObjectName(u"edtSearch"_s);
    m_query->setAccessibleName(tr("Search for"));
    m_query->setPlaceholderText(tr("Name or data, * and ? as wildcards; or an address"));
    m_query->setClearButtonEnabled(true);
    queryLabel->setBuddy(m_query);
    m_search = new QPushButton(tr("Searc&h"), this);
    m_search->setObjectName(u"btnSearch"_s);
    // No button of the search row may become the default through focus; Enter in the text field
    // starts the search through returnPressed instead.
    m_search->setAutoDefault(false);
    m_findAddress = new QPushButton(tr("Find by &address"), this);
    m_findAddress->setObjectName(u"btnSearchAddress"_s);
    m_findAddress->setAutoDefault(false);
    m_findAddress->setToolTip(
        tr("Finds the A, AAAA and PTR records of the address typed, and the PTR or address records they lack"));
    form->addWidget(queryLabel, 0, 0);
    form->addWidget(m_query, 0, 1);
    form->addWidget(m_search, 0, 2);
    form->addWidget(m_findAddress, 0, 3);

    auto* groupsLabel = new QLabel(tr("&In:"), this);
    m_groups = new QComboBox(this);
    m_groups->setObjectName(u"cboSearchGroups"_s);
    m_groups->setAccessibleName(tr("Zones searched"));
    m_groups->addItems({tr("The group the zone tree shows"), tr("All groups")});
    groupsLabel->setBuddy(m_groups);
    auto* limitLabel = new QLabel(tr("At &most:"), this);
    m_limit = new QSpinBox(this);
    m_limit->setObjectName(u"spnSearchLimit"_s);
    m_limit->setAccessibleName(tr("Largest number of results"));
    m_limit->setRange(1, LargestLimit);
    m_limit->setValue(DefaultLimit);
    m_limit->setSuffix(tr(" results"));
    limitLabel->setBuddy(m_limit);
    auto* options = new QHBoxLayout();
    options->addWidget(m_groups, 1);
    options->addWidget(limitLabel);
    options->addWidget(m_limit);
    form->addWidget(groupsLabel, 1, 0);
    form->addLayout(options, 1, 1, 1, 3);
    layout->addLayout(form);

    m_message = new QLabel(this);
    m_message->setObjectName(u"lblSearchMessage"_s);
    // Messages can carry zone names and text from a reply, which plain text format shows literally
    // instead of reading as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(u"QLabel { color: #a00000; }"_s);
    m_message->hide();
    layout->addWidget(m_message);

    auto* resultsLabel = new QLabel(tr("&Results:"), this);
    m_model = new SearchResultModel(this);
    m_results = new QTableView(this);
    m_results->setObjectName(u"tblSearchResults"_s);
    m_results->setAccessibleName(tr("Search results"));
    // The model is set before the selection signals are connected further down: setModel gives the
    // view a new selection model, and a connection made to an earlier one would miss every change.
    m_results->setModel(m_model);
    m_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setTabKeyNavigation(false);
    m_results->setWordWrap(false);
    m_results->verticalHeader()->hide();
    // Fixed sizes: measuring ten thousand rows' contents would hold the window.
    m_results->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_results->verticalHeader()->setDefaultSectionSize(m_results->fontMetrics().height() + 6);
    m_results->horizontalHeader()->setStretchLastSection(true);
    const int character = m_results->fontMetrics().averageCharWidth();
    for (const auto& [column, characters] :
         {std::pair{SearchResultModel::ZoneColumn, 22}, std::pair{SearchResultModel::NameColumn, 30},
          std::pair{SearchResultModel::TypeColumn, 8}, std::pair{SearchResultModel::DataColumn, 34},
          std::pair{SearchResultModel::TtlColumn, 8}}) {
        // Widths are counted in average characters so that they follow the font: at 7 pixels a
        // character, the zone column gets 22 * 7 = 154 pixels.
        m_results->setColumnWidth(column, characters * character);
    }
    m_results->installEventFilter(this);
    resultsLabel->setBuddy(m_results);
    layout->addWidget(resultsLabel);
    layout->addWidget(m_results, 1);

    m_count = new QLabel(this);
    m_count->setObjectName(u"lblSearchCount"_s);
    m_count->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The highlighted records go to the main window's record list, where Set TTL, Disable, Enable and Remove take
    // several records at once.
    m_selectInList = new QPushButton(tr("Select in record &list"), this);
    m_selectInList->setObjectName(u"btnSearchSelectInList"_s);
    m_selectInList->setAutoDefault(false);
    m_selectInList->setEnabled(false);
    m_selectInList->setToolTip(tr("Highlights the highlighted records, all of one zone, in the record list"));
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(m_count, 1);
    bottom->addWidget(m_selectInList);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    setTabOrder(m_query, m_search);
    setTabOrder(m_search, m_findAddress);
    setTabOrder(m_findAddress, m_groups);
    setTabOrder(m_groups, m_limit);
    setTabOrder(m_limit, m_results);
    setTabOrder(m_results, m_selectInList);

    connect(m_query, &QLineEdit::returnPressed, this, [this] { search(false); });
    connect(m_search, &QPushButton::clicked, this, [this] { search(false); });
    connect(m_findAddress, &QPushButton::clicked, this, [this] { search(true); });
    connect(m_results, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { open(index.row()); });
    // The table's selection changes are passed on as this window's own signal, and the button
    // below listens to that signal. It is enabled only while the selection passes the same test
    // that selectInRecordList repeats when clicked.
    connect(m_results->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FrmSearch::selectionChanged);
    connect(this, &FrmSearch::selectionChanged, this,
            [this] { m_selectInList->setEnabled(selectedRecordsOfOneZone().has_value()); });
    connect(m_selectInList, &QPushButton::clicked, this, &FrmSearch::selectInRecordList);
}

// Also serves a window already open, which is brought to the front. The previous text and results
// are left in place, with the text selected so that typing replaces it.
void FrmSearch::openWindow() {
    show();
    raise();
    activateWindow();
    m_query->setFocus();
    m_query->selectAll();
}

// Blank text only shows a hint: nothing is sent, and m_latest stays, so a search already under way
// can still deliver its reply.
void FrmSearch::search(bool address) {
    const QString text = m_query->text().trimmed();
    if (text.isEmpty()) {
        say(address ? tr("Type the IPv4 or IPv6 address to find.")
                    : tr("Type what to search for: a name or data, with * and ? as wildcards."));
        return;
    }
    say({});
    SearchRequest request;
    request.text = text;
    request.address = address;
    request.maxResults = m_limit->value();
    // The group is read at the moment of the search, not when the choice was made. For all groups,
    // groupId keeps the value a new request has.
    if (m_groups->currentIndex() == ShownGroup) {
        request.groupId = m_hooks.shownGroup();
    }
    // The serial is known only once send returns, so the reply must not be delivered from inside
    // that call: it would be compared with the previous serial and dropped.
    m_latest = m_hooks.send(request);
    m_count->setText(tr("Searching..."));
}

// If request 5 followed request 4, the reply to 4 is ignored whether it arrives before or after
// that to 5. A failed search empties the table, so that old rows are not taken for its results.
void FrmSearch::showReply(const SearchReply& reply) {
    if (reply.request.serial != m_latest) {
        return;  // a later search was asked for since
    }
    if (!reply.ok) {
        m_model->setHits({});
        m_count->setText(QString());
        say(reply.message);
        return;
    }
    m_model->setHits(reply.result.hits);
    showCount(reply.result);
    // The first result becomes both current and selected, so Enter in the table can open it at
    // once. Without rows there is no valid index to select.
    if (m_model->rowCount() > 0) {
        m_results->selectionModel()->setCurrentIndex(m_model->index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void FrmSearch::showCount(const api::SearchResult& result) {
    const QString count = QString::number(result.hits.size());
    m_count->setText(result.cut ? tr("first %1 results; narrow the search").arg(count) : tr("%1 results").arg(count));
}

void FrmSearch::say(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

// Enter is taken before the table sees it, and returning true ends its handling there; other keys
// go on to the table as usual.
bool FrmSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_results && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openHighlighted();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A line edit passes Enter on after emitting returnPressed, and QDialog would answer it by
// clicking its default button. Accepting it here keeps one key press from both searching and
// closing the window; Escape still reaches QDialog.
void FrmSearch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmSearch::openHighlighted() {
    const QModelIndex current = m_results->currentIndex();
    if (current.isValid()) {
        open(current.row());
    }
}

// A single result of any kind may be opened; the test for existing records of one zone applies
// only to selectInRecordList.
void FrmSearch::open(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    openHits({m_model->hit(row)});
}

void FrmSearch::selectInRecordList() {
    if (!selectedRecordsOfOneZone()) {
        say(tr("Highlight records of one zone to change them together."));
        return;
    }
    // The selection model promises no row order, so the rows are sorted to hand the hits over from
    // top to bottom: rows highlighted as 7, then 2, go out as 2, 7.
    QModelIndexList rows = m_results->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<api::SearchHit> hits;
    hits.reserve(static_cast<size_t>(rows.size()));
    for (const QModelIndex& index : rows) {
        hits.push_back(m_model->hit(index.row()));
    }
    openHits(hits);
}

// Needs at least one hit, because the failure message reads the first one's zone. Naming that one
// zone is enough, since callers pass either a single hit or hits of one zone. Success clears an
// earlier message.
void FrmSearch::openHits(const std::vector<api::SearchHit>& hits) {
    if (m_hooks.open(hits)) {
        say({});
    } else {
        say(tr("The zone %1 is not in the group the zone tree shows: type its group in the connection bar and "
               "press Refresh, then open the result again.")
                .arg(hits.front().zone));
    }
}

// All or nothing: one row that is not a record, is flagged missing or lies in another zone makes
// the whole selection unusable, rather than being skipped. An empty selection gives no value
// either, so a returned list has at least one record. Zones compare without case, so "Example.org"
// and "example.org" count as one, returned as spelled in the first selected row.
std::optional<std::pair<QString, std::vector<api::RecordRef>>> FrmSearch::selectedRecordsOfOneZone() const {
    const QModelIndexList rows = m_results->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    std::pair<QString, std::vector<api::RecordRef>> selected;
    selected.first = m_model->hit(rows.first().row()).zone;
    for (const QModelIndex& index : rows) {
        const api::SearchHit& hit = m_model->hit(index.row());
        if (hit.kind != api::SearchHit::Kind::Record || hit.missing ||
            hit.zone.compare(selected.first, Qt::CaseInsensitive) != 0) {
            return std::nullopt;
        }
        selected.second.push_back(HitFields::recordRef(hit));
    }
    return selected;
}
