#include "component/PowerDnsComponent.h"

#include "api/ClassIds.h"
#include "component/ClientSettings.h"
#include "component/PowerDnsConnection.h"
#include "platform/ComRuntime.h"

namespace component {

void registerPowerDnsComponent() {
    // Connections made anew share the last connection data, as the instances of one component server would for one
    // client: per thread, so that two windows (two workers) each keep the server they were given.
    auto clients = std::make_shared<ClientSettings>();
    platform::ComRuntime::registerFactory(
        api::CLASS_Connection, [clients] { return std::make_shared<PowerDnsConnection>(clients->forThisThread()); });
}

void unregisterPowerDnsComponent() {
    platform::ComRuntime::revokeFactory(api::CLASS_Connection);
}

}  // namespace component
