#pragma once

namespace component {

// Registers the PowerDNS component's factory for api::CLASS_Connection with the component registry.
void registerPowerDnsComponent();
// Removes it again (tests).
void unregisterPowerDnsComponent();

}  // namespace component
