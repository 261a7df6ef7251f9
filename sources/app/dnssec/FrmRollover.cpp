/*
 * Walks the user through a DNSSEC key rollover of one zone, one step at a time. Progress is not
 * stored: after each state read a RolloverPlan is worked out again from the keys, so a rollover
 * begun earlier is taken up where it stands. A read leads to replan(), which may run the plan's
 * checks; once they hold, and the step's TTL wait is over where it has one, next() sends the
 * plan's changes one after another. Requests are asynchronous, and showReply() matches each reply
 * to its question by the serial kept when it was sent.
 */
#include "app/dnssec/FrmRollover.h"

#include "app/dnssec/RegistrarFieldsText.h"
#include "app/dnssec/RolloverCountdown.h"
#include "dnsname/DnsName.h"
#include "dnssec/DsRecord.h"
#include "dnssec/KeyLabel.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using dnssec::RolloverCheck;
using dnssec::RolloverPlan;

namespace {

constexpr quint16 DnsPort = 53;
// The item shows the full record line; this role holds the bare DS data that highlightedDs()
// parses back.
constexpr int DsDataRole = Qt::UserRole;
// DNS response codes. Both count as a usable answer that the check itself judges, since a name
// that does not exist is a valid reply; other codes fail the check at once.
constexpr int NoError = 0;
constexpr int NxDomain = 3;

QLabel* newLabel(QWidget* parent, const QString& name, bool wrap = true) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Zone names, server messages and DNS errors are shown literally, so markup in them is not
    // rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QTableWidget* newTable(QWidget* parent, const QString& name, const QStringList& headers, const QString& accessible) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(name);
    table->setAccessibleName(accessible);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab then leaves the table for the next control instead of moving from cell to cell.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Keeps the header and about two rows visible when the layout is short of height.
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                            2 * table->verticalHeader()->defaultSectionSize());
    return table;
}

QSpinBox* newPortBox(QWidget* parent, const QString& name) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(1, 65535);
    box->setValue(DnsPort);
    return box;
}

QPushButton* newButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // A push button in a QDialog is auto-default unless told otherwise; without this, Enter in the
    // resolver field could start a step or copy a record.
    button->setAutoDefault(false);
    return button;
}

// Gives 0 for an answer without records. With TTLs of 300 and 3600 it gives 3600, the longest a
// resolver may keep part of that answer.
quint32 largestTtl(const dnsquery::DnsAnswer& answer) {
    quint32 largest = 0;
    for (const dnsquery::DnsAnswer::Record& record : answer.records) {
        largest = std::max(largest, record.ttl);
    }
    return largest;
}

}  // namespace

FrmRollover::FrmRollover(Send send, QWidget* parent) : QDialog(parent), m_send(std::move(send)) {
    setObjectName(u"FrmRollover"_s);
    m_countdown = new RolloverCountdown(this);
    // The end of a wait brings no reply, so the tick itself has to enable the Next button.
    connect(m_countdown, &RolloverCountdown::ticked, this, [this] {
        showWait();
        updateButtons();
    });
    buildControls();
    setMinimumSize(560, 420);
    resize(sizeHint().expandedTo(QSize(720, 620)));
}

