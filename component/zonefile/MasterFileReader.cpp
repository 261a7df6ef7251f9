#include "component/zonefile/MasterFileReader.h"

#include "component/codec/RecordDataCodec.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "dnsname/DnsName.h"

#include <QStringList>

#include <ldns/ldns.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace component {

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
struct RrFree {
    void operator()(ldns_rr* rr) const { ldns_rr_free(rr); }
};

// ldns hands out texts in malloc'ed buffers.
QString takeText(char* text) {
    const QString taken = text != nullptr ? QString::fromUtf8(text) : QString();
    std::free(text);
    return taken;
}

QString withoutFinalDot(QString name) {
    name.truncate(DnsName::withoutFinalDot(name).size());
    return name;
}

QByteArray wireData(const ldns_rr* rr) {
    ldns_buffer* buffer = ldns_buffer_new(LDNS_MAX_PACKETLEN);
    QByteArray octets;
    if (buffer != nullptr && ldns_rr_rdata2buffer_wire(buffer, rr) == LDNS_STATUS_OK) {
        octets = QByteArray(reinterpret_cast<const char*>(ldns_buffer_begin(buffer)),
                            static_cast<qsizetype>(ldns_buffer_position(buffer)));
    }
    ldns_buffer_free(buffer);
    return octets;
}

QByteArray canonicalWireData(const ldns_rr* rr) {
    ldns_rr* copy = ldns_rr_clone(rr);
    ldns_rr2canonical(copy);
    QByteArray octets = wireData(copy);
    ldns_rr_free(copy);
    return octets;
}

// "\# LENGTH HEX": the record's data as octets, for a type the server knows by number only.
QString genericData(const ldns_rr* rr) {
    const QByteArray octets = wireData(rr);
    QString data = u"\\# "_s + QString::number(octets.size());
    if (!octets.isEmpty()) {
        data += u' ' + QString::fromLatin1(octets.toHex());
    }
    return data;
}

// The server takes some data only in its own spelling: LOC without leading zeros and with meters to two decimals,
// where ldns writes "04" and "-2m".
QString serverSpelling(const QString& type, const QString& content) {
    try {
        return RecordDataCodec::encode(type, RecordDataCodec::decode(type, content));
    } catch (const std::exception&) {
        return content;  // the server names what it cannot take
    }
}

MasterFileReader::Record recordOf(const ldns_rr* rr, qint32 line) {
    MasterFileReader::Record record;
    record.name = withoutFinalDot(takeText(ldns_rdf2str(ldns_rr_owner(rr))));
    record.ttl = static_cast<qint32>(ldns_rr_ttl(rr));
    record.line = line;
    record.canonicalData = canonicalWireData(rr);
    const QString mnemonic = takeText(ldns_rr_type2str(ldns_rr_get_type(rr)));
    record.type = RecordDataCodec::serverTypeName(mnemonic);
    if (record.type.startsWith(u"TYPE"_s)) {
        record.content = genericData(rr);
        return record;
    }
    QStringList fields;
    for (size_t i = 0; i < ldns_rr_rd_count(rr); ++i) {
        fields << takeText(ldns_rdf2str(ldns_rr_rdf(rr, i)));
    }
    record.content = fields.join(u' ');
    if (record.type == u"LOC"_s) {
        record.content = serverSpelling(record.type, record.content);
    }
    return record;
}

// The line of an entry's first text, from where the last one ended: ldns reads blank and comment lines together
// with the entry after them.
int firstLineOfEntry(const QByteArray& text, qsizetype offset, int line) {
    bool inComment = false;
    for (qsizetype i = offset; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\n') {
            ++line;
            inComment = false;
        } else if (c == ';') {
            inComment = true;
        } else if (!inComment && c != ' ' && c != '\t' && c != '\r') {
            break;
        }
    }
    return line;
}

// ldns takes the end of the file as the end of an open parenthesis; a master file may not end inside one. Returns
// the line of the parenthesis left open, 0 when every one is closed.
int lineOfUnclosedParenthesis(const QByteArray& text) {
    int line = 1;
    int openedOn = 0;
    bool quoted = false;
    bool comment = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\n') {
            ++line;
            comment = false;
        } else if (comment) {
            continue;
        } else if (c == '\\') {
            ++i;  // an escaped character, never a delimiter (an escaped new line is not one either)
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == ';') {
            comment = true;
        } else if (!quoted && c == '(' && openedOn == 0) {
            openedOn = line;
        } else if (!quoted && c == ')') {
            openedOn = 0;
        }
    }
    return openedOn;
}

