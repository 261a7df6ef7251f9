#include "PowerDnsComponent.h"

#include "PowerDnsConnection.h"
#include "api/ClassIds.h"
#include "platform/ComRuntime.h"

namespace component {

void registerPowerDnsComponent() {
    platform::ComRuntime::registerFactory(api::CLASS_Connection,
                                          [] { return std::make_shared<PowerDnsConnection>(); });
}

void unregisterPowerDnsComponent() { platform::ComRuntime::revokeFactory(api::CLASS_Connection); }

}  // namespace component
