#pragma once

#include "worker/DnssecReply.h"
#include "worker/DnssecRequest.h"

#include <QObject>
#include <QPointer>

#include <functional>

class FrmDnssec;
class FrmRollover;
class FrmSignZone;
class MainWindowLayout;
class QWidget;
class ZoneTreePanel;

// The main window's DNSSEC commands: the DNSSEC window, Sign, Unsign and Key rollover for the highlighted zone,
// enabled as the zone allows, and the worker's replies, which the zone tree's mark, the zone strip and the DNSSEC
// window follow at once. Questions to the user wait until the worker has been let go.
class DnssecCommands : public QObject {
    Q_OBJECT

public:
    using Queue = std::function<quint64(const DnssecRequest&)>;
    using Run = std::function<void(const std::function<void()>&)>;

    DnssecCommands(QWidget& window, MainWindowLayout& ui, ZoneTreePanel& tree, Queue queue, Run run);
    ~DnssecCommands() override;

    // The DNS port of the server the window works with (its profile's): the rollover's checks ask there, unless the
    // user changes it in the wizard.
    void useDnsPort(quint16 port);

    // IMainView::dnssecReplied: returns at once.
    void replied(const DnssecReply& reply);

private:
    void updateActions();
    QString highlightedZone() const;
    void openDnssec();
    void sign();
    void unsign();
    void openRollover();
    // The address part of the connection bar's Server box: the name server the rollover's checks ask.
    QString serverAddress() const;
    void followState(const DnssecReply& reply);
    void handle(const DnssecReply& reply);
    void unsignChecked(const DnssecReply& reply);
    void tellFailure(const QString& what, const DnssecReply& reply);

    QWidget& m_window;
    MainWindowLayout& m_ui;
    ZoneTreePanel& m_tree;
    Queue m_queue;
    Run m_run;
    QPointer<FrmDnssec> m_frmDnssec;
    QPointer<FrmSignZone> m_frmSign;
    QPointer<FrmRollover> m_frmRollover;
    quint16 m_dnsPort = 53;
};
