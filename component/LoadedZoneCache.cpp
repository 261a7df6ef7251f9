#include "LoadedZoneCache.h"

namespace component {

std::shared_ptr<ZoneSnapshot> LoadedZoneCache::take(const QString& zone, const QByteArray& summary) const {
    if (!m_pristine || zone != m_zone || summary != m_summary) {
        return nullptr;
    }
    return m_pristine->clone();
}

void LoadedZoneCache::keep(const QString& zone, const QByteArray& summary, const ZoneSnapshot& snapshot) {
    m_zone = zone;
    m_summary = summary;
    m_pristine = snapshot.clone();
}

void LoadedZoneCache::forget() {
    m_pristine.reset();
    m_zone.clear();
    m_summary.clear();
}

}  // namespace component
