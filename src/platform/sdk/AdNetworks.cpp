/*
 * Keeps two process-wide pointers that callers read back. One call replaces both together, so
 * installing a single network means passing nullptr for the other.
 */
#include "platform/sdk/AdNetworks.h"

namespace sdk {
namespace {
firstnet::FirstAdNetworkSdk* g_first = nullptr;
mediation::MediationAdSdk* g_mediation = nullptr;
}  // namespace

firstnet::FirstAdNetworkSdk* InstalledFirstAdNetwork() { return g_first; }
mediation::MediationAdSdk* InstalledMediationAdNetwork() { return g_mediation; }
void InstallAdNetworks(firstnet::FirstAdNetworkSdk* first, mediation::MediationAdSdk* mediation) {
  g_first = first;
  g_mediation = mediation;
}

}  // namespace sdk