// A directive other than $ORIGIN, $TTL and $INCLUDE ($GENERATE, say), which ldns would take for an owner name and
// then report as bad data. Returns its line, 0 when there is none, and puts the directive in directive.
int lineOfUnknownDirective(const QByteArray& text, QString* directive) {
    int line = 1;
    for (qsizetype start = 0; start < text.size(); ++line) {
        qsizetype next = text.indexOf('\n', start);
        if (next < 0) {
            next = text.size();
        }
        if (text.at(start) == '$') {
            qsizetype end = start;
            while (end < next && text.at(end) != ' ' && text.at(end) != '\t' && text.at(end) != '\r') {
                ++end;
            }
            const QByteArray word = text.mid(start, end - start);
            const QByteArray upper = word.toUpper();
            if (upper != "$ORIGIN" && upper != "$TTL" && upper != "$INCLUDE") {
                *directive = QString::fromUtf8(word);
                return line;
            }
        }
        start = next + 1;
    }
    return 0;
}

QString problemText(ldns_status status) {
    if (status == LDNS_STATUS_SYNTAX_INCLUDE || status == LDNS_STATUS_SYNTAX_INCLUDE_ERR_NOTIMPL) {
        return u"$INCLUDE is not supported: put the records of the included file in this file"_s;
    }
    return QString::fromUtf8(ldns_get_errorstr_by_id(status));
}

}  // namespace

MasterFileReader::Result MasterFileReader::read(const QByteArray& text, const QString& origin, qint32 defaultTtl) {
    Result result;
    const QString absoluteOrigin = PowerDnsNaming::absoluteName(origin);
    ldns_rdf* originRdf = ldns_dname_new_frm_str(absoluteOrigin.toUtf8().constData());
    if (originRdf == nullptr) {
        result.error = u"The zone name '%1' is not a valid domain name"_s.arg(origin);
        return result;
    }
    if (const int unclosed = lineOfUnclosedParenthesis(text); unclosed > 0) {
        ldns_rdf_deep_free(originRdf);
        result.error = u"A parenthesis opened here is never closed"_s;
        result.errorLine = unclosed;
        return result;
    }
    QString directive;
    if (const int unknown = lineOfUnknownDirective(text, &directive); unknown > 0) {
        ldns_rdf_deep_free(originRdf);
        result.error = u"The directive %1 is not supported: write out the records it stands for"_s.arg(directive);
        result.errorLine = unknown;
        return result;
    }
    ldns_rdf* previous = ldns_rdf_clone(originRdf);
    // fmemopen does not take an empty buffer.
    QByteArray buffer = text.isEmpty() ? QByteArray("\n") : text;
    const std::unique_ptr<FILE, FileCloser> file(fmemopen(buffer.data(), static_cast<size_t>(buffer.size()), "r"));
    uint32_t ttl = static_cast<uint32_t>(defaultTtl);
    int line = 1;
    while (file != nullptr && std::feof(file.get()) == 0) {
        ldns_rr* parsed = nullptr;
        const int entryLine = firstLineOfEntry(buffer, static_cast<qsizetype>(std::ftell(file.get())), line);
        const ldns_status status = ldns_rr_new_frm_fp_l(&parsed, file.get(), &ttl, &originRdf, &previous, &line);
        const std::unique_ptr<ldns_rr, RrFree> rr(parsed);
        if (status == LDNS_STATUS_OK) {
            result.records.push_back(recordOf(rr.get(), entryLine));
        } else if (status != LDNS_STATUS_SYNTAX_EMPTY && status != LDNS_STATUS_SYNTAX_TTL &&
                   status != LDNS_STATUS_SYNTAX_ORIGIN) {
            result.error = problemText(status);
            result.errorLine = entryLine;
            result.records.clear();
            break;
        }
    }
    ldns_rdf_deep_free(previous);
    ldns_rdf_deep_free(originRdf);
    return result;
}

}  // namespace component
