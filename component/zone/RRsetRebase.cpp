#include "component/zone/RRsetRebase.h"

#include "api/ApiError.h"
#include "component/codec/RecordDataAddress.h"
#include "component/codec/RecordDataCodec.h"

#include <QStringList>

#include <algorithm>

namespace component {

namespace {

QStringList decodedOrNothing(const QString& mnemonic, const QString& content) {
    try {
        return RecordDataCodec::decode(mnemonic, content);
    } catch (const api::ApiError&) {
        return {};
    }
}

bool sameFields(const QStringList& a, const QStringList& b) {
    if (a.isEmpty() || a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

RRsetRebase::RRsetRebase(QString mnemonic, ServerRRset fresh)
    : m_mnemonic(std::move(mnemonic)), m_fresh(std::move(fresh)), m_records(m_fresh.records) {}

bool RRsetRebase::sameData(const QString& mnemonic, const QString& a, const QString& b) {
    if (a == b) {
        return true;
    }
    if (mnemonic == u"AAAA") {
        // The server writes an address in its own form (zeros compressed, a mapped IPv4 tail dotted).
        const auto left = RecordDataAddress::parseIpv6(a.trimmed());
        const auto right = RecordDataAddress::parseIpv6(b.trimmed());
        return left && right && *left == *right;
    }
    return sameFields(decodedOrNothing(mnemonic, a), decodedOrNothing(mnemonic, b));
}

qsizetype RRsetRebase::find(const std::vector<ServerRRset::Record>& records, const QString& content) const {
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].content == content) {
            return static_cast<qsizetype>(i);
        }
    }
    for (size_t i = 0; i < records.size(); ++i) {
        if (sameData(m_mnemonic, records[i].content, content)) {
            return static_cast<qsizetype>(i);
        }
    }
    return -1;
}

std::optional<RRsetRebase::Edit> RRsetRebase::apply(const std::vector<Edit>& edits) {
    for (const Edit& edit : edits) {
        const qsizetype wanted = edit.kind == Edit::Kind::Remove ? -1 : find(m_records, edit.newContent);
        if (edit.kind == Edit::Kind::Add) {
            if (wanted < 0) {
                m_records.push_back({edit.newContent, edit.disabled});
            }
            continue;
        }
        const qsizetype old = find(m_records, edit.oldContent);
        if (old < 0) {
            if (wanted < 0) {
                return edit;
            }
            setDisabled(wanted, edit);  // changed to just this already
            continue;
        }
        if (edit.kind == Edit::Kind::Remove) {
            m_records.erase(m_records.begin() + old);
        } else if (wanted >= 0 && wanted != old) {
            // The new data is there already as another record: the two become one.
            setDisabled(wanted, edit);
            m_records.erase(m_records.begin() + old);
        } else {
            // Also where the new text stands for the same data (another spelling, letter case): still this record.
            m_records[static_cast<size_t>(old)].content = edit.newContent;
            setDisabled(old, edit);
        }
    }
    return std::nullopt;
}

void RRsetRebase::setDisabled(qsizetype record, const Edit& edit) {
    if (edit.disabledSet) {
        m_records[static_cast<size_t>(record)].disabled = edit.disabled;
    }
}

bool RRsetRebase::recordsChanged() const {
    auto key = [](const ServerRRset::Record& record) { return std::make_pair(record.content, record.disabled); };
    std::vector<std::pair<QString, bool>> before;
    std::vector<std::pair<QString, bool>> after;
    std::transform(m_fresh.records.begin(), m_fresh.records.end(), std::back_inserter(before), key);
    std::transform(m_records.begin(), m_records.end(), std::back_inserter(after), key);
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    return before != after;
}

bool RRsetRebase::holds(const std::vector<Edit>& edits, const ServerRRset& after,
                        std::vector<QString>* spelling) const {
    spelling->assign(edits.size(), QString());
    // Texts the server stores in its own spelling are still found when the RRset has as many records as were
    // written and just one written text and one server text are left unmatched: they are the same record.
    std::vector<bool> serverMatched(after.records.size(), false);
    std::vector<qsizetype> unmatchedEdits;
    for (size_t i = 0; i < edits.size(); ++i) {
        const Edit& edit = edits[i];
        if (edit.kind == Edit::Kind::Remove) {
            if (find(after.records, edit.oldContent) >= 0) {
                return false;
            }
            continue;
        }
        const qsizetype found = find(after.records, edit.newContent);
        if (found >= 0 && edit.disabledSet && after.records[static_cast<size_t>(found)].disabled != edit.disabled) {
            return false;
        }
        if (found >= 0) {
            serverMatched[static_cast<size_t>(found)] = true;
            (*spelling)[i] = after.records[static_cast<size_t>(found)].content;
        } else {
            unmatchedEdits.push_back(static_cast<qsizetype>(i));
        }
    }
    if (unmatchedEdits.empty()) {
        return true;
    }
    const auto unmatchedServer = std::count(serverMatched.begin(), serverMatched.end(), false);
    if (unmatchedEdits.size() != 1 || unmatchedServer != 1 || after.records.size() != m_records.size()) {
        return false;
    }
    // The one server record left is the respelled one only if it is new, and every other record was written as it
    // stands: a record the server held before means the write did not happen.
    const auto left = std::find(serverMatched.begin(), serverMatched.end(), false) - serverMatched.begin();
    if (find(m_fresh.records, after.records[static_cast<size_t>(left)].content) >= 0) {
        return false;
    }
    // An address has one value however spelled, and comparing it told already: the record left is another one (added
    // by another writer while this write failed), not this one spelled otherwise.
    if (m_mnemonic == u"A" || m_mnemonic == u"AAAA") {
        return false;
    }
    for (const ServerRRset::Record& written : m_records) {
        if (written.content != edits[static_cast<size_t>(unmatchedEdits.front())].newContent &&
            find(after.records, written.content) < 0) {
            return false;
        }
    }
    const Edit& respelled = edits[static_cast<size_t>(unmatchedEdits.front())];
    if (respelled.disabledSet && after.records[static_cast<size_t>(left)].disabled != respelled.disabled) {
        return false;
    }
    (*spelling)[static_cast<size_t>(unmatchedEdits.front())] = after.records[static_cast<size_t>(left)].content;
    return true;
}

}  // namespace component
