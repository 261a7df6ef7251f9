/*
 * Writes bytes as generic record text and reads them back, tolerating on input what it does not
 * write itself: extra blanks, uppercase hex and hex split into several words.
 */
#include "component/codec/Rfc3597Data.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

QString Rfc3597Data::format(const QByteArray& data) {
    QString text = u"\\# "_s + QString::number(data.size());
    if (!data.isEmpty()) {
        text += u' ' + QString::fromLatin1(data.toHex());
    }
    return text;
}

// Tests the prefix alone, so parse may still refuse a text that passes here.
bool Rfc3597Data::looksGeneric(const QString& text) {
    return text.startsWith(u"\\#"_s);
}

std::optional<QByteArray> Rfc3597Data::parse(const QString& text) {
    const QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2 || words.first() != u"\\#"_s) {
        return std::nullopt;
    }
    bool ok = false;
    const int length = words.at(1).toInt(&ok);
    if (!ok || length < 0 || words.at(1).startsWith(u'+')) {
        return std::nullopt;
    }
    const QString hex = words.mid(2).join(QString());
    const auto isHexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    // fromHex skips characters that are not hex digits instead of failing, so they must be caught
    // first.
    if (!std::all_of(hex.cbegin(), hex.cend(), isHexDigit)) {
        return std::nullopt;
    }
    if (hex.size() != 2 * length) {
        return std::nullopt;
    }
    return QByteArray::fromHex(hex.toLatin1());
}

}  // namespace component
