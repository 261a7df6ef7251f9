/*
 * Shows the saved server profiles and carries each change first to ProfileStore and then to the
 * secret store. Adding and editing share one editor dialog; m_editing, set before it opens, tells
 * saveEdited() whether to add or to replace. The table is only a picture of the store: actions
 * look the profile up again by its highlighted name, and refresh() redraws the rows afterwards.
 * The secret store answers through callbacks, whose problems end in reportKeyProblem(), while
 * profilesChanged tells listeners about the profiles themselves.
 */
#include "app/profiles/FrmServers.h"

#include "app/profiles/FrmProfileEdit.h"
#include "app/profiles/ProfileKeys.h"
#include "app/profiles/ProfileStore.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The order must match the header labels in build(). ReadOnlyColumn has to stay last, since the
// column count is taken from it: 6 + 1 = 7.
enum Column { NameColumn, ServerColumn, PortColumn, GroupColumn, CaFileColumn, DnsPortColumn, ReadOnlyColumn };

QTableWidgetItem* newItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Leaving out the editable flag keeps the cells read-only; changes go through the editor.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QPushButton* newButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

FrmServers::FrmServers(QWidget* parent) : QDialog(parent) {
    setObjectName(u"FrmServers"_s);
    setWindowTitle(tr("Servers"));
    build();
    refresh();
}

void FrmServers::build() {
    m_table = new QTableWidget(0, ReadOnlyColumn + 1, this);
    m_table->setObjectName(u"tblServers"_s);
    m_table->setHorizontalHeaderLabels(
        {tr("Name"), tr("Server"), tr("Port"), tr("Group"), tr("CA file"), tr("DNS port"), tr("Read-only")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setTabKeyNavigation(false);  // Tab goes on to the buttons

    m_note = new QLabel(this);
    m_note->setObjectName(u"lblServersNote"_s);
    m_note->setWordWrap(true);
    m_note->hide();

    m_add = newButton(u"btnServerAdd"_s, tr("&Add..."), this);
    m_edit = newButton(u"btnServerEdit"_s, tr("&Edit..."), this);
    m_remove = newButton(u"btnServerRemove"_s, tr("&Remove"), this);
    m_close = newButton(u"btnServerClose"_s, tr("Close"), this);
    // newButton() switches auto-default off, so Close stays the default button even while another
    // button has the focus.
    m_close->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_add, m_edit, m_remove}) {
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    resize(720, 320);
    setTabOrder(m_table, m_add);
    setTabOrder(m_add, m_edit);
    setTabOrder(m_edit, m_remove);
    setTabOrder(m_remove, m_close);

    m_editor = new FrmProfileEdit(this);
    connect(m_add, &QPushButton::clicked, this, &FrmServers::addProfile);
    connect(m_edit, &QPushButton::clicked, this, &FrmServers::editProfile);
    connect(m_remove, &QPushButton::clicked, this, &FrmServers::removeProfile);
    connect(m_close, &QPushButton::clicked, this, &FrmServers::accept);
    // open() returns at once instead of waiting for the user, so the saving hangs on the editor's
    // accepted signal.
    connect(m_editor, &QDialog::accepted, this, &FrmServers::saveEdited);
    connect(m_table, &QTableWidget::itemDoubleClicked, this, &FrmServers::editProfile);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &FrmServers::updateButtons);
}

// Redraws the whole table from the store. Each cell gets a new item, so a warning icon or red text
// from an earlier reading does not linger on a row that now shows another profile.
void FrmServers::refresh(const QString& highlight) {
    const QList<ServerProfile> profiles = ProfileStore::profiles();
    m_table->setRowCount(static_cast<int>(profiles.size()));
    for (int row = 0; row < profiles.size(); ++row) {
        const ServerProfile& profile = profiles.at(row);
        m_table->setItem(row, NameColumn, newItem(profile.name));
        m_table->setItem(row, ServerColumn, newItem(profile.server));
        m_table->setItem(row, PortColumn, newItem(QString::number(profile.port)));
        m_table->setItem(row, GroupColumn, newItem(QString::number(profile.groupId)));
        m_table->setItem(row, CaFileColumn, newItem(profile.caFile));
        m_table->setItem(row, DnsPortColumn, newItem(QString::number(profile.dnsPort)));
        m_table->setItem(row, ReadOnlyColumn, newItem(profile.readOnly ? tr("yes") : tr("no")));
        // A CA file that is gone (or no longer serves) shows at once, not first when Connect refuses it.
        const QString caProblem = profile.caFileProblem();
        if (!caProblem.isEmpty()) {
            const QString why = tr("The CA file cannot serve: %1.").arg(caProblem);
            // Both cells are marked, but only the CA file's text is changed below: the name has to
            // stay as saved, because highlightedName() uses it to find the profile.
            for (const int column : {NameColumn, CaFileColumn}) {
                QTableWidgetItem* item = m_table->item(row, column);
                item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
                item->setToolTip(why);
                item->setForeground(Qt::red);
            }
            m_table->item(row, CaFileColumn)->setText(tr("%1 (cannot serve)").arg(profile.caFile));
        }
        // Case is ignored here: "home" highlights a profile saved as "Home".
        if (!highlight.isEmpty() && profile.name.compare(highlight, Qt::CaseInsensitive) == 0) {
            m_table->selectRow(row);
        }
    }
    m_table->resizeColumnsToContents();
    // The first row is taken only when no row is selected by now, as at the first filling.
    if (m_table->selectedItems().isEmpty() && m_table->rowCount() > 0) {
        m_table->selectRow(0);
    }
    // Called directly as well, because a row that was selected before sends no selection signal
    // although its content may be new.
    updateButtons();
}

