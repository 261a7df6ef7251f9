#include "component/PowerDnsComponent.h"

#include "api/ClassIds.h"
#include "component/PowerDnsConnection.h"
#include "platform/ComRuntime.h"

namespace component {

void registerPowerDnsComponent() {
    // Connections made anew share the last connection data, as the instances of one component server would.
    auto settings = std::make_shared<ConnectionSettings>();
    platform::ComRuntime::registerFactory(api::CLASS_Connection,
                                          [settings] { return std::make_shared<PowerDnsConnection>(settings); });
}

void unregisterPowerDnsComponent() {
    platform::ComRuntime::revokeFactory(api::CLASS_Connection);
}

}  // namespace component