// The text of a step can run long (DS lines, several keys): the body scrolls rather than squeezing the tables, so the
// window can be made small without controls drawn over each other, while the kind and the buttons stay in view.
void FrmRollover::buildControls() {
    auto* outer = new QVBoxLayout(this);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_zsk = new QRadioButton(tr("&ZSK rollover (pre-publication)"), this);
    m_zsk->setObjectName(u"rbRolloverZsk"_s);
    m_ksk = new QRadioButton(tr("&KSK or CSK rollover (double DS)"), this);
    m_ksk->setObjectName(u"rbRolloverKsk"_s);
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(m_zsk);
    kinds->addButton(m_ksk);
    m_zsk->setChecked(true);
    // buttonClicked comes from the user's clicks, not from setChecked(), so chooseKind() can set a
    // radio button inside replan() without calling it again. The checks are not run here; their
    // results go back to "not checked yet".
    connect(kinds, &QButtonGroup::buttonClicked, this, [this] { replan(false); });
    auto* kindRow = new QHBoxLayout();
    kindRow->addWidget(m_zsk);
    kindRow->addWidget(m_ksk);
    kindRow->addStretch(1);
    outer->addLayout(kindRow);
    // Kept for growToContent(), which needs the size hint of the scrolled content rather than that
    // of the scroll area.
    m_body = body;
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"scrRolloverBody"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(body);
    outer->addWidget(m_scroll, 1);
    layout->addWidget(buildSettings());

    m_stepLabel = newLabel(this, u"lblRolloverStep"_s, false);
    QFont bold = m_stepLabel->font();
    bold.setBold(true);
    m_stepLabel->setFont(bold);
    m_situation = newLabel(this, u"lblRolloverSituation"_s);
    m_waitingFor = newLabel(this, u"lblRolloverWaitingFor"_s);
    layout->addWidget(m_stepLabel);
    layout->addWidget(m_situation);
    layout->addWidget(m_waitingFor);

    auto* checksLabel = new QLabel(tr("&What is checked before the next step:"), this);
    m_checks = newTable(this, u"tblRolloverChecks"_s, {tr("Check"), tr("Result")},
                        tr("What is checked before the next step of the rollover"));
    checksLabel->setBuddy(m_checks);
    // Both columns share the width, and long check texts wrap; fillChecks() then fits the row
    // heights.
    m_checks->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_checks->setWordWrap(true);
    layout->addWidget(checksLabel);
    layout->addWidget(m_checks, 1);
    m_wait = newLabel(this, u"lblRolloverWait"_s);
    layout->addWidget(m_wait);

    layout->addWidget(buildDsSection(), 1);

    m_actions = newLabel(this, u"lblRolloverActions"_s);
    m_reminder = newLabel(this, u"lblRolloverReminder"_s);
    m_message = newLabel(this, u"lblRolloverMessage"_s);
    m_message->setStyleSheet(u"QLabel { color: #a00000; }"_s);
    layout->addWidget(m_actions);
    layout->addWidget(m_reminder);
    layout->addWidget(m_message);
    outer->addWidget(buildButtons());
}

// The new key's DS for the parent, copied as the DNSSEC window copies it: the DS line, the fields of a registrar's
// form, or the DNSKEY line.
QWidget* FrmRollover::buildDsSection() {
    m_dsSection = new QWidget(this);
    auto* layout = new QVBoxLayout(m_dsSection);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("&DS records of the new key for the parent zone:"), m_dsSection);
    m_ds = newTable(m_dsSection, u"tblRolloverDs"_s, {tr("DS record")},
                    tr("DS records of the new key for the parent zone"));
    label->setBuddy(m_ds);
    m_ds->setWordWrap(false);  // one DS record a line; the longest scroll sideways
    // Undoes the stretching set by newTable(), so the column can grow wider than the table.
    m_ds->horizontalHeader()->setStretchLastSection(false);
    m_ds->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_copyDs = newButton(m_dsSection, u"btnRolloverCopyDs"_s, tr("Cop&y DS record"));
    m_copyFields = newButton(m_dsSection, u"btnRolloverCopyFields"_s, tr("Copy registrar &fields"));
    m_copyDnskey = newButton(m_dsSection, u"btnRolloverCopyDnskey"_s, tr("Copy DNSK&EY record"));
    // Each entry ties a button and a context menu action to the same method. The DS line has to
    // stay first, because Ctrl+C is put on the table's first action below.
    const struct {
        QPushButton* button;
        QString name;
        void (FrmRollover::*copy)();
    } copies[] = {{m_copyDs, u"actRolloverCopyDs"_s, &FrmRollover::copyDsLine},
                  {m_copyFields, u"actRolloverCopyFields"_s, &FrmRollover::copyRegistrarFields},
                  {m_copyDnskey, u"actRolloverCopyDnskey"_s, &FrmRollover::copyDnskeyLine}};
    auto* row = new QHBoxLayout();
    for (const auto& entry : copies) {
        connect(entry.button, &QPushButton::clicked, this, entry.copy);
        auto* action = new QAction(entry.button->text(), m_ds);
        action->setObjectName(entry.name);
        connect(action, &QAction::triggered, this, entry.copy);
        m_ds->addAction(action);
        row->addWidget(entry.button);
    }
    row->addStretch(1);
    m_ds->actions().first()->setShortcut(QKeySequence::Copy);  // Ctrl+C in the table copies the DS line
    // Limits the shortcut to the table having the focus, so Ctrl+C in the resolver field still
    // copies that field's text.
    m_ds->actions().first()->setShortcutContext(Qt::WidgetShortcut);
    m_ds->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Rows are first added after the constructor is done, so updateButtons() finds the Check and
    // Next buttons, which are built later than this section.
    connect(m_ds, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    layout->addWidget(label);
    layout->addWidget(m_ds, 1);
    layout->addLayout(row);
    return m_dsSection;
}

