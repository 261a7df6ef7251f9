/*
 * Runs the add dialog for the zone selected in the tree and passes what the user accepts to the
 * queue callback. openDuplicate() turns the highlighted record into a draft and goes through
 * open(), so both ways share the same checks.
 */
#include "app/recordlist/RecordAddCommands.h"

#include "app/mainwindow/MessageBar.h"
#include "app/recordlist/RecordListPanel.h"
#include "app/zonetree/ZoneTreePanel.h"
#include "dialogs/TFrmAddRec.h"

#include <QCoreApplication>

RecordAddCommands::RecordAddCommands(ZoneTreePanel& zoneTree, RecordListPanel& recordList, MessageBar& messageBar,
                                     Queue queue)
    : m_zoneTree(zoneTree), m_recordList(recordList), m_messageBar(messageBar), m_queue(std::move(queue)) {}

void RecordAddCommands::open(const std::optional<RecordDraft>& draft) {
    // The refusal is tested last because it shows a message: with no node selected or no dialog
    // attached, nothing is said.
    if (m_zoneTree.selectedNode() < 0 || m_dialog == nullptr || refuseAddToSecondary()) {
        return;
    }
    m_dialog->setZoneName(m_zoneTree.selectedName());
    if (draft) {
        m_dialog->showDraft(*draft);
    }
    // Cancelling queues nothing.
    if (m_dialog->exec() != QDialog::Accepted) {
        return;
    }
    m_queue(m_dialog->recordHost(), m_dialog->recordType(), m_dialog->values());
}

void RecordAddCommands::openDuplicate() {
    if (m_zoneTree.selectedNode() < 0) {
        return;
    }
    // Without a draft nothing opens; passing the empty optional on would open the dialog without a
    // copy.
    if (const std::optional<RecordDraft> draft = m_recordList.draftOfHighlighted(m_zoneTree.selectedName())) {
        open(*draft);
    }
}

bool RecordAddCommands::refuseAddToSecondary() {
    const QString secondary = m_zoneTree.shownSecondaryZone();
    if (secondary.isEmpty()) {
        return false;
    }
    // The server would refuse it after all the typing: said before the dialog opens.
    m_messageBar.showMessage(
        QCoreApplication::translate(
            "TFrmMain",
            "Records can not be added to the secondary zone %1: it takes its records from its primary server.")
            .arg(secondary));
    return true;
}
