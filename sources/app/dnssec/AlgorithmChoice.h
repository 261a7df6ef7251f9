#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QWidget;

// The algorithm of a new key and, for RSA, its size: the algorithms DnssecAlgorithm offers, ECDSAP256SHA256 first.
// The size box is enabled only for an algorithm that takes a size.
class AlgorithmChoice : public QObject {
    Q_OBJECT

public:
    // Makes the boxes and their labels (with mnemonics) in parent, under the names given.
    AlgorithmChoice(QWidget& parent, const QString& algorithmName, const QString& sizeName);

    QLabel* algorithmLabel() const { return m_algorithmLabel; }
    QComboBox* algorithmBox() const { return m_algorithm; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    QComboBox* sizeBox() const { return m_size; }

    // The mnemonic, as the server names it.
    QString algorithm() const;
    // The size in bits, 0 for an algorithm whose size is its own.
    qint32 bits() const;

private:
    void offerSizes();

    QLabel* m_algorithmLabel;
    QComboBox* m_algorithm;
    QLabel* m_sizeLabel;
    QComboBox* m_size;
};
