#include "LazyText.h"

#include "Prefetch.h"

namespace component {

LazyText LazyText::inSource(qsizetype offset, qsizetype length) {
    LazyText text;
    text.m_offset = offset;
    text.m_length = length;
    return text;
}

const QString& LazyText::get(const QByteArray& source) const {
    if (m_length >= 0) {
        m_text = QString::fromUtf8(QByteArrayView(source).sliced(m_offset, m_length));
        m_length = -1;
    }
    return m_text;
}

QString LazyText::peek(const QByteArray& source) const {
    if (m_length >= 0) {
        return QString::fromUtf8(QByteArrayView(source).sliced(m_offset, m_length));
    }
    return m_text;
}

void LazyText::set(QString text) {
    m_text = std::move(text);
    m_length = -1;
}

void LazyText::prefetch(const QByteArray& source) const {
    if (m_length >= 0) {
        component::prefetch(source.constData() + m_offset);
    }
}

QByteArrayView LazyText::utf8(const QByteArray& source, QByteArray* buffer) const {
    if (m_length >= 0) {
        return QByteArrayView(source).sliced(m_offset, m_length);
    }
    *buffer = m_text.toUtf8();
    return *buffer;
}

}  // namespace component
