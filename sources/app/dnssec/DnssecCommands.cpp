/*
 * Turns the main window's DNSSEC actions into requests for a worker and routes the replies back.
 * Each action runs its handler through m_run; the handlers take the zone from the tree's highlight
 * and pass requests to m_queue. A reply first updates the tree and the zone caption, then is
 * handled from the event loop, where its purpose and action decide which dialog or message gets
 * it. Unsigning takes two rounds: a read, then, after questions about what was read, the real
 * request. Dialogs are made at first use, owned by the window and reused.
 */
#include "app/dnssec/DnssecCommands.h"

#include "app/dnssec/FrmDnssec.h"
#include "app/dnssec/FrmRollover.h"
#include "app/dnssec/FrmSignZone.h"
#include "app/dnssec/KeyActionQuestions.h"
#include "app/mainwindow/MainWindowLayout.h"
#include "app/mainwindow/MessageBar.h"
#include "app/zonetree/ZoneTreePanel.h"
#include "dnssec/KeyActionCheck.h"
#include "dnssec/ParentDsKnowledge.h"
#include "worker/ZoneListPanes.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

DnssecCommands::DnssecCommands(QWidget& window, MainWindowLayout& ui, ZoneTreePanel& tree, Queue queue, Run run)
    : m_window(window), m_ui(ui), m_tree(tree), m_queue(std::move(queue)), m_run(std::move(run)) {
    const auto onTrigger = [this](QAction* action, void (DnssecCommands::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { m_run([this, handler] { (this->*handler)(); }); });
    };
    onTrigger(m_ui.actZoneDnssec, &DnssecCommands::openDnssec);
    onTrigger(m_ui.actZoneSign, &DnssecCommands::sign);
    onTrigger(m_ui.actZoneUnsign, &DnssecCommands::unsign);
    onTrigger(m_ui.actZoneRollover, &DnssecCommands::openRollover);
    const auto update = [this] { updateActions(); };
    connect(m_ui.tvZones->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
    connect(m_ui.tvZones->model(), &QAbstractItemModel::modelReset, this, update);
    connect(m_ui.tvZones->model(), &QAbstractItemModel::rowsRemoved, this, update);
    connect(m_ui.tvZones->model(), &QAbstractItemModel::dataChanged, this, update);
    updateActions();
}

// Cuts the tree's signals while this object is still whole. QObject's own destructor would
// disconnect them too, but only after the members used by updateActions are gone.
DnssecCommands::~DnssecCommands() {
    disconnect(m_ui.tvZones->selectionModel(), nullptr, this, nullptr);
    disconnect(m_ui.tvZones->model(), nullptr, this, nullptr);
}

// A signed primary zone, for example, gets DNSSEC, Unsign and Rollover but not Sign; a secondary
// zone gets only the DNSSEC window; with no zone highlighted all four are off.
void DnssecCommands::updateActions() {
    const bool zone = !highlightedZone().isEmpty();
    const bool primary = zone && !m_tree.selectedSecondary();
    m_ui.actZoneDnssec->setEnabled(zone);
    m_ui.actZoneSign->setEnabled(primary && !m_tree.selectedSigned());
    m_ui.actZoneUnsign->setEnabled(primary && m_tree.selectedSigned());
    m_ui.actZoneRollover->setEnabled(primary && m_tree.selectedSigned());
}

QString DnssecCommands::highlightedZone() const {
    return m_tree.selectedNode() >= 0 ? m_tree.selectedName() : QString();
}

void DnssecCommands::openDnssec() {
    const QString zone = highlightedZone();
    if (zone.isEmpty()) {
        return;
    }
    if (m_frmDnssec == nullptr) {
        m_frmDnssec = new FrmDnssec([this](const DnssecRequest& request) { m_queue(request); }, &m_window);
    }
    m_frmDnssec->openOn(zone);
}

void DnssecCommands::sign() {
    const QString zone = highlightedZone();
    if (zone.isEmpty() || m_tree.selectedSecondary() || m_tree.selectedSigned()) {
        return;
    }
    if (m_frmSign == nullptr) {
        m_frmSign = new FrmSignZone(&m_window);
    }
    m_frmSign->setZone(zone);
    if (m_frmSign->exec() != QDialog::Accepted) {
        return;
    }
    // The zone was copied before the dialog ran, so the request names the zone the dialog was
    // about even if the highlight has moved meanwhile.
    DnssecRequest request;
    request.action = DnssecRequest::Action::Sign;
    request.zone = zone;
    request.plan = m_frmSign->plan();
    m_queue(request);
}

// The state and the parent's DS are read first: the questions are asked about what the server holds now.
void DnssecCommands::unsign() {
    const QString zone = highlightedZone();
    if (zone.isEmpty() || m_tree.selectedSecondary()) {
        return;
    }
    DnssecRequest request;
    request.action = DnssecRequest::Action::Read;
    // Marks the reply for unsignChecked; without it handle would treat the answer as an ordinary
    // read.
    request.purpose = DnssecRequest::Purpose::CheckBeforeUnsign;
    request.zone = zone;
    m_queue(request);
}

// Keeps the port for a wizard not made yet and hands it to one that exists, so it does not matter
// which comes first.
void DnssecCommands::useDnsPort(quint16 port) {
    m_dnsPort = port;
    if (m_frmRollover != nullptr) {
        m_frmRollover->setDnsPort(port);
    }
}

void DnssecCommands::openRollover() {
    const QString zone = highlightedZone();
    if (zone.isEmpty() || m_tree.selectedSecondary() || !m_tree.selectedSigned()) {
        return;
    }
    if (m_frmRollover == nullptr) {
        m_frmRollover = new FrmRollover(m_queue, &m_window);
        m_frmRollover->setDnsPort(m_dnsPort);
    }
    m_frmRollover->openOn(zone, serverAddress());
}

// The component takes the dotted IPv4 address found in the box's text (after "https://", before a path); so does this.
QString DnssecCommands::serverAddress() const {
    // The look-behind and look-ahead refuse a digit or dot on either side, so five dotted groups
    // give no match rather than their first four. Without a match captured() is an empty string.
    static const QRegularExpression address(uR"((?<![\d.])\d{1,3}(?:\.\d{1,3}){3}(?![\d.]))"_s);
    return address.match(m_ui.edtConnServer->text()).captured();
}

void DnssecCommands::replied(const DnssecReply& reply) {
    followState(reply);
    // The worker waits while this runs: the rest, questions included, comes once it is let go.
    QTimer::singleShot(0, this, [this, reply] { m_run([this, &reply] { handle(reply); }); });
}

void DnssecCommands::followState(const DnssecReply& reply) {
    if (!reply.stateRead) {
        return;
    }
    m_tree.setSigned(reply.state.zone, reply.state.isSigned);
    if (highlightedZone().compare(reply.state.zone, Qt::CaseInsensitive) == 0 &&
        !m_ui.lblZoneDnssec->text().isEmpty()) {
        m_ui.lblZoneDnssec->setText(ZoneListPanes::dnssecCaption(reply.state.isSigned, reply.state.nsec3param));
    }
    updateActions();
}

// Purpose is tested before action, because a read sent for unsigning or for the rollover must not
// end up in the DNSSEC window. Rollover replies are dropped when the wizard is closed or by now on
// another zone. Names are compared without regard to case, as DNS does.
void DnssecCommands::handle(const DnssecReply& reply) {
    const DnssecRequest& request = reply.request;
    if (request.purpose == DnssecRequest::Purpose::CheckBeforeUnsign) {
        unsignChecked(reply);
        return;
    }
    if (request.purpose == DnssecRequest::Purpose::Rollover) {
        if (m_frmRollover != nullptr && m_frmRollover->isVisible() &&
            m_frmRollover->zone().compare(request.zone, Qt::CaseInsensitive) == 0) {
            m_frmRollover->showReply(reply);
        }
        return;
    }
    const bool dialogShowsZone = m_frmDnssec != nullptr && m_frmDnssec->isVisible() &&
                                 m_frmDnssec->zone().compare(request.zone, Qt::CaseInsensitive) == 0;
    if (request.action == DnssecRequest::Action::Sign) {
        if (!reply.ok) {
            tellFailure(tr("%1 was not signed: %2"), reply);
            return;
        }
        // The DS records are what the user takes to the parent next.
        if (m_frmDnssec == nullptr) {
            m_frmDnssec = new FrmDnssec([this](const DnssecRequest& next) { m_queue(next); }, &m_window);
        }
        // openOn sends a read of its own, so the reply to the signing is not passed to showReply.
        m_frmDnssec->openOn(request.zone);
        m_frmDnssec->focusDs();
        return;
    }
    if (request.action == DnssecRequest::Action::Unsign && !reply.ok) {
        tellFailure(tr("%1 was not unsigned: %2"), reply);
    }
    if (dialogShowsZone) {
        m_frmDnssec->showReply(reply);
    }
}

void DnssecCommands::unsignChecked(const DnssecReply& reply) {
    if (!reply.stateRead) {
        tellFailure(tr("%1 was not unsigned: %2"), reply);
        return;
    }
    const dnssec::KeyActionCheck check(reply.state, dnssec::ParentDsKnowledge::fromServer(reply.parentDs));
    if (!KeyActionQuestions::ask(&m_window, tr("Unsign zone"), check.check(dnssec::KeyActionCheck::Action::Unsign))) {
        return;
    }
    DnssecRequest request;
    request.action = DnssecRequest::Action::Unsign;
    // The zone comes from the reply and not from the highlight, which may have moved since. asSeen
    // sends along the state the questions were based on.
    request.zone = reply.request.zone;
    request.asSeen = reply.state;
    m_queue(request);
}

// Both places in the text are filled by one arg call, so a percent sign followed by a digit in the
// message is not taken for a placeholder.
void DnssecCommands::tellFailure(const QString& what, const DnssecReply& reply) {
    m_ui.frmMessageBar->showMessage(what.arg(reply.request.zone, reply.message));
}
