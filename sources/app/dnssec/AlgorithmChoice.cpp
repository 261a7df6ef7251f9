/*
 * Fills a pair of combo boxes and keeps the second in step with the first: when the algorithm
 * changes, offerSizes rebuilds the size list from DnssecAlgorithm. Each item carries its number as
 * data, and the getters read that rather than the visible text. The boxes belong to the parent
 * widget, and the accessors let the caller lay them out.
 */
#include "app/dnssec/AlgorithmChoice.h"

#include "dnssec/DnssecAlgorithm.h"

#include <QComboBox>
#include <QLabel>

using dnssec::DnssecAlgorithm;

AlgorithmChoice::AlgorithmChoice(QWidget& parent, const QString& algorithmName, const QString& sizeName)
    : QObject(&parent),
      m_algorithmLabel(new QLabel(tr("&Algorithm:"), &parent)),
      m_algorithm(new QComboBox(&parent)),
      m_sizeLabel(new QLabel(tr("Si&ze:"), &parent)),
      m_size(new QComboBox(&parent)) {
    m_algorithm->setObjectName(algorithmName);
    m_size->setObjectName(sizeName);
    m_algorithmLabel->setBuddy(m_algorithm);
    m_sizeLabel->setBuddy(m_size);
    for (const qint32 number : DnssecAlgorithm::offeredForNewKeys()) {
        m_algorithm->addItem(DnssecAlgorithm::mnemonic(number), number);
    }
    m_algorithm->setCurrentIndex(m_algorithm->findData(DnssecAlgorithm::defaultForNewKeys()));
    // Connected after the list is filled and preset, so filling does not trigger it; the explicit
    // call then offers the first sizes.
    connect(m_algorithm, &QComboBox::currentIndexChanged, this, [this] { offerSizes(); });
    offerSizes();
}

QString AlgorithmChoice::algorithm() const {
    return DnssecAlgorithm::mnemonic(m_algorithm->currentData().toInt());
}

qint32 AlgorithmChoice::bits() const {
    return m_size->isEnabled() ? m_size->currentData().toInt() : 0;
}

void AlgorithmChoice::offerSizes() {
    const qint32 number = m_algorithm->currentData().toInt();
    m_size->clear();
    for (const qint32 size : DnssecAlgorithm::offeredSizes(number)) {
        m_size->addItem(tr("%1 bits").arg(size), size);
    }
    // A default that is not in the list gives index -1, which leaves the box with nothing
    // selected.
    m_size->setCurrentIndex(m_size->findData(DnssecAlgorithm::defaultSize(number)));
    m_size->setEnabled(DnssecAlgorithm::takesSize(number));
}
