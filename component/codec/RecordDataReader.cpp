/*
 * Walks a byte array with one position and one failure flag, both shared by the reads. Each read
 * asks take for room before it touches the data and moves the position only afterwards; the larger
 * reads are built from u8 and bytes. Once the flag is down, later reads give nothing.
 */
#include "component/codec/RecordDataReader.h"

#include "component/codec/RecordDataText.h"

namespace component {

bool RecordDataReader::take(qsizetype count) {
    // Comparing with the bytes left, rather than adding count to the position, cannot overflow on
    // a huge count.
    if (!m_ok || count < 0 || m_data.size() - m_pos < count) {
        m_ok = false;
        return false;
    }
    return true;
}

std::optional<quint8> RecordDataReader::u8() {
    if (!take(1)) {
        return std::nullopt;
    }
    return static_cast<quint8>(m_data.at(m_pos++));
}

std::optional<quint16> RecordDataReader::u16() {
    if (!take(2)) {
        return std::nullopt;
    }
    const auto high = static_cast<quint8>(m_data.at(m_pos));
    const auto low = static_cast<quint8>(m_data.at(m_pos + 1));
    m_pos += 2;
    // The high byte comes first: 0x01 0x02 gives 258.
    return static_cast<quint16>(high << 8 | low);
}

std::optional<QByteArray> RecordDataReader::bytes(qsizetype count) {
    if (!take(count)) {
        return std::nullopt;
    }
    QByteArray result = m_data.mid(m_pos, count);
    m_pos += count;
    return result;
}

// An empty result can mean either the end of the data or an earlier failure; ok() tells them
// apart.
QByteArray RecordDataReader::rest() {
    if (!m_ok) {
        return {};
    }
    QByteArray result = m_data.mid(m_pos);
    m_pos = m_data.size();
    return result;
}

std::optional<QByteArray> RecordDataReader::characterString() {
    const std::optional<quint8> length = u8();
    if (!length) {
        return std::nullopt;
    }
    return bytes(*length);
}

std::optional<QString> RecordDataReader::domainName() {
    QByteArray wire;
    for (;;) {
        const std::optional<quint8> length = u8();
        // A label holds at most 63 bytes, and a compression pointer starts at 192, so this test
        // refuses both.
        if (!length || *length > 63) {
            m_ok = false;
            return std::nullopt;
        }
        wire.append(static_cast<char>(*length));
        if (*length == 0) {
            break;
        }
        const std::optional<QByteArray> label = bytes(*length);
        if (!label) {
            return std::nullopt;
        }
        wire.append(*label);
        if (wire.size() > 255) {
            m_ok = false;
            return std::nullopt;
        }
    }
    return RecordDataText::nameFromWire(wire);
}

}  // namespace component