QString FrmServers::highlightedName() const {
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    if (selected.isEmpty()) {
        return {};
    }
    // Any cell of the selected row may come first in the list, so the name is read from that row's
    // name column.
    const QTableWidgetItem* name = m_table->item(selected.constFirst()->row(), NameColumn);
    return name != nullptr ? name->text() : QString();
}

void FrmServers::updateButtons() {
    const bool highlighted = !highlightedName().isEmpty();
    m_edit->setEnabled(highlighted);
    m_remove->setEnabled(highlighted);
}

void FrmServers::addProfile() {
    // An empty m_editing makes saveEdited() add a profile; one left from an earlier edit would be
    // replaced instead.
    m_editing.reset();
    m_editor->showProfile(ServerProfile{}, {});
    m_editor->open();
}

void FrmServers::editProfile() {
    // Read from the store and not from the table, so the editor starts with the values saved now.
    // When another window has removed the profile, nothing opens.
    m_editing = ProfileStore::find(highlightedName());
    if (!m_editing) {
        return;
    }
    m_editor->showProfile(*m_editing, m_editing->name);
    m_editor->open();
}

void FrmServers::saveEdited() {
    // For a new profile before has no name, and that is what selects add() below and is passed to
    // the listeners.
    const ServerProfile before = m_editing.value_or(ServerProfile{});
    const ServerProfile after = m_editor->profile();
    // The editor checked the values; another window may have saved the same name since.
    const QString problem =
        before.name.isEmpty() ? ProfileStore::add(after) : ProfileStore::replace(before.name, after);
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, tr("Server Profile"), problem);
        return;
    }
    // The key follows only after the store took the profile, so a refused change leaves the secret
    // store alone.
    followWithKey(before, after, m_editor->key());
    refresh(after.name);
    // Changing "a" to "b" sends "a", "b"; an edit that keeps the name sends it twice; a new "b"
    // sends an empty name and "b".
    emit profilesChanged(before.name, after.name);
}

void FrmServers::removeProfile() {
    // A copy is held because its name and rememberKey are still needed once the store has dropped
    // the profile.
    const std::optional<ServerProfile> profile = ProfileStore::find(highlightedName());
    if (!profile) {
        return;
    }
    QMessageBox box(QMessageBox::Question, tr("Servers"), tr("Remove the server profile \"%1\"?").arg(profile->name),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(u"ConfirmRemoveServer"_s);
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() != QMessageBox::Yes) {
        return;
    }
    ProfileStore::remove(profile->name);
    if (profile->rememberKey) {
        ProfileKeys::remove(profile->name, this,
                            [this](const ProfileKeys::Answer& answer) { reportKeyProblem(answer.problem); });
    }
    refresh();
    // A removal is told with two empty names; a listener has to look up whether its own profile
    // still exists.
    emit profilesChanged({}, {});
}

// Picks one of four courses: no longer remembered deletes the old key, a typed key is written
// under the new name, a rename without a typed key moves the old one, and anything else leaves the
// secret store untouched.
void FrmServers::followWithKey(const ServerProfile& before, const ServerProfile& after, const QString& typedKey) {
    const auto report = [this](const ProfileKeys::Answer& answer) { reportKeyProblem(answer.problem); };
    // Case counts here, so "home" changed to "Home" is a rename and its key is taken along.
    const bool renamed = !before.name.isEmpty() && before.name != after.name;
    if (!after.rememberKey) {
        if (before.rememberKey) {
            ProfileKeys::remove(before.name, this, report);
        }
        return;
    }
    if (!typedKey.isEmpty()) {
        // A new key replaces the old one, which goes with the old name.
        ProfileKeys::write(after.name, typedKey, this,
                           [this, renamed, before, report](const ProfileKeys::Answer& written) {
                               // The old key is deleted only after the new one was written: a
                               // failed write leaves it in place. before is captured by value
                               // because this runs from a callback that may outlive the call.
                               if (written.problem.isEmpty() && renamed && before.rememberKey) {
                                   ProfileKeys::remove(before.name, this, report);
                               }
                               report(written);
                           });
    } else if (renamed && before.rememberKey) {
        ProfileKeys::move(before.name, after.name, this, report);
    }
}

void FrmServers::reportKeyProblem(const QString& problem) {
    // Callbacks pass their answer on unchecked, so success arrives here as an empty text.
    if (problem.isEmpty()) {
        return;
    }
    const QString text = ProfileKeys::cannotRemember(problem);
    m_note->setText(text);
    m_note->show();
    emit keyProblem(text);
}
