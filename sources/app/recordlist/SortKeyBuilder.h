#pragma once

#include <QStringView>

#include <string>
#include <vector>

// Appends to a byte string a key whose plain byte order (memcmp, the shorter first on a common prefix) is the order
// the record list sorts in: letters without case, digit runs by their numeric value ("h2" before "h10"), and names
// label by label from the rightmost. Leading zeros only break ties ("h2" before "h02"); case never does.
class SortKeyBuilder {
public:
    void appendText(QStringView text, std::string& key);
    // A parent name sorts right before its children, and all names under one parent sort together.
    void appendDnsName(QStringView name, std::string& key);

private:
    void appendPrimary(QStringView text, std::string& key);
    qsizetype appendNumber(QStringView text, qsizetype start, std::string& key);
    qsizetype appendCharacter(QStringView text, qsizetype start, std::string& key);
    void appendTieBreak(std::string& key);
    void findLabels(QStringView name);

    std::string m_tieBreak;              // leading zero counts of the digit runs, in key order
    std::vector<qsizetype> m_labelEnds;  // end of each label of the name being keyed, left to right
};
