/*
 * Ties a text to a byte range of a shared buffer and decodes it anew on each read, so every call
 * must pass the buffer the range was made for.
 */
#include "component/transport/LazyText.h"

#include "component/transport/Prefetch.h"

namespace component {

LazyText LazyText::inSource(qsizetype offset, qsizetype length) {
    LazyText text;
    text.m_offset = offset;
    text.m_length = length;
    return text;
}

QString LazyText::get(const QByteArray& source) const {
    return QString::fromUtf8(utf8(source));
}

void LazyText::set(const QString& text, QByteArray* source) {
    const QByteArray bytes = text.toUtf8();
    // The size before the append is where the new bytes will start; bytes of an earlier text stay
    // in the buffer.
    m_offset = source->size();
    m_length = bytes.size();
    source->append(bytes);
}

void LazyText::prefetch(const QByteArray& source) const {
    if (m_length > 0) {
        component::prefetch(source.constData() + m_offset);
    }
}

}  // namespace component
