#pragma once

#include "FakeContent.h"
#include "api/ChangeTypes.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The journal's side of the fake, by the component's rules: what a write changed (the RRsets, content: the data
// texts joined by blanks, and the zone's comment and default TTL as settings), RRsets read as the fake holds them,
// and RRsets written to given states, refused with nothing written where one is not as expected. The SOA counts as
// changed only where more than its serial changed, is compared without its serial, and a write raises its serial.
class FakeChangeRules {
public:
    // The change from one state of a zone to the next: a zone made when before is null, deleted when after is.
    // Nothing when nothing differs.
    static std::optional<api::AppliedChange> changeOf(const FakeZoneContent* before, const FakeZoneContent* after);
    static std::vector<api::RRsetState> read(const FakeZoneContent& zone,
                                             const std::vector<std::pair<QString, QString>>& nameAndType);
    // Keep: zone is the stored zone, its comment and default TTL written as settings. Create: zones gains the zone made
    // (in group). Delete: zones loses it.
    static api::RRsetWriteResult keep(FakeZoneContent& zone, const std::vector<api::RRsetWrite>& writes,
                                      const std::vector<api::SettingWrite>& settings);
    static api::RRsetWriteResult create(std::vector<FakeZoneContent>& zones, const QString& zoneName, qint32 group,
                                        const std::vector<api::RRsetWrite>& writes,
                                        const std::vector<api::SettingWrite>& settings);
    static api::RRsetWriteResult remove(std::vector<FakeZoneContent>& zones, const QString& zoneName,
                                        const std::vector<api::RRsetWrite>& writes);

private:
    // The component's own settings of the zone, by the kinds it stores them as.
    static inline const QString CommentKind = QString::fromUtf16(api::CommentSettingKind);
    static inline const QString DefaultTtlKind = QString::fromUtf16(api::DefaultTtlSettingKind);

    static QString settingOf(const FakeZoneContent& zone, const QString& kind);
    static void setSetting(FakeZoneContent& zone, const QString& kind, const QString& value);
    static api::RRsetState stateOf(const FakeZoneContent& zone, const QString& name, const QString& type);
    static std::vector<api::RRsetChange> rrsetsOf(const FakeZoneContent& zone);
    static bool sameApartFromSerial(const QString& type, const api::RRsetState& a, const api::RRsetState& b);
    static void replace(FakeZoneContent& zone, const QString& name, const QString& type, const api::RRsetState& wanted);
    static void raiseSerial(FakeZoneContent& zone);
    static std::vector<api::RRsetConflict> conflictsOf(const FakeZoneContent& zone,
                                                       const std::vector<api::RRsetWrite>& writes);
};
