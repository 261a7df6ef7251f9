/*
 * Fails or answers each connection call at once, except GetZoneList, which blocks until the
 * calling thread is asked to stop or to cancel and then throws. InitConnection accepts everything,
 * so a connect gets as far as the list query. The flag hanging tells a test that the query was
 * entered, sawStop that it left because of such a request; a test resets both before it uses the
 * component a second time.
 */
#include "HangingComponent.h"

#include "api/ApiError.h"
#include "platform/ThreadStop.h"

#include <chrono>
#include <thread>

namespace {

// Being noreturn, it lets functions with a return value end in this call without a return
// statement.
[[noreturn]] void notServed() {
    throw api::ApiError(QStringLiteral("Not served by this test component"));
}

}  // namespace

void HangingComponent::InitConnection(const QString&, qint32, const QString&) {}

std::shared_ptr<api::_Zone> HangingComponent::NewZone(const QString&, const QString&, const QString&) {
    notServed();
}

std::shared_ptr<api::_Zone> HangingComponent::GetZone(const QString&) {
    notServed();
}

void HangingComponent::NewZoneFromFile(const QString&, const QByteArray&) {
    notServed();
}

std::shared_ptr<api::_ZoneList> HangingComponent::GetZoneList(qint32) {
    hanging = true;
    while (!platform::ThreadStop::requested() && !platform::ThreadStop::cancelRequested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Set before the throw, so the flag is already true when the worker handles the error.
    sawStop = true;
    throw api::ApiError(QStringLiteral("Request aborted"));
}

void HangingComponent::DeleteZone(const QString&) {
    notServed();
}

void HangingComponent::UpdateZone(const std::shared_ptr<api::_Zone>&, qint32) {
    notServed();
}

std::shared_ptr<api::_ZoneDnssec> HangingComponent::GetZoneDnssec(const QString&) {
    notServed();
}

api::SearchResult HangingComponent::Search(const api::SearchQuery&) {
    return {};
}

api::SearchResult HangingComponent::FindAddress(const QString&, qint32, std::optional<qint32>) {
    return {};
}

std::vector<api::AppliedChange> HangingComponent::TakeAppliedChanges() {
    return {};
}

std::vector<api::RRsetState> HangingComponent::ReadRRsets(const QString&,
                                                          const std::vector<std::pair<QString, QString>>&) {
    notServed();
}

api::RRsetWriteResult HangingComponent::WriteRRsets(const QString&, const std::vector<api::RRsetWrite>&,
                                                    const std::vector<api::SettingWrite>&, ZoneFate) {
    notServed();
}
