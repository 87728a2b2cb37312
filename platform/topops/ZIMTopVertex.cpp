/*
 * Builds a body that holds a single vertex on a given point, with the vertex in a domain of its
 * own. The operator does the work; the free functions either hand it back to be run or run it at
 * once and return the body, and the one that takes a position first makes a cartesian point from
 * it.
 */
#include "topops/ZIMTopVertex.h"

#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topops/builders/builder_input.h"

int ZIMTopVertex::RunOperator() {
  RequireInput(_Factory && _Point, "A vertex needs a factory and a point.");
  ZIMBody* body = _Factory->CreateBody();
  ZIMVertex* vertex = body->CreateVertex(_Factory->CreateMacroPoint({_Point}));
  ZIMDomain* domain = body->CreateVertexInVolume();
  domain->AddCell(vertex);
  body->AddDomain(domain);
  // Freezing would reach the caller's point, and the curve or the surface under it.
  const bool canFreeze = !_Point->IsModifiable() || _Point->IsATypeOf(kCartesianPointType);
  body->Completed(canFreeze && GetFreezeMode() == ZIMBodyFreezeMode::kFreezeOn, "ZIMTopVertex", GetTopData());
  if (_Journal) _Journal->ReportCreation({}, vertex);
  SetResult(body);
  return 0;
}

// Nothing is checked here: a null factory or point is refused when the operator runs.
std::unique_ptr<ZIMTopVertex> ZIMCreateTopVertex(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMPoint* iPoint) {
  return std::make_unique<ZIMTopVertex>(iFactory, iData, iPoint);
}

ZIMBody* ZIMCreateVertex(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMPoint* iPoint) {
  ZIMTopVertex maker(iFactory, iData, iPoint);
  maker.Run();
  return maker.GetResult();
}

ZIMBody* ZIMCreateVertex(ZIMGeoFactory* iFactory, const ZIMTopData& iData, const ZIMMathPoint& iPosition) {
  // The factory is used on the next line, before the operator's own check could refuse a null one.
  RequireInput(iFactory && IsValidPoint(iPosition), "A vertex needs a factory and a point within the model.");
  return ZIMCreateVertex(iFactory, iData, iFactory->CreateCartesianPoint(iPosition));
}
