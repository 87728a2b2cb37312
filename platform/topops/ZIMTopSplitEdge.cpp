#include "topops/ZIMTopSplitEdge.h"

#include <algorithm>
#include <vector>

#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cell_surgery.h"

namespace {

/// The values strictly between the edge's bounds, each once, in the edge's direction.
std::vector<ZIMCrvParam> OrderCuts(const ZIMEdge& iEdge, std::span<const ZIMCrvParam> iParams) {
  const ZIMCrvLimits limits = iEdge.GetLimits();
  const double a = limits.GetLow().GetValue();
  const double b = limits.GetHigh().GetValue();
  const double low = std::min(a, b);
  const double high = std::max(a, b);
  std::vector<ZIMCrvParam> cuts;
  for (const ZIMCrvParam& param : iParams)
    if (param.IsSet() && low < param.GetValue() && param.GetValue() < high) cuts.push_back(param);
  const bool isRising = iEdge.GetOrientation() > 0;
  std::ranges::sort(cuts, [isRising](const ZIMCrvParam& iA, const ZIMCrvParam& iB) {
    return isRising ? iA.GetValue() < iB.GetValue() : iA.GetValue() > iB.GetValue();
  });
  const auto same = std::ranges::unique(
      cuts, [](const ZIMCrvParam& iA, const ZIMCrvParam& iB) { return iA.GetValue() == iB.GetValue(); });
  cuts.erase(same.begin(), same.end());
  return cuts;
}

/// A new wire of the body with the same uses as the given one.
ZIMWire* CopyWire(ZIMBody& ioBody, const ZIMWire& iWire) {
  ZIMWire* copy = ioBody.CreateWire();
  for (int position = 1; position <= iWire.GetNbCells(); ++position) {
    short orientation = 1;
    ZIMEdge* edge = iWire.GetEdge(position, &orientation);
    copy->AddCell(edge, orientation);
  }
  return copy;
}

/// The pieces of the edge as new edges of the target, which is not the edge's body: each wire of the body that holds
/// the edge is copied with the pieces in its place; the pieces make a wire of their own when there is none.
ZIMEdgePieces PiecesInCopy(ZIMBody* ioTarget, const ZIMBody& iBody, ZIMEdge* iEdge, std::span<const ZIMEdgeCut> iCuts) {
  ZIMEdgePieces pieces = CreateEdgePieces(ioTarget, iEdge, iCuts);
  ZIMListPtrZIMDomain domains;
  iBody.GetAllDomains(kEdgeDimension, kEdgeDimension, domains);
  for (ZIMDomain* domain : domains) {
    const auto* wire = dynamic_cast<const ZIMWire*>(domain);
    if (!wire || !wire->Contains(iEdge)) continue;
    ZIMWire* copy = CopyWire(*ioTarget, *wire);
    ReplaceEdgeByPieces(ioTarget, iEdge, pieces, copy);
    ioTarget->AddDomain(copy);
  }
  if (ioTarget->GetNbDomains() == 0) {
    ZIMWire* alone = ioTarget->CreateWire();
    for (ZIMEdge* piece : pieces) alone->AddCell(piece, 1);
    ioTarget->AddDomain(alone);
  }
  return pieces;
}

}  // namespace

ZIMBody* ZIMTopSplitEdge(ZIMGeoFactory* iFactory, ZIMBody* iBody, ZIMEdge* iEdge, std::span<const ZIMCrvParam> iParams,
                         const ZIMTopData& iData, bool iInPlace) {
  if (!iFactory || !iBody || !iEdge) return nullptr;
  ZIMBody* target = iInPlace ? iBody : iFactory->CreateBody();
  std::vector<ZIMEdgeCut> cuts;
  for (const ZIMCrvParam& param : OrderCuts(*iEdge, iParams)) {
    ZIMVertex* vertex = target->CreateVertex();
    cuts.push_back({vertex, EnsurePointOnCurve(vertex, iEdge->GetCurve(), param)});
  }

  const ZIMEdgePieces pieces =
      iInPlace ? SplitEdgeAtCuts(target, iEdge, cuts) : PiecesInCopy(target, *iBody, iEdge, cuts);
  ZIMTopologicalOperator reporter(iFactory, iData, target);
  reporter.SetEdgeReporting(true);
  reporter.ReportImages(iEdge, pieces);
  return target;
}
