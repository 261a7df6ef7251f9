#include "LoadedZoneCache.h"

namespace component {

QByteArray LoadedZoneCache::take(const QString& zone, const QByteArray& summary) const {
    if (m_answer.isNull() || zone != m_zone || summary != m_summary) {
        return {};
    }
    return m_answer;
}

void LoadedZoneCache::keep(const QString& zone, const QByteArray& summary, const QByteArray& answer) {
    m_zone = zone;
    m_summary = summary;
    m_answer = answer;
}

void LoadedZoneCache::forget() {
    m_zone.clear();
    m_summary.clear();
    m_answer = QByteArray();
}

}  // namespace component
