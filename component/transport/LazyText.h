#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace component {

// A text that stays in the server's answer (UTF-8 JSON string contents without escapes) until it is first
// read, so that loading a large zone does not build a string per record up front. Used on one thread.
class LazyText {
public:
    LazyText() = default;
    explicit LazyText(QString text) : m_text(std::move(text)) {}
    static LazyText inSource(qsizetype offset, qsizetype length);

    const QString& get(const QByteArray& source) const;
    // The text, without keeping it decoded when it is still only in the source.
    QString peek(const QByteArray& source) const;
    void set(QString text);
    // Starts loading the text's bytes from the source when it will be read soon.
    void prefetch(const QByteArray& source) const;
    // The text's bytes while it is still only in the source; else the UTF-8 of the text (into buffer).
    QByteArrayView utf8(const QByteArray& source, QByteArray* buffer) const;

private:
    mutable QString m_text;
    // 64-bit: an answer may be larger than 2 GiB (up to HttpClient::answerLimit()).
    mutable qsizetype m_offset = 0;
    mutable qsizetype m_length = -1;  // -1: m_text holds the text
};

}  // namespace component
