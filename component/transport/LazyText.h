#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace component {

// A text kept as UTF-8 in a buffer of texts (a zone's), and decoded only when it is read: a zone of a million
// records holds a few of these per record, and most of them are never read. It holds no decoded copy, so it takes
// no more than its place in the buffer.
class LazyText {
public:
    LazyText() = default;
    static LazyText inSource(qsizetype offset, qsizetype length);

    QString get(const QByteArray& source) const;
    // Appends the text to the end of source and refers to it there.
    void set(const QString& text, QByteArray* source);
    // Starts loading the text's bytes when it will be read soon.
    void prefetch(const QByteArray& source) const;
    QByteArrayView utf8(const QByteArray& source) const { return QByteArrayView(source).sliced(m_offset, m_length); }

private:
    // 64-bit: an answer may be larger than 2 GiB (up to HttpClient::answerLimit()).
    qsizetype m_offset = 0;
    qsizetype m_length = 0;
};

}  // namespace component
