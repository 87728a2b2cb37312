#include "topology/bad_topology.h"

#include "base/ZIMError.h"

void ThrowBadTopology(std::source_location iLocation) {
  constexpr int kBadTopologyId = 15;
  throw ZIMTopOpIntError(kBadTopologyId, "TopOpIntBadTopology", kOperatorCatalogue, iLocation);
}
