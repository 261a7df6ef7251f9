/*
 * Keeps one zone at a time, either as the server's answer or as a cloned snapshot, and gives out a
 * snapshot of it only while both name and summary match.
 */
#include "LoadedZoneCache.h"

#include "ZoneLoader.h"

namespace component {

std::shared_ptr<ZoneSnapshot> LoadedZoneCache::take(const QString& zone, const QByteArray& summary) const {
    if (!holds(zone, summary)) {
        return nullptr;
    }
    if (m_saved) {
        return m_saved->clone();
    }
    return ZoneLoader::load(m_answer);
}

bool LoadedZoneCache::holds(const QString& zone, const QByteArray& summary) const {
    return (m_saved || !m_answer.isNull()) && zone == m_zone && summary == m_summary;
}

void LoadedZoneCache::keepAnswer(const QString& zone, const QByteArray& summary, const QByteArray& answer) {
    // Has to come first: take() prefers m_saved, so a snapshot left from an earlier keepSaved()
    // would hide the new answer.
    forget();
    m_zone = zone;
    m_summary = summary;
    m_answer = answer;
}

void LoadedZoneCache::keepSaved(const QString& zone, const QByteArray& summary, const ZoneSnapshot& saved) {
    forget();
    m_zone = zone;
    m_summary = summary;
    m_saved = saved.clone();
}

void LoadedZoneCache::forget() {
    m_zone.clear();
    m_summary.clear();
    m_answer = QByteArray();
    m_saved.reset();
}

}  // namespace component
