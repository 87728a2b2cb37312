// The orientations of the edges of a chain.

#include "base/ZIMError.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/utilities/orientation_utilities.h"
#include "topology/ZIMEdge.h"

void ComputeCellOrientation(const ZIMListPtrZIMEdge& iChain, ZIMRawCollint& oOrientations) {
  if (iChain.IsEmpty()) return;
  const ZIMEdge* first = ZIMCast<ZIMEdge>(iChain.First());
  if (!first) ThrowInternalError(kCodeBadCellKind);
  oOrientations.RemoveAll();
  oOrientations.Resize(iChain.Size(), 0);
  oOrientations[1] = 1;
  const ZIMVertex* end = first->GetEndVertex();
  if (iChain.Size() == 1) return;

  // The second edge tells whether the chain leaves the first by its end or, failing that, by its start.
  const ZIMEdge* second = iChain[2];
  const auto follow = [&](int iPosition, const ZIMEdge* iEdge, const ZIMVertex* iFrom) {
    if (iEdge->GetStartVertex() == iFrom) {
      oOrientations[iPosition] = 1;
      end = iEdge->GetEndVertex();
      return true;
    }
    if (iEdge->GetEndVertex() == iFrom) {
      oOrientations[iPosition] = -1;
      end = iEdge->GetStartVertex();
      return true;
    }
    return false;
  };
  if (!follow(2, second, end)) {
    oOrientations[1] = -1;
    end = first->GetStartVertex();
    follow(2, second, end);
  }

  // The rest of the chain is taken as connected.
  for (int position = 3; position <= iChain.Size(); ++position) {
    const ZIMEdge* edge = iChain[position];
    if (edge->GetStartVertex() == end) {
      oOrientations[position] = 1;
      end = edge->GetEndVertex();
    } else {
      oOrientations[position] = -1;
      end = edge->GetStartVertex();
    }
  }
}
