#include "topops/corner/ZIMTopWireRedondancyOpe.h"

#include <numeric>

#include "geometry/ZIMGeoFactory.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMVertex.h"
#include "topops/corner/ZIMTopSolution.h"

namespace {

/// The centre point's vertex of a corner solution; null for another solution or a centre that is not a point.
ZIMVertex* CentreVertex(ZIMTopSolution* iSolution) {
  ZIMTopCornerSolution* corner = iSolution ? iSolution->GetCornerSolution() : nullptr;
  ZIMBody* centre = corner ? corner->GetCenter() : nullptr;
  ZIMDomain* domain = centre ? centre->GetDomain(1) : nullptr;
  return domain && domain->GetDimension() == kVertexDimension ? ZIMCast<ZIMVertex>(domain->GetCell(1)) : nullptr;
}

}  // namespace

ZIMTopWireRedondancyOpe::ZIMTopWireRedondancyOpe(int, ZIMBody* const*, const std::vector<ZIMTopSolution*>& iSolutions)
    : _Solutions(iSolutions), _Kept(iSolutions.size()) {
  std::iota(_Kept.begin(), _Kept.end(), 0);
}

void ZIMTopWireRedondancyOpe::RunElimination() {
  std::vector<int> kept;
  for (int index = 0; index < static_cast<int>(_Solutions.size()); ++index) {
    const ZIMVertex* centre = CentreVertex(_Solutions[index]);
    bool isRepeat = false;
    for (int earlier : kept) {
      const ZIMVertex* other = CentreVertex(_Solutions[earlier]);
      if (!centre || !other) continue;
      const double resolution = other->GetFactory()->GetResolution();
      if (centre->GetMathPoint().DistanceTo(other->GetMathPoint()) <= resolution) {
        isRepeat = true;
        break;
      }
    }
    if (!isRepeat) kept.push_back(index);
  }
  _Kept = std::move(kept);
}

bool ZIMTopWireRedondancyOpe::GetSolutions(int iRank, int& oIndex, ZIMTopSolution*& oSolution) const {
  const bool isKept = iRank >= 1 && iRank <= GetNbSolutions();
  oIndex = isKept ? _Kept[iRank - 1] + 1 : 0;
  oSolution = isKept ? _Solutions[_Kept[iRank - 1]] : nullptr;
  return isKept;
}
