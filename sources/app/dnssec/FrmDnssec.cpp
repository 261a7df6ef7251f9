/*
 * Shows one zone's keys and DS records in two tables and turns the buttons below them into
 * requests. openOn forgets the previous zone and sends a read; every request goes through send,
 * which sets m_waiting and so disables the changing buttons until showReply clears it. Tables and
 * labels are drawn from m_state and m_parent, which only openOn and showReply replace. Rows carry
 * the key's id, so a selection is traced back to m_state and not to cell text. Key changes are
 * first judged by KeyActionCheck and put to the user; copying works in a read-only zone too.
 */
#include "app/dnssec/FrmDnssec.h"

#include "app/dnssec/KeyActionQuestions.h"
#include "app/dnssec/RegistrarFieldsText.h"
#include "dnsname/DnsName.h"
#include "dnssec/DnskeyRecord.h"
#include "dnssec/DnssecAlgorithm.h"
#include "dnssec/KeyLabel.h"
#include "worker/ZoneListPanes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using dnssec::KeyActionCheck;

namespace {

// Set on every cell of both tables, so whichever item heads the selection leads to the key.
constexpr int KeyIdRole = Qt::UserRole;
// Set on the key tag cell alone, holding the DS data as text for highlightedDs to parse.
constexpr int DsDataRole = Qt::UserRole + 1;

// Makes an empty, read-only table in which one whole row is selected at a time, as the lookups of
// the highlighted key and DS expect. Tab moves on to the next control instead of from cell to
// cell.
QTableWidget* newTable(QWidget* parent, const QString& name, const QStringList& headers, const QString& accessible) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(name);
    table->setAccessibleName(accessible);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QPushButton* newButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Buttons in a dialog are auto-default, so without this Enter in a table could press one of
    // them.
    button->setAutoDefault(false);
    return button;
}

QTableWidgetItem* cell(const QString& text, qint32 keyId) {
    auto* item = new QTableWidgetItem(text);
    item->setData(KeyIdRole, keyId);
    return item;
}

QString yesNo(bool value) {
    return value ? FrmDnssec::tr("yes") : FrmDnssec::tr("no");
}

}  // namespace

FrmDnssec::FrmDnssec(Send send, QWidget* parent) : QDialog(parent), m_send(std::move(send)) {
    setObjectName(u"FrmDnssec"_s);
    buildControls();
    m_addKey = new FrmAddKey(this);
    // At least 720 by 560: a size hint of 650 by 600, for example, gives 720 by 600.
    resize(sizeHint().expandedTo(QSize(720, 560)));
}

