#pragma once

#include "component/zone/ServerRRset.h"

#include <QString>

#include <optional>
#include <vector>

namespace component {

// A user's changes to one RRset, applied to the RRset as the server holds it just before the write, so that
// what others changed in the meantime stays; and, after the write, the check that the server holds the changes.
// Records are found by content: the exact text first, else the same decoded fields (letter case aside).
class RRsetRebase {
public:
    struct Edit {
        enum class Kind { Add, Change, Remove };
        Kind kind = Kind::Add;
        QString oldContent;        // Change, Remove: the record as the user saw it
        QString newContent;        // Add, Change
        bool disabled = false;     // Add; Change when disabledSet
        size_t record = 0;         // the caller's position of the edited record
        bool disabledSet = false;  // Change: the user took the record out of service or back into it
    };

    RRsetRebase(QString mnemonic, ServerRRset fresh);

    // Applies the edits in order. An edit whose wanted state already holds (a record added or changed to what the
    // server holds) is done already. Returns the first edit that starts from a record the server no longer
    // holds (nothing more is applied then), or nothing.
    std::optional<Edit> apply(const std::vector<Edit>& edits);
    const std::vector<ServerRRset::Record>& records() const { return m_records; }
    const ServerRRset& fresh() const { return m_fresh; }
    bool recordsChanged() const;

    // After the write: whether the RRset as read back holds every edit. For each added or changed record, spelling
    // receives the server's text of it (by the edits' order; empty for removals).
    bool holds(const std::vector<Edit>& edits, const ServerRRset& after, std::vector<QString>* spelling) const;

    // Whether two texts of this type stand for the same data.
    static bool sameData(const QString& mnemonic, const QString& a, const QString& b);

private:
    void setDisabled(qsizetype record, const Edit& edit);
    qsizetype find(const std::vector<ServerRRset::Record>& records, const QString& content) const;

    QString m_mnemonic;
    ServerRRset m_fresh;
    std::vector<ServerRRset::Record> m_records;
};

}  // namespace component
