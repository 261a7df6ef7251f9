#pragma once

#include "api/DnssecTypes.h"
#include "dnssec/DsRecord.h"
#include "dnssec/RolloverAction.h"
#include "dnssec/RolloverPlan.h"
#include "worker/DnssecReply.h"
#include "worker/DnssecRequest.h"

#include <QDialog>
#include <QHash>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class RolloverCountdown;

// The guided key rollover of one zone: a ZSK by pre-publication, or a KSK or CSK by double DS. Where the rollover
// stands comes from the keys as the server holds them (RolloverPlan), read anew when the wizard opens and after each
// step, so that it can be left and taken up again. Before the next step the wizard checks what is served, by DNS
// queries the worker sends (the zone's DNSKEY set at its name server, the parent's DS through the API when the parent
// is on the same server, else at a resolver the user gives), and counts down the TTLs that must pass. The key changes
// of a step go to the worker one after the other; a failure stops them, shows the component's words and the state
// read again. A state the plan cannot explain is shown with nothing offered.
class FrmRollover : public QDialog {
    Q_OBJECT

public:
    using Send = std::function<quint64(const DnssecRequest&)>;

    enum CheckColumn { CheckTextColumn, CheckResultColumn };

    explicit FrmRollover(Send send, QWidget* parent = nullptr);

    // Shows the wizard for the zone, whose name server answers DNS at serverAddress, and reads its keys.
    void openOn(const QString& zone, const QString& serverAddress);
    // The port the checks ask the name server on; the user may change it in the wizard.
    void setDnsPort(quint16 port);
    const QString& zone() const { return m_zone; }
    // A reply to a request the wizard sent.
    void showReply(const DnssecReply& reply);

private:
    struct CheckResult {
        enum class State { NotRun, Pending, Holds, Fails };
        State state = State::NotRun;
        QString detail;
        quint32 ttl = 0;  // the largest TTL of the records that answered
    };

    void buildControls();
    QWidget* buildSettings();
    QWidget* buildDsSection();
    QWidget* buildButtons();
    quint64 send(DnssecRequest request);
    // thenCheck: the checks run on the state read (never on opening, so that no query leaves before the user has
    // seen where it goes).
    void readState(bool thenCheck);
    void takeReply(const DnssecReply& reply, bool thenCheck);
    void takeActionReply(const DnssecReply& reply);
    void takeCheckReply(int index, const DnssecReply& reply);
    void takeTtlReply(const DnssecReply& reply);

    void chooseKind();
    dnssec::RolloverPlan::Kind kind() const;
    void replan(bool check);
    QString stepKey() const;
    void runChecks();
    void queryFor(int index, DnssecRequest::Action action, const QString& address, quint16 port);
    bool parentOnThisServer() const { return !m_parentDs.parentZone.isEmpty(); }
    bool allChecksHold() const;
    bool stepWaits() const;
    void startWaitWhenDue();
    void next();
    void sendNextAction();
    const api::CryptoKey* keyOnServer(qint32 id) const;

    void showPlan();
    void growToContent();
    void fillChecks();
    void fillDs();
    void showWait();
    void showMessage(const QString& text);
    void updateButtons();
    bool busy() const;
    std::optional<dnssec::DsRecord> highlightedDs() const;
    void copyDsLine();
    void copyRegistrarFields();
    void copyDnskeyLine();
    void copy(const QString& text);

    Send m_send;
    QString m_zone;
    QString m_server;
    bool m_stateKnown = false;
    bool m_kindChosen = false;
    api::ZoneDnssec m_state;
    api::ParentDs m_parentDs;
    std::optional<dnssec::RolloverPlan> m_plan;
    std::vector<CheckResult> m_results;  // one per check of m_plan
    QString m_stepKey;                   // the step the countdown belongs to
    quint64 m_readSerial = 0;            // the requests with the worker; 0: none
    bool m_checkAfterRead = false;
    quint64 m_actionSerial = 0;
    quint64 m_ttlSerial = 0;
    QHash<quint64, int> m_checkSerials;  // query serial -> check index
    std::deque<dnssec::RolloverAction> m_actionsLeft;

    RolloverCountdown* m_countdown = nullptr;
    QRadioButton* m_zsk = nullptr;
    QRadioButton* m_ksk = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_serverLabel = nullptr;
    QSpinBox* m_dnsPort = nullptr;
    QLineEdit* m_resolver = nullptr;
    QSpinBox* m_resolverPort = nullptr;
    QLabel* m_stepLabel = nullptr;
    QLabel* m_situation = nullptr;
    QLabel* m_waitingFor = nullptr;
    QTableWidget* m_checks = nullptr;
    QLabel* m_wait = nullptr;
    QWidget* m_dsSection = nullptr;
    QTableWidget* m_ds = nullptr;
    QPushButton* m_copyDs = nullptr;
    QPushButton* m_copyFields = nullptr;
    QPushButton* m_copyDnskey = nullptr;
    QLabel* m_actions = nullptr;
    QLabel* m_reminder = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_check = nullptr;
    QPushButton* m_next = nullptr;
};