void FrmDnssec::buildControls() {
    auto* layout = new QVBoxLayout(this);
    m_situation = new QLabel(this);
    m_situation->setObjectName(u"lblDnssecSituation"_s);
    // Zone names and reply texts go into these labels, and the plain format keeps QLabel from
    // reading any of it as markup.
    m_situation->setTextFormat(Qt::PlainText);
    m_readOnly = new QLabel(this);
    m_readOnly->setObjectName(u"lblDnssecReadOnly"_s);
    m_readOnly->setTextFormat(Qt::PlainText);
    m_readOnly->setWordWrap(true);
    m_message = new QLabel(this);
    m_message->setObjectName(u"lblDnssecMessage"_s);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(u"QLabel { color: #a00000; }"_s);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_situation);
    layout->addWidget(m_readOnly);
    layout->addWidget(m_message);

    auto* keysLabel = new QLabel(tr("&Keys:"), this);
    m_keys = newTable(this, u"tblDnssecKeys"_s,
                      {tr("ID"), tr("Role"), tr("Algorithm"), tr("Size"), tr("Active"), tr("Published")},
                      tr("DNSSEC keys of the zone"));
    keysLabel->setBuddy(m_keys);
    // Room for the header and three rows: with a header of 25 pixels and rows of 30 that is 25 + 3
    // * 30 = 115. A longer list scrolls.
    m_keys->setMinimumHeight(m_keys->horizontalHeader()->sizeHint().height() +
                             3 * m_keys->verticalHeader()->defaultSectionSize());
    layout->addWidget(keysLabel);
    layout->addWidget(m_keys, 1);
    layout->addWidget(buildKeyButtons());

    auto* dsLabel = new QLabel(tr("DS records for the parent &zone:"), this);
    m_ds = newTable(this, u"tblDnssecDs"_s, {tr("Key tag"), tr("Algorithm"), tr("Digest type"), tr("Digest")},
                    tr("DS records for the parent zone"));
    dsLabel->setBuddy(m_ds);
    m_ds->setMinimumHeight(m_ds->horizontalHeader()->sizeHint().height() +
                           3 * m_ds->verticalHeader()->defaultSectionSize());
    layout->addWidget(dsLabel);
    layout->addWidget(m_ds, 1);
    layout->addWidget(buildDsButtons());

    m_status = new QLabel(this);
    m_status->setObjectName(u"lblDnssecStatus"_s);
    m_status->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(m_status, 1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    // Connected once the buttons exist, because updateButtons touches them.
    connect(m_keys, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(m_ds, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
}

QWidget* FrmDnssec::buildKeyButtons() {
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    m_activate = newButton(strip, u"btnDnssecActivate"_s, tr("&Activate"));
    m_deactivate = newButton(strip, u"btnDnssecDeactivate"_s, tr("&Deactivate"));
    m_publish = newButton(strip, u"btnDnssecPublish"_s, tr("&Publish"));
    m_unpublish = newButton(strip, u"btnDnssecUnpublish"_s, tr("U&npublish"));
    m_remove = newButton(strip, u"btnDnssecRemove"_s, tr("&Remove..."));
    m_add = newButton(strip, u"btnDnssecAddKey"_s, tr("Add ke&y..."));
    m_import = newButton(strip, u"btnDnssecImportKey"_s, tr("&Import key..."));
    for (QPushButton* button : {m_activate, m_deactivate, m_publish, m_unpublish, m_remove}) {
        row->addWidget(button);
    }
    row->addStretch(1);
    row->addWidget(m_add);
    row->addWidget(m_import);
    connect(m_activate, &QPushButton::clicked, this, [this] { changeKey(KeyActionCheck::Action::Activate); });
    connect(m_deactivate, &QPushButton::clicked, this, [this] { changeKey(KeyActionCheck::Action::Deactivate); });
    connect(m_publish, &QPushButton::clicked, this, [this] { changeKey(KeyActionCheck::Action::Publish); });
    connect(m_unpublish, &QPushButton::clicked, this, [this] { changeKey(KeyActionCheck::Action::Unpublish); });
    connect(m_remove, &QPushButton::clicked, this, [this] { changeKey(KeyActionCheck::Action::Remove); });
    connect(m_add, &QPushButton::clicked, this, [this] { addKey(FrmAddKey::Mode::Make); });
    connect(m_import, &QPushButton::clicked, this, [this] { addKey(FrmAddKey::Mode::Import); });
    return strip;
}

QWidget* FrmDnssec::buildDsButtons() {
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    m_copyDs = newButton(strip, u"btnDnssecCopyDs"_s, tr("&Copy DS record"));
    m_copyFields = newButton(strip, u"btnDnssecCopyFields"_s, tr("Copy registrar &fields"));
    m_copyDnskey = newButton(strip, u"btnDnssecCopyDnskey"_s, tr("Copy DNSK&EY record"));
    row->addWidget(m_copyDs);
    row->addWidget(m_copyFields);
    row->addWidget(m_copyDnskey);
    row->addStretch(1);
    m_switchNsec = newButton(strip, u"btnDnssecSwitchNsec"_s, tr("S&witch to NSEC3..."));
    m_rectify = newButton(strip, u"btnDnssecRectify"_s, tr("Rec&tify"));
    row->addWidget(m_switchNsec);
    row->addWidget(m_rectify);
    connect(m_switchNsec, &QPushButton::clicked, this, [this] { switchNsec(); });
    connect(m_rectify, &QPushButton::clicked, this, [this] { rectify(); });
    // The same in the table's context menu; Ctrl+C in the table copies the DS line.
    const struct {
        QPushButton* button;
        QString name;
        void (FrmDnssec::*copy)();
    } copies[] = {{m_copyDs, u"actDnssecCopyDs"_s, &FrmDnssec::copyDsLine},
                  {m_copyFields, u"actDnssecCopyFields"_s, &FrmDnssec::copyRegistrarFields},
                  {m_copyDnskey, u"actDnssecCopyDnskey"_s, &FrmDnssec::copyDnskeyLine}};
    for (const auto& entry : copies) {
        // The button and the menu action share one method. updateButtons disables only the button,
        // so the method itself has to cope with nothing being highlighted.
        connect(entry.button, &QPushButton::clicked, this, entry.copy);
        auto* action = new QAction(entry.button->text(), m_ds);
        action->setObjectName(entry.name);
        connect(action, &QAction::triggered, this, entry.copy);
        m_ds->addAction(action);
        if (entry.copy == &FrmDnssec::copyDsLine) {
            action->setShortcut(QKeySequence::Copy);
            // The default context is the whole window; this one limits the shortcut to when the
            // table itself has the focus.
            action->setShortcutContext(Qt::WidgetShortcut);
        }
    }
    m_ds->setContextMenuPolicy(Qt::ActionsContextMenu);
    return strip;
}

// The old state is dropped before the tables are refilled, so they come out empty and nothing of
// the previous zone is shown or selectable while the read is under way. DnssecCommands handles the
// reply in a later turn of the event loop, when the window is visible; it passes nothing on to a
// hidden one.
void FrmDnssec::openOn(const QString& zone) {
    m_zone = zone;
    m_stateKnown = false;
    m_state = {};
    m_parent = {};
    setWindowTitle(tr("DNSSEC of %1").arg(zone));
    m_message->hide();
    m_readOnly->hide();
    fillKeys();
    fillDs();
    showSituation();
    DnssecRequest read;
    read.action = DnssecRequest::Action::Read;
    read.zone = zone;
    send(read);
    show();
    raise();
    activateWindow();
}

// m_waiting is set before updateButtons, which reads it, and before m_send hands the request over.
// It stays set until a reply reaches showReply.
void FrmDnssec::send(DnssecRequest request) {
    m_waiting = true;
    m_status->setText(request.action == DnssecRequest::Action::Read ? tr("Reading the zone's keys...")
                                                                    : tr("Asking the server..."));
    updateButtons();
    m_send(request);
}

// A reply without a state leaves the tables and m_state as they were and shows only its message.
// With one, the members are replaced before the tables are filled, since fillKeys and fillDs read
// m_state. The last updateButtons is needed in both cases, because m_waiting has changed and a
// table whose selection stays empty triggers nothing.
void FrmDnssec::showReply(const DnssecReply& reply) {
    m_waiting = false;
    m_status->clear();
    if (reply.stateRead) {
        m_stateKnown = true;
        m_state = reply.state;
        m_parent = dnssec::ParentDsKnowledge::fromServer(reply.parentDs);
        fillKeys();
        fillDs();
    }
    m_message->setText(reply.message);
    m_message->setVisible(!reply.message.isEmpty());
    showSituation();
    updateButtons();
}

// Until a state has been read only the zone's name is shown. Afterwards the parent's part has
// three cases: not known, known with no DS, and known with a number of them. The first must not be
// shown as the second, since the parent may well hold a DS elsewhere.
void FrmDnssec::showSituation() {
    if (!m_stateKnown) {
        m_situation->setText(m_zone);
        return;
    }
    QString text = m_zone + u" \u2014 "_s + ZoneListPanes::dnssecCaption(m_state.isSigned, m_state.nsec3param);
    if (!m_state.nsec3param.isEmpty()) {
        // With the parameters "1 0 0 -" and narrow set, this adds " (1 0 0 -, narrow)".
        text += u" ("_s + m_state.nsec3param + (m_state.nsec3narrow ? tr(", narrow") : QString()) + u')';
    }
    if (!m_parent.isKnown()) {
        text += u'\n' + tr("The parent zone is not on this server: which DS records it holds is not known here.");
    } else if (m_parent.ds.isEmpty()) {
        text +=
            u'\n' + tr("The parent zone %1 on this server holds no DS record for this zone.").arg(m_parent.parentZone);
    } else {
        // %n takes the count while tr runs and picks the plural form; arg puts in the parent's
        // name afterwards.
        text += u'\n' + tr("The parent zone %1 on this server holds %n DS record(s) for this zone.", nullptr,
                           static_cast<int>(m_parent.ds.size()))
                            .arg(m_parent.parentZone);
    }
    m_situation->setText(text);
    if (m_state.secondary) {
        m_readOnly->setText(tr("%1 is a secondary zone: its signing is the primary server's business, so it is "
                               "shown here and not changed.")
                                .arg(m_zone));
    } else if (m_state.presigned) {
        m_readOnly->setText(tr("%1 is presigned: it is signed elsewhere and this server serves the signatures it was "
                               "given, so its keys are shown here and not changed.")
                                .arg(m_zone));
    }
    // Visibility follows readOnly alone, so a text left from an earlier state is hidden rather
    // than cleared.
    m_readOnly->setVisible(readOnly());
}

// Also false while no state is known, which is why updateButtons tests m_stateKnown beside it.
bool FrmDnssec::readOnly() const {
    return m_stateKnown && (m_state.secondary || m_state.presigned);
}

// Keeps the highlight over a refresh by key id, not by row. showReply has already stored the new
// state, so a key that is gone is not found, keptId becomes -1 and no row is selected. The id is
// copied before the rows are removed, as the selection goes with them.
void FrmDnssec::fillKeys() {
    const api::CryptoKey* before = highlightedKey();
    const qint32 keptId = before != nullptr ? before->id : -1;
    m_keys->setRowCount(0);
    for (const api::CryptoKey& key : m_state.keys) {
        const int row = m_keys->rowCount();
        m_keys->insertRow(row);
        m_keys->setItem(row, IdColumn, cell(QString::number(key.id), key.id));
        m_keys->setItem(row, RoleColumn, cell(dnssec::KeyLabel::roleName(key.role), key.id));
        m_keys->setItem(row, AlgorithmColumn, cell(dnssec::DnssecAlgorithm::mnemonic(key.algorithm), key.id));
        m_keys->setItem(row, SizeColumn, cell(key.bits > 0 ? QString::number(key.bits) : QString(), key.id));
        m_keys->setItem(row, ActiveColumn, cell(yesNo(key.active), key.id));
        m_keys->setItem(row, PublishedColumn, cell(yesNo(key.published), key.id));
        // Selected only after its cells are set, because highlightedKey starts from the selected
        // items.
        if (key.id == keptId) {
            m_keys->selectRow(row);
        }
    }
    m_keys->resizeColumnsToContents();
}

// Zone signing keys are left out, since a parent's DS points to the key that signs the DNSKEY set.
// One key can give several rows, one for each record that forKey makes, all with the same key id.
// Unlike in the key table, the earlier highlight is not kept: the first row is selected, which
// readies the copy buttons at once.
void FrmDnssec::fillDs() {
    m_ds->setRowCount(0);
    const DnsName zone(m_zone);
    for (const api::CryptoKey& key : m_state.keys) {
        if (key.role == api::KeyRole::Zsk) {
            continue;
        }
        for (const dnssec::DsRecord& ds : dnssec::DsRecord::forKey(zone, key)) {
            const int row = m_ds->rowCount();
            m_ds->insertRow(row);
            m_ds->setItem(row, KeyTagColumn, cell(QString::number(ds.keyTag()), key.id));
            m_ds->setItem(row, DsAlgorithmColumn, cell(dnssec::DnssecAlgorithm::mnemonic(ds.algorithm()), key.id));
            m_ds->setItem(row, DigestTypeColumn, cell(dnssec::DsRecord::digestTypeName(ds.digestType()), key.id));
            m_ds->setItem(row, DigestColumn, cell(ds.digest(), key.id));
            m_ds->item(row, KeyTagColumn)->setData(DsDataRole, ds.data());
        }
    }
    m_ds->resizeColumnsToContents();
    if (m_ds->rowCount() > 0) {
        m_ds->selectRow(0);
    }
}

// Copying changes nothing, so its buttons depend on the DS row alone and stay usable while waiting
// or read-only. The others need a known, changeable state with no request out. For a key that is
// active but not published, Deactivate, Publish and Remove are enabled.
void FrmDnssec::updateButtons() {
    const bool changeable = m_stateKnown && !m_waiting && !readOnly();
    const api::CryptoKey* key = changeable ? highlightedKey() : nullptr;
    m_activate->setEnabled(key != nullptr && !key->active);
    m_deactivate->setEnabled(key != nullptr && key->active);
    m_publish->setEnabled(key != nullptr && !key->published);
    m_unpublish->setEnabled(key != nullptr && key->published);
    m_remove->setEnabled(key != nullptr);
    m_add->setEnabled(changeable);
    m_import->setEnabled(changeable);
    m_switchNsec->setText(m_state.nsec3param.isEmpty() ? tr("S&witch to NSEC3...") : tr("S&witch to NSEC..."));
    m_switchNsec->setEnabled(changeable && m_state.isSigned);
    m_rectify->setEnabled(changeable && m_state.isSigned);
    const bool ds = highlightedDs().has_value();
    m_copyDs->setEnabled(ds);
    m_copyFields->setEnabled(ds);
    m_copyDnskey->setEnabled(ds && keyOfHighlightedDs() != nullptr);
}

// The pointer leads into m_state.keys and is good only until m_state is next assigned. Null means
// that no row is selected or that its id is no longer in the state.
const api::CryptoKey* FrmDnssec::highlightedKey() const {
    const QList<QTableWidgetItem*> selected = m_keys->selectedItems();
    if (selected.isEmpty()) {
        return nullptr;
    }
    const qint32 id = selected.first()->data(KeyIdRole).toInt();
    for (const api::CryptoKey& key : m_state.keys) {
        if (key.id == id) {
            return &key;
        }
    }
    return nullptr;
}

void FrmDnssec::changeKey(KeyActionCheck::Action action) {
    const api::CryptoKey* key = highlightedKey();
    if (key == nullptr || m_waiting) {
        return;
    }
    // Indexed by the value of KeyActionCheck::Action, so the order here must follow the enum's.
    const QString titles[] = {tr("Activate key"),  tr("Deactivate key"), tr("Publish key"),
                              tr("Unpublish key"), tr("Remove key"),     tr("Unsign zone")};
    const KeyActionCheck::Result verdict = KeyActionCheck(m_state, m_parent).check(action, key->id);
    if (!KeyActionQuestions::ask(this, titles[static_cast<int>(action)], verdict)) {
        return;
    }
    DnssecRequest request;
    request.zone = m_zone;
    request.key = *key;
    request.action = action == KeyActionCheck::Action::Remove ? DnssecRequest::Action::RemoveKey
                                                              : DnssecRequest::Action::SetKeyFlags;
    // The request carries both flags, so the one not being changed is taken from the key.
    // Publishing an active, unpublished key gives active = false || (true && true) = true and
    // published = true; deactivating the same key gives false for both.
    request.active =
        action == KeyActionCheck::Action::Activate || (key->active && action != KeyActionCheck::Action::Deactivate);
    request.published =
        action == KeyActionCheck::Action::Publish || (key->published && action != KeyActionCheck::Action::Unpublish);
    send(request);
}

void FrmDnssec::addKey(FrmAddKey::Mode mode) {
    if (m_waiting || readOnly()) {
        return;
    }
    // One dialog serves both modes and is reused, so the mode and zone are set before each exec.
    m_addKey->prepare(m_zone, mode);
    if (m_addKey->exec() != QDialog::Accepted) {
        return;
    }
    DnssecRequest request;
    request.action = DnssecRequest::Action::AddKey;
    request.zone = m_zone;
    request.newKey = m_addKey->newKey();
    send(request);
}

// NSEC3 as current advice has it (RFC 9276): no extra iterations, no salt, no opt-out.
void FrmDnssec::switchNsec() {
    if (!m_stateKnown || m_waiting || readOnly() || !m_state.isSigned) {
        return;
    }
    // The direction follows the current state: no parameters now means NSEC, so the switch is to
    // NSEC3; otherwise the empty string asks for NSEC.
    const QString nsec3param = m_state.nsec3param.isEmpty() ? u"1 0 0 -"_s : QString();
    const QString text =
        nsec3param.isEmpty()
            ? tr("Switch %1 to NSEC? Names in the zone can then be listed by walking its NSEC records.").arg(m_zone)
            : tr("Switch %1 to NSEC3 (%2)? Names in the zone are then proved absent by their hashes.")
                  .arg(m_zone, nsec3param);
    QMessageBox box(QMessageBox::Question, tr("NSEC or NSEC3"),
                    text + u"\n\n"_s + tr("The server rectifies the zone afterwards."),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(u"ConfirmDnssecNsec"_s);
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() != QMessageBox::Yes) {
        return;
    }
    DnssecRequest request;
    request.action = DnssecRequest::Action::SetNsec;
    request.zone = m_zone;
    request.asSeen = m_state;
    request.nsec3param = nsec3param;
    send(request);
}

void FrmDnssec::rectify() {
    if (!m_stateKnown || m_waiting || readOnly()) {
        return;
    }
    DnssecRequest request;
    request.action = DnssecRequest::Action::Rectify;
    request.zone = m_zone;
    send(request);
}

// DnssecCommands calls this right after openOn, when the table is still empty. fillDs selects a
// row when the reply comes, so the copy shortcut then works without a click.
void FrmDnssec::focusDs() {
    m_ds->setFocus(Qt::OtherFocusReason);
}

std::optional<dnssec::DsRecord> FrmDnssec::highlightedDs() const {
    const QList<QTableWidgetItem*> selected = m_ds->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    // The selected item may be any cell of the row, but only the key tag cell holds the DS data.
    const QTableWidgetItem* first = m_ds->item(selected.first()->row(), KeyTagColumn);
    return dnssec::DsRecord::parse(first->data(DsDataRole).toString());
}

// Also wants a DNSKEY that parses, so null can mean that the key is there without a readable one.
// updateButtons then disables only the DNSKEY copy, while copyRegistrarFields passes the null on.
const api::CryptoKey* FrmDnssec::keyOfHighlightedDs() const {
    const QList<QTableWidgetItem*> selected = m_ds->selectedItems();
    if (selected.isEmpty()) {
        return nullptr;
    }
    const qint32 id = selected.first()->data(KeyIdRole).toInt();
    for (const api::CryptoKey& key : m_state.keys) {
        if (key.id == id && dnssec::DnskeyRecord::parse(key.dnskey)) {
            return &key;
        }
    }
    return nullptr;
}

void FrmDnssec::copyDsLine() {
    if (const std::optional<dnssec::DsRecord> ds = highlightedDs()) {
        copy(ds->recordLine(DnsName(m_zone)));
    }
}

void FrmDnssec::copyRegistrarFields() {
    const std::optional<dnssec::DsRecord> ds = highlightedDs();
    if (!ds) {
        return;
    }
    copy(RegistrarFieldsText::of(*ds, keyOfHighlightedDs()));
}

void FrmDnssec::copyDnskeyLine() {
    if (const api::CryptoKey* key = keyOfHighlightedDs()) {
        copy(dnssec::DsRecord::dnskeyLine(DnsName(m_zone), key->dnskey));
    }
}

// Empty text leaves the clipboard as it was. The status shows only the first line, so a copy of
// several lines is reported by its top one.
void FrmDnssec::copy(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    QApplication::clipboard()->setText(text);
    m_status->setText(tr("Copied: %1").arg(text.section(u'\n', 0, 0)));
}
