/*
 * Takes the factory's next birth number as a mark when made, and passes it back at destruction to
 * pick which active records to switch off.
 */
#include "topology/ZIMCuttingScope.h"

#include "topology/ZIMTopCutting.h"

ZIMCuttingScope::ZIMCuttingScope(ZIMGeoFactory* iFactory)
    : _Factory(iFactory), _FirstBirth(ZIMTopCutting::GetNextBirth(iFactory)) {}

ZIMCuttingScope::~ZIMCuttingScope() {
  for (ZIMCutting* record : ZIMTopCutting::GetActiveCuttings(_Factory, _FirstBirth)) {
    ZIMTopCutting::SetActive(record, false);
  }
}