// The fields are read when checks are sent, so an edit takes effect with the next check. openOn()
// leaves the ports and the resolver alone, and they carry over from one zone to the next.
QWidget* FrmRollover::buildSettings() {
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    m_serverLabel = newLabel(box, u"lblRolloverServer"_s, false);
    form->addRow(tr("Name server:"), m_serverLabel);
    m_dnsPort = newPortBox(box, u"spnRolloverDnsPort"_s);
    form->addRow(tr("DNS &port of the name server:"), m_dnsPort);
    // Needed when the parent zone is not on this server; left empty in that case, the parent's
    // check fails with a hint and no query is sent.
    m_resolver = new QLineEdit(box);
    m_resolver->setObjectName(u"edtRolloverResolver"_s);
    m_resolver->setPlaceholderText(tr("IPv4 or IPv6 address"));
    form->addRow(tr("&Resolver for the parent's DS:"), m_resolver);
    m_resolverPort = newPortBox(box, u"spnRolloverResolverPort"_s);
    form->addRow(tr("Resolver p&ort:"), m_resolverPort);
    return box;
}

QWidget* FrmRollover::buildButtons() {
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    m_status = newLabel(strip, u"lblRolloverStatus"_s, false);
    m_check = newButton(strip, u"btnRolloverCheck"_s, tr("C&heck"));
    m_next = newButton(strip, u"btnRolloverNext"_s, tr("&Next step"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, strip);
    buttons->button(QDialogButtonBox::Close)->setObjectName(u"btnRolloverClose"_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Reads the keys first and checks afterwards, so the checks belong to the plan for the keys as
    // they are now.
    connect(m_check, &QPushButton::clicked, this, [this] {
        showMessage({});
        readState(true);
    });
    connect(m_next, &QPushButton::clicked, this, &FrmRollover::next);
    row->addWidget(m_status, 1);
    row->addWidget(m_check);
    row->addWidget(m_next);
    row->addWidget(buttons);
    return strip;
}

void FrmRollover::setDnsPort(quint16 port) {
    m_dnsPort->setValue(port);
}

// Starts from nothing, even when another zone was being worked on. The plan is cleared before
// showPlan(), so the window shows just the zone name until the first read is answered.
void FrmRollover::openOn(const QString& zone, const QString& serverAddress) {
    m_zone = zone;
    m_server = serverAddress;
    m_stateKnown = false;
    m_kindChosen = false;
    m_state = {};
    m_parentDs = {};
    m_plan.reset();
    m_results.clear();
    m_stepKey.clear();
    m_countdown->stop();
    // Zeroed serials make late replies about the previous zone match nothing in showReply().
    // Together with the emptied action queue they also make busy() false, without which
    // readState() below would return without reading.
    m_readSerial = m_actionSerial = m_ttlSerial = 0;
    m_checkSerials.clear();
    m_actionsLeft.clear();
    setWindowTitle(tr("Key rollover of %1").arg(zone));
    m_serverLabel->setText(serverAddress.isEmpty() ? tr("(the Server box holds no address)") : serverAddress);
    showMessage({});
    showPlan();
    readState(false);
    show();
    raise();
    activateWindow();
}

// Stamps the purpose and the zone on every request of this window. The returned serial is stored
// after the call, so the reply must not reach showReply() before m_send has returned; 0 stands for
// no request under way.
quint64 FrmRollover::send(DnssecRequest request) {
    request.purpose = DnssecRequest::Purpose::Rollover;
    request.zone = m_zone;
    return m_send(request);
}

// Checks run again on the keys as read now; a countdown under way goes on while the step is the same.
void FrmRollover::readState(bool thenCheck) {
    // A second read, or a read in the middle of a chain of changes, would overwrite the serial
    // being waited for.
    if (busy()) {
        return;
    }
    // Kept until the reply arrives, as the request itself does not carry it.
    m_checkAfterRead = thenCheck;
    DnssecRequest read;
    read.action = DnssecRequest::Action::Read;
    m_readSerial = send(read);
    m_status->setText(tr("Reading the zone's keys..."));
    updateButtons();
}

// Sends the reply to the handler for its serial. Each serial is cleared before its handler runs,
// because a handler may send the next request or call readState(), which gives up while busy() is
// true.
void FrmRollover::showReply(const DnssecReply& reply) {
    const quint64 serial = reply.request.serial;
    if (serial != 0 && serial == m_readSerial) {
        m_readSerial = 0;
        takeReply(reply, m_checkAfterRead);
    } else if (serial != 0 && serial == m_actionSerial) {
        m_actionSerial = 0;
        takeActionReply(reply);
    } else if (serial != 0 && serial == m_ttlSerial) {
        m_ttlSerial = 0;
        takeTtlReply(reply);
    } else if (m_checkSerials.contains(serial)) {
        // take() removes the entry, so an empty map means that the last outstanding check has been
        // answered.
        takeCheckReply(m_checkSerials.take(serial), reply);
    } else {
        return;  // an answer to a question no longer asked
    }
    // While busy, the status text was already set by whatever sent the new request, and must stay.
    if (!busy()) {
        m_status->setText(m_checkSerials.isEmpty() ? QString() : tr("Checking what is served..."));
    }
    updateButtons();
}

// Failure and state are separate: a failed request may still carry a state read afterwards, and
// then both the message and the new plan are shown. Without a state the previous plan stands.
void FrmRollover::takeReply(const DnssecReply& reply, bool thenCheck) {
    if (!reply.ok) {
        showMessage(reply.message);
    }
    if (reply.stateRead) {
        m_state = reply.state;
        m_parentDs = reply.parentDs;
        m_stateKnown = true;
        replan(thenCheck);
    }
}

// Runs the chain of changes of one step. For two changes, the first reply refreshes the keys and
// sends the second, and the second reply makes the new plan. A failure drops the changes still
// queued, as later ones may depend on the failed one.
void FrmRollover::takeActionReply(const DnssecReply& reply) {
    if (!reply.ok) {
        m_actionsLeft.clear();
    }
    if (reply.ok && !m_actionsLeft.empty() && reply.stateRead) {
        // Only the keys are refreshed between changes; the plan is not made again until the chain
        // ends, so a half-done step is not taken for a step of its own.
        m_state = reply.state;
        m_parentDs = reply.parentDs;
        sendNextAction();
        return;
    }
    m_actionsLeft.clear();
    takeReply(reply, true);
}

// The index points into both the plan's checks and m_results, which replan() keeps the same
// length. Replies to checks of an earlier plan do not get here, as replan() empties
// m_checkSerials.
void FrmRollover::takeCheckReply(int index, const DnssecReply& reply) {
    if (!m_plan || index >= static_cast<int>(m_results.size())) {
        return;
    }
    const RolloverCheck& check = m_plan->checks().at(static_cast<size_t>(index));
    CheckResult& result = m_results[static_cast<size_t>(index)];
    const dnsquery::DnsAnswer& served = reply.served;
    // Applies to a parent on this server too: the API may hold the DS, but without a DNS answer
    // there is no TTL to wait for.
    if (!served.ok()) {
        result = {CheckResult::State::Fails, served.error, 0};
    } else if (served.rcode != NoError && served.rcode != NxDomain) {
        result = {CheckResult::State::Fails, tr("the answer was %1").arg(served.rcodeName), 0};
    } else {
        // The parent on this server is judged by what the API holds; the DNS answer gives the TTL.
        const QStringList answered = check.asksTheParent() && parentOnThisServer() ? m_parentDs.ds : served.data();
        const bool holds = check.holds(answered);
        result = {holds ? CheckResult::State::Holds : CheckResult::State::Fails, holds ? tr("yes") : tr("not yet"),
                  largestTtl(served)};
    }
    fillChecks();
    // Tried after each reply; the countdown starts with the one that makes the last check hold.
    startWaitWhenDue();
}

// On failure no countdown starts, so the step stays blocked. The serial is already 0, and the next
// replan(), for instance through Check, asks again.
void FrmRollover::takeTtlReply(const DnssecReply& reply) {
    if (!reply.ok) {
        showMessage(reply.message);
        return;
    }
    // The step may have changed while the question was under way, and a countdown already running
    // must not start over.
    if (m_plan && m_plan->step() == RolloverPlan::Step::WaitForOldSignatures && !m_countdown->started()) {
        m_countdown->start(reply.largestTtl);
    }
    showWait();
}

// A rollover under way is taken up where it stands; else the ZSK's, where the zone has one.
void FrmRollover::chooseKind() {
    const RolloverPlan zsk = RolloverPlan::of(m_state, RolloverPlan::Kind::Zsk);
    const RolloverPlan ksk = RolloverPlan::of(m_state, RolloverPlan::Kind::Ksk);
    const auto underWay = [](const RolloverPlan& plan) {
        return plan.stepNumber() >= 2 || plan.step() == RolloverPlan::Step::Unexplained;
    };
    // A ZSK rollover under way wins, then a KSK one. With the ZSK plan at Start and the KSK plan
    // at step 3, the KSK is chosen. With neither under way, the ZSK is chosen if its plan can
    // start, else the KSK.
    const bool zskFirst = underWay(zsk) || (!underWay(ksk) && zsk.step() == RolloverPlan::Step::Start);
    (zskFirst ? m_zsk : m_ksk)->setChecked(true);
    // Chosen once per opening, so later reads do not override the kind the user picks.
    m_kindChosen = true;
}

RolloverPlan::Kind FrmRollover::kind() const {
    return m_ksk->isChecked() ? RolloverPlan::Kind::Ksk : RolloverPlan::Kind::Zsk;
}

// Makes the plan for the last state read and resets all that hung on the previous one. Nothing
// happens before the first state has arrived.
void FrmRollover::replan(bool check) {
    if (!m_stateKnown) {
        return;
    }
    if (!m_kindChosen) {
        chooseKind();
    }
    m_plan = RolloverPlan::of(m_state, kind());
    // Stops the countdown only when the step or its keys differ, so pressing Check during a wait
    // does not lose the time already waited.
    if (stepKey() != m_stepKey) {
        m_countdown->stop();
        m_stepKey = stepKey();
    }
    // Old results must not count for the new plan: they are sized to its checks and set to not
    // run, and the serials of checks still out are forgotten.
    m_results.assign(m_plan->checks().size(), CheckResult{});
    m_checkSerials.clear();
    showPlan();
    if (check) {
        runChecks();
    }
    // This step waits for the zone's largest TTL, which the worker has to find out. It is asked
    // for once, not again while the question is out or the countdown has started.
    if (m_plan->step() == RolloverPlan::Step::WaitForOldSignatures && !m_countdown->started() && m_ttlSerial == 0) {
        DnssecRequest ttl;
        ttl.action = DnssecRequest::Action::ReadLargestTtl;
        m_ttlSerial = send(ttl);
    }
    startWaitWhenDue();
    updateButtons();
}

// The step and the keys it is about: a countdown counts for this step of these keys only.
QString FrmRollover::stepKey() const {
    if (!m_plan) {
        return {};
    }
    // A missing key counts as 0. With old key 12 and no new key the text ends in "12 0"; once key
    // 15 is the new key it ends in "12 15", and replan() stops the countdown.
    return u"%1 %2 %3 %4"_s.arg(static_cast<int>(m_plan->kind()))
        .arg(static_cast<int>(m_plan->step()))
        .arg(m_plan->oldKey() ? m_plan->oldKey()->id : 0)
        .arg(m_plan->newKey() ? m_plan->newKey()->id : 0);
}

// Needs a plan and results of the same length, as replan() leaves them. DNSKEY checks go to the
// zone's own server; DS checks go there too if it holds the parent, else to the resolver.
void FrmRollover::runChecks() {
    const std::vector<RolloverCheck>& checks = m_plan->checks();
    for (size_t index = 0; index < checks.size(); ++index) {
        const int at = static_cast<int>(index);
        m_results[index].state = CheckResult::State::Pending;
        const auto port = static_cast<quint16>(m_dnsPort->value());
        if (!checks[index].asksTheParent()) {
            queryFor(at, DnssecRequest::Action::QueryDnskey, m_server, port);
        } else if (parentOnThisServer()) {
            queryFor(at, DnssecRequest::Action::QueryParentDs, m_server, port);
        } else if (m_resolver->text().trimmed().isEmpty()) {
            // Recorded as a failure rather than skipped, so that allChecksHold() keeps the next
            // step closed.
            m_results[index] = {CheckResult::State::Fails,
                                tr("The parent zone is not on this server: give a resolver to ask for its DS records."),
                                0};
        } else {
            queryFor(at, DnssecRequest::Action::QueryParentDs, m_resolver->text().trimmed(),
                     static_cast<quint16>(m_resolverPort->value()));
        }
    }
    fillChecks();
}

// Storing the check's index under the serial lets the answers arrive in any order.
void FrmRollover::queryFor(int index, DnssecRequest::Action action, const QString& address, quint16 port) {
    DnssecRequest query;
    query.action = action;
    query.dnsAddress = address;
    query.dnsPort = port;
    m_checkSerials.insert(send(query), index);
}

// True for a plan without checks, so such a step is not held up; startWaitWhenDue() tests for
// empty results itself.
bool FrmRollover::allChecksHold() const {
    return std::all_of(m_results.begin(), m_results.end(),
                       [](const CheckResult& result) { return result.state == CheckResult::State::Holds; });
}

// False without a plan, which is why callers may use m_plan freely once this is true.
bool FrmRollover::stepWaits() const {
    if (!m_plan) {
        return false;
    }
    const RolloverPlan::Step step = m_plan->step();
    return step == RolloverPlan::Step::WaitForNewDnskey || step == RolloverPlan::Step::WaitForParentDs ||
           step == RolloverPlan::Step::WaitForOldSignatures;
}

// The TTLs count from when the wizard first saw what the step waits for served: the new DNSKEY (and the new DS).
void FrmRollover::startWaitWhenDue() {
    // The wait for old signatures is left out because takeTtlReply() starts it with another TTL. A
    // countdown already started is left running, so repeated checks do not prolong the wait.
    if (!stepWaits() || m_plan->step() == RolloverPlan::Step::WaitForOldSignatures || m_countdown->started() ||
        m_results.empty() || !allChecksHold()) {
        showWait();
        return;
    }
    // The longest TTL decides: with 3600 seconds for the DNSKEY and 86400 for the DS, the wait is
    // 86400.
    quint32 ttl = 0;
    for (const CheckResult& result : m_results) {
        ttl = std::max(ttl, result.ttl);
    }
    m_countdown->start(ttl);
    showWait();
}

void FrmRollover::next() {
    if (busy() || !m_next->isEnabled() || !m_plan) {
        return;
    }
    showMessage({});
    const std::vector<dnssec::RolloverAction>& actions = m_plan->nextActions();
    // Copied into a queue that sendNextAction() empties from the front. While anything is left in
    // it, busy() stays true and the kind cannot be switched.
    m_actionsLeft.assign(actions.begin(), actions.end());
    sendNextAction();
    updateButtons();
}

// Each change is sent with the key as last read; one that changed elsewhere since the plan was made stops the step.
void FrmRollover::sendNextAction() {
    // Copied, not referenced, since pop_front() destroys the element. The queue must not be empty
    // here.
    const dnssec::RolloverAction action = m_actionsLeft.front();
    m_actionsLeft.pop_front();
    DnssecRequest request;
    if (action.kind == dnssec::RolloverAction::Kind::AddKey) {
        request.action = DnssecRequest::Action::AddKey;
        request.newKey = action.newKey;
    } else {
        const api::CryptoKey* key = keyOnServer(action.key.id);
        // For example, a key that was active when the plan was made but is inactive now stops the
        // step before anything more is sent.
        if (key == nullptr || key->active != action.key.active || key->published != action.key.published) {
            // Must come before readState(), which does nothing while changes are queued.
            m_actionsLeft.clear();
            showMessage(tr("%1 was changed on the server meanwhile; the rollover goes on from the keys as they stand.")
                            .arg(dnssec::KeyLabel::describe(action.key)));
            readState(true);
            return;
        }
        request.key = *key;
        request.action = action.kind == dnssec::RolloverAction::Kind::RemoveKey ? DnssecRequest::Action::RemoveKey
                                                                                : DnssecRequest::Action::SetKeyFlags;
        request.active = action.active;
        request.published = action.published;
    }
    m_actionSerial = send(request);
    m_status->setText(tr("Asking the server: %1").arg(action.text));
    updateButtons();
}

// Points into m_state, so the result is valid only until the next state is stored; null when the
// key is gone.
const api::CryptoKey* FrmRollover::keyOnServer(qint32 id) const {
    for (const api::CryptoKey& key : m_state.keys) {
        if (key.id == id) {
            return &key;
        }
    }
    return nullptr;
}

void FrmRollover::showPlan() {
    if (!m_plan) {
        m_stepLabel->setText(m_zone);
        m_situation->clear();
        m_waitingFor->clear();
        m_actions->clear();
        m_reminder->clear();
    } else {
        const int number = m_plan->stepNumber();
        m_stepLabel->setText(number > 0 ? tr("Step %1 of %2").arg(number).arg(RolloverPlan::stepCount())
                                        : tr("No step can be offered"));
        m_situation->setText(m_plan->situation());
        m_waitingFor->setText(m_plan->waitingFor());
        QStringList actions;
        for (const dnssec::RolloverAction& action : m_plan->nextActions()) {
            actions << u"\u2022 "_s + action.text;
        }
        m_actions->setText(actions.isEmpty() ? QString() : tr("The next step:") + u'\n' + actions.join(u'\n'));
        m_reminder->setText(m_plan->reminder());
    }
    // Hidden when empty, so that a blank label takes up no room in the body.
    m_waitingFor->setVisible(!m_waitingFor->text().isEmpty());
    m_actions->setVisible(!m_actions->text().isEmpty());
    m_reminder->setVisible(!m_reminder->text().isEmpty());
    fillChecks();
    fillDs();
    showWait();
    // Last, because the size hint depends on the texts, rows and hidden parts set above.
    growToContent();
}

// Grows the window, within the screen, until the step's text and tables fit without scrolling; it never shrinks, so
// a size the user chose stays.
void FrmRollover::growToContent() {
    // What surrounds the scrolled body. A window of 720x620 with a viewport of 700x540 gives
    // 20x80; a body wanting 700x700 then makes the window 720x780, if nine tenths of the screen
    // allow it.
    const QSize chrome = size() - m_scroll->viewport()->size();
    const QScreen* shown = screen();
    const QSize room = shown != nullptr ? shown->availableGeometry().size() * 9 / 10 : QSize(1024, 768);
    resize(size().expandedTo((m_body->sizeHint() + chrome).boundedTo(room)));
}

// Builds the rows anew from the results; a finished check shows its detail, which is yes, not yet,
// or the reason it failed.
void FrmRollover::fillChecks() {
    m_checks->setRowCount(0);
    if (!m_plan) {
        return;
    }
    const std::vector<RolloverCheck>& checks = m_plan->checks();
    for (size_t index = 0; index < checks.size() && index < m_results.size(); ++index) {
        const CheckResult& result = m_results[index];
        const QString outcome = result.state == CheckResult::State::NotRun    ? tr("not checked yet")
                                : result.state == CheckResult::State::Pending ? tr("checking...")
                                                                              : result.detail;
        const int row = m_checks->rowCount();
        m_checks->insertRow(row);
        m_checks->setItem(row, CheckTextColumn, new QTableWidgetItem(checks[index].text()));
        m_checks->setItem(row, CheckResultColumn, new QTableWidgetItem(outcome));
    }
    m_checks->resizeRowsToContents();
}

void FrmRollover::fillDs() {
    // Cleared even when the section gets hidden, so no row stays selected and the copy buttons go
    // off.
    m_ds->setRowCount(0);
    const bool shown = m_plan && m_plan->kind() == RolloverPlan::Kind::Ksk && m_plan->newKey().has_value();
    if (shown) {
        const DnsName zone(m_zone);
        for (const dnssec::DsRecord& ds : dnssec::DsRecord::forKey(zone, *m_plan->newKey())) {
            const int row = m_ds->rowCount();
            m_ds->insertRow(row);
            auto* item = new QTableWidgetItem(ds.recordLine(zone));
            item->setData(DsDataRole, ds.data());
            m_ds->setItem(row, 0, item);
        }
        if (m_ds->rowCount() > 0) {
            // Emptying the table dropped the selection; picking the first row makes the copy
            // buttons usable at once.
            m_ds->selectRow(0);
        }
    }
    m_dsSection->setVisible(shown);
}

// A started countdown shows the time left or that it is over. A waiting step without one says what
// it is still waiting for, and other steps hide the line.
void FrmRollover::showWait() {
    QString text;
    if (m_countdown->started()) {
        const QString what = m_plan && m_plan->step() == RolloverPlan::Step::WaitForOldSignatures
                                 ? tr("the largest TTL of the zone's records")
                                 : tr("the TTL of what was served");
        text = m_countdown->over()
                   ? tr("The wait for %1 (%2) is over.").arg(what, RolloverCountdown::format(m_countdown->seconds()))
                   : tr("Waiting for %1: %2 left of %3.")
                         .arg(what, RolloverCountdown::format(m_countdown->secondsLeft()),
                              RolloverCountdown::format(m_countdown->seconds()));
    } else if (stepWaits()) {
        text = m_plan->step() == RolloverPlan::Step::WaitForOldSignatures
                   ? tr("Reading the largest TTL of the zone's records...")
                   : tr("The wait begins once every check holds.");
    }
    m_wait->setText(text);
    m_wait->setVisible(!text.isEmpty());
}

void FrmRollover::showMessage(const QString& text) {
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

// Outstanding checks and the TTL question do not count, so Check can be pressed again while they
// are out. The queue counts because more changes are still to come.
bool FrmRollover::busy() const {
    return m_readSerial != 0 || m_actionSerial != 0 || !m_actionsLeft.empty();
}

void FrmRollover::updateButtons() {
    const bool idle = !busy();
    // A step without a wait passes here at once; a waiting step needs its countdown finished.
    const bool waited = !stepWaits() || m_countdown->over();
    // All checks must have been answered and hold now, even after the wait is over: pressing Check
    // again closes Next until the new answers are in.
    m_next->setEnabled(idle && m_stateKnown && m_plan && m_plan->offersActions() && m_checkSerials.isEmpty() &&
                       allChecksHold() && waited);
    m_check->setEnabled(idle && !m_zone.isEmpty());
    // Locked while busy, as a click would replace the plan in the middle of its changes.
    m_zsk->setEnabled(idle && m_stateKnown);
    m_ksk->setEnabled(idle && m_stateKnown);
    const bool ds = highlightedDs().has_value();
    for (QPushButton* button : {m_copyDs, m_copyFields, m_copyDnskey}) {
        button->setEnabled(ds);
    }
}

std::optional<dnssec::DsRecord> FrmRollover::highlightedDs() const {
    const QList<QTableWidgetItem*> selected = m_ds->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return dnssec::DsRecord::parse(selected.first()->data(DsDataRole).toString());
}

void FrmRollover::copyDsLine() {
    if (const std::optional<dnssec::DsRecord> ds = highlightedDs()) {
        copy(ds->recordLine(DnsName(m_zone)));
    }
}

void FrmRollover::copyRegistrarFields() {
    const std::optional<dnssec::DsRecord> ds = highlightedDs();
    // The key is needed besides the DS, as the form's fields are made from both.
    if (ds && m_plan && m_plan->newKey()) {
        copy(RegistrarFieldsText::of(*ds, &*m_plan->newKey()));
    }
}

void FrmRollover::copyDnskeyLine() {
    // The line comes from the new key, so it is the same whichever of its DS rows is highlighted.
    if (highlightedDs() && m_plan && m_plan->newKey()) {
        copy(dnssec::DsRecord::dnskeyLine(DnsName(m_zone), m_plan->newKey()->dnskey));
    }
}

void FrmRollover::copy(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    QApplication::clipboard()->setText(text);
    // Shows just the first line, since the copied text may have several and the status label does
    // not wrap.
    m_status->setText(tr("Copied: %1").arg(text.section(u'\n', 0, 0)));
}
