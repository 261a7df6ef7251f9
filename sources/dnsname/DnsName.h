#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstddef>

class DnsName;
size_t qHash(const DnsName& name, size_t seed = 0);

// A domain name as the user and the server write it, and the one home of the rules about names:
// - The text is kept as written, escapes included ("\." is a dot inside a label, "\\" a backslash, "\065" the
//   octet 65); only the final dot is not kept. "." is the root, "" is no name at all.
// - Two names are equal when their labels hold the same octets, ASCII letters compared without case
//   ("\065" equals "a"); qHash agrees with that.
// - A name is part of a zone when it is the zone or lies below it, label by label (never by text: "xexample.com"
//   is not below "example.com", nor is "a\.example.com").
// - Names order canonically (RFC 4034 6.1): labels compared from the right, each as lowercase octets.
// Characters beyond ASCII count as their UTF-8 octets, as they go on the wire.
//
// The static functions work on texts as they stand (QString or UTF-8), without allocating: for callers that go
// through a whole zone.
class DnsName {
public:
    DnsName() = default;  // no name
    explicit DnsName(QStringView text);

    bool isEmpty() const { return m_text.isEmpty() && !m_root; }
    bool isRoot() const { return m_root; }
    qsizetype labelCount() const;

    // The text as written, without its final dot: the client shows names this way. The root stays ".".
    QString withoutDot() const;
    // The absolute text, as the server takes it: with its final dot. "" for no name.
    QString withDot() const;
    // The labels in front of zone's, as written ("www.dev" of "www.dev.example.com" in "example.com"); empty for the
    // zone itself and for a name outside the zone.
    QString relativeTo(const DnsName& zone) const;

    bool isPartOf(const DnsName& zone) const;

    // The name as it goes on the wire in canonical form (RFC 4034 6.2): each label's octets, letters in lower case,
    // after a length octet, and the root's zero octet at the end. Empty for no name, an empty label,
    // a label over 63 octets or a name over 255.
    QByteArray canonicalWire() const;

    friend bool operator==(const DnsName& a, const DnsName& b);
    friend std::weak_ordering operator<=>(const DnsName& a, const DnsName& b);
    friend size_t qHash(const DnsName& name, size_t seed);

    // Whether the text ends in a dot that is no escaped one: an absolute name, the root included.
    static bool endsWithUnescapedDot(QStringView text);
    static bool endsWithUnescapedDot(QByteArrayView utf8);
    // The text without its final unescaped dot; the root "." stays as it is.
    static QStringView withoutFinalDot(QStringView text);
    static QByteArrayView withoutFinalDot(QByteArrayView utf8);
    // Where the label that starts at from ends: the next unescaped dot, or the end of the text.
    static qsizetype labelEnd(QStringView text, qsizetype from);
    // Whether an unescaped dot starts the text or follows another; a final dot ends the last label and is none.
    static bool hasEmptyLabel(QStringView text);
    // isPartOf() on texts, each with or without its final dot.
    static bool isPartOf(QStringView name, QStringView zone);
    static bool isPartOf(QByteArrayView utf8Name, QByteArrayView utf8Zone);

private:
    QString m_text;  // as written, without the final dot; empty for the root
    bool m_root = false;
};
