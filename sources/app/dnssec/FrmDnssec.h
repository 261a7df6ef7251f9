#pragma once

#include "api/DnssecTypes.h"
#include "app/dnssec/FrmAddKey.h"
#include "dnssec/DsRecord.h"
#include "dnssec/KeyActionCheck.h"
#include "dnssec/ParentDsKnowledge.h"
#include "worker/DnssecReply.h"
#include "worker/DnssecRequest.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

// The DNSSEC window of one zone: its keys, the DS records to hand to the parent zone (as a DS line, as the fields of
// a registrar's form, or as the DNSKEY line), and the changes to its keys. Every change is first judged by
// KeyActionCheck against the keys and the parent's DS as last read, and goes to the worker only when the user agrees;
// the window then shows the state the worker read again. A signed zone switches between NSEC and NSEC3 (no extra
// iterations, no salt) and is rectified from here too. A secondary or presigned zone is shown read-only.
class FrmDnssec : public QDialog {
    Q_OBJECT

public:
    using Send = std::function<void(const DnssecRequest&)>;

    enum KeyColumn { IdColumn, RoleColumn, AlgorithmColumn, SizeColumn, ActiveColumn, PublishedColumn };
    enum DsColumn { KeyTagColumn, DsAlgorithmColumn, DigestTypeColumn, DigestColumn };

    explicit FrmDnssec(Send send, QWidget* parent = nullptr);

    // Shows the dialog for the zone and reads its state.
    void openOn(const QString& zone);
    // The DS table takes the focus: what the user hands to the parent next.
    void focusDs();
    const QString& zone() const { return m_zone; }
    // A reply to a request about the dialog's zone.
    void showReply(const DnssecReply& reply);

private:
    void buildControls();
    QWidget* buildKeyButtons();
    QWidget* buildDsButtons();
    void send(DnssecRequest request);

    void fillKeys();
    void fillDs();
    void showSituation();
    void updateButtons();
    bool readOnly() const;

    const api::CryptoKey* highlightedKey() const;
    void changeKey(dnssec::KeyActionCheck::Action action);
    void addKey(FrmAddKey::Mode mode);
    void switchNsec();
    void rectify();

    std::optional<dnssec::DsRecord> highlightedDs() const;
    const api::CryptoKey* keyOfHighlightedDs() const;
    void copyDsLine();
    void copyRegistrarFields();
    void copyDnskeyLine();
    void copy(const QString& text);

    Send m_send;
    QString m_zone;
    bool m_stateKnown = false;
    bool m_waiting = false;  // a request is with the worker
    api::ZoneDnssec m_state;
    dnssec::ParentDsKnowledge m_parent;

    QLabel* m_situation = nullptr;
    QLabel* m_readOnly = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_status = nullptr;
    QTableWidget* m_keys = nullptr;
    QTableWidget* m_ds = nullptr;
    QPushButton* m_activate = nullptr;
    QPushButton* m_deactivate = nullptr;
    QPushButton* m_publish = nullptr;
    QPushButton* m_unpublish = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_copyDs = nullptr;
    QPushButton* m_copyFields = nullptr;
    QPushButton* m_copyDnskey = nullptr;
    QPushButton* m_switchNsec = nullptr;
    QPushButton* m_rectify = nullptr;
    FrmAddKey* m_addKey = nullptr;
};
