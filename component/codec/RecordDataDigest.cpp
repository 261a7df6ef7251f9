/*
 * Reads and writes records made of a few numbers followed by a hexadecimal digest. The public
 * functions differ only in the Layout they pass on: the highest value of each number, the position
 * of the number that selects the algorithm, and the function giving that algorithm's digest
 * length. write() checks every part before joining them, while read() only splits, so server
 * content is shown even where write() would refuse it.
 */
#include "component/codec/RecordDataDigest.h"

#include "component/codec/RecordDataProblem.h"
#include "component/codec/RecordDataText.h"
#include "platform/ControlTrim.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// The digest lengths of the registered algorithms: a digest of another length cannot be right.
int dsDigestOctets(uint digestType) {
    switch (digestType) {
        case 1:
            return 20;  // SHA-1
        case 2:
        case 3:
            return 32;  // SHA-256, GOST R 34.11-94
        case 4:
            return 48;  // SHA-384
        // 0 means that the length is not known, and write() then accepts any even number of
        // digits.
        default:
            return 0;
    }
}

int tlsaDigestOctets(uint matchingType) {
    return matchingType == 1 ? 32 : matchingType == 2 ? 64 : 0;  // SHA-256, SHA-512; 0 is the full data
}

int sshfpDigestOctets(uint fingerprintType) {
    return fingerprintType == 1 ? 20 : fingerprintType == 2 ? 32 : 0;  // SHA-1, SHA-256
}

// One limit for each number, in field order. The size of the list also tells write() and read()
// where the digest begins.
const QList<quint64> DsNumbers{RecordDataText::MaxUint16, RecordDataText::MaxUint8, RecordDataText::MaxUint8};
const QList<quint64> TlsaNumbers{RecordDataText::MaxUint8, RecordDataText::MaxUint8, RecordDataText::MaxUint8};
const QList<quint64> SshfpNumbers{RecordDataText::MaxUint8, RecordDataText::MaxUint8};

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

// The 2 is the index of the digest type, the third number; SSHFP has only two numbers and uses 1.
QString RecordDataDigest::writeDs(const QStringList& fields) {
    return write({DsNumbers, 2, &dsDigestOctets}, fields);
}

std::optional<QStringList> RecordDataDigest::readDs(const QString& content) {
    return read({DsNumbers, 2, &dsDigestOctets}, content);
}

QString RecordDataDigest::writeTlsa(const QStringList& fields) {
    return write({TlsaNumbers, 2, &tlsaDigestOctets}, fields);
}

std::optional<QStringList> RecordDataDigest::readTlsa(const QString& content) {
    return read({TlsaNumbers, 2, &tlsaDigestOctets}, content);
}

QString RecordDataDigest::writeSshfp(const QStringList& fields) {
    return write({SshfpNumbers, 1, &sshfpDigestOctets}, fields);
}

std::optional<QStringList> RecordDataDigest::readSshfp(const QString& content) {
    return read({SshfpNumbers, 1, &sshfpDigestOctets}, content);
}

QString RecordDataDigest::write(const Layout& layout, const QStringList& fields) {
    QStringList words;
    for (int i = 0; i < layout.maxima.size(); ++i) {
        words.append(withField(i, [&] { return RecordDataText::numberFromField(fields.at(i), layout.maxima.at(i)); }));
    }
    const int hexField = static_cast<int>(layout.maxima.size());
    const QString hex = withField(hexField, [&] { return hexFromField(fields.at(hexField)); });
    // The numbers are checked by now, so the conversion is reliable. A DS of digest type 2 expects
    // 32 octets and so 64 digits.
    const int expected = layout.digestOctets(words.at(layout.digestKind).toUInt());
    if (expected > 0 && hex.size() != 2 * expected) {
        throw RecordDataProblem{u"the digest has %1 hexadecimal digits, but one of type %2 has %3"_s.arg(hex.size())
                                    .arg(words.at(layout.digestKind))
                                    .arg(2 * expected),
                                hexField};
    }
    words.append(hex);
    return words.join(u' ');
}

std::optional<QStringList> RecordDataDigest::read(const Layout& layout, const QString& content) {
    const QStringList words = RecordDataText::splitWords(content);
    // Needs all the numbers and at least one piece of digest; for a DS that is four words.
    if (words.size() < layout.maxima.size() + 1) {
        return std::nullopt;
    }
    const qsizetype numbers = layout.maxima.size();
    // The server prints the digest in one block; a zone file may split it, which reads as the same digest.
    return words.mid(0, numbers) << words.mid(numbers).join(QString());
}

QString RecordDataDigest::hexFromField(const QString& field) {
    // Digests are often pasted in groups; the blanks between them are no data.
    QString hex = platform::trimControlCharacters(field);
    // Removes every character up to code 32, so tabs and line breaks inside a pasted digest go
    // too. This must precede the checks below, which would refuse or miscount them.
    hex.removeIf([](QChar c) { return c.unicode() <= 32; });
    if (hex.isEmpty()) {
        throw RecordDataProblem{u"hexadecimal digits are required"_s};
    }
    if (!std::all_of(hex.cbegin(), hex.cend(), isHexDigit)) {
        throw RecordDataProblem{u"\"%1\" is not hexadecimal: only 0-9 and a-f are allowed"_s.arg(hex)};
    }
    if (hex.size() % 2 != 0) {
        throw RecordDataProblem{u"\"%1\" has an odd number of hexadecimal digits; every octet takes two"_s.arg(hex)};
    }
    // Lowercase output, so the same digest gives the same text however it was typed.
    return hex.toLower();
}

}  // namespace component
