// The edge fillet ribbon: its radius specifications, the radius law of a variable fillet on its clean edges, and the
// containment of one fillet ribbon by another.

#include <cmath>

#include "base/ZIMQRXOutput.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/operator/fillet_operator_errors.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMCreateCleanCurve.h"
#include "topops/ZIMFilletRadius.h"

namespace {

// Ties radius specifications to a chain of edges and, for a variable fillet, derives from them a
// radius law on clean edges. ComputeLaw builds the law and, the first time, a wire in the clean
// edges' body; GetSubLaw and GetCleanEdges call it on demand when no law is held. CleanProvi drops
// the law but not the wire, so edge positions stay usable when the law is computed again. The wire
// is reference-counted: UpdateWithNewBody moves it between bodies, and the destructor gives it
// back.
ZIMEdge* LocationEdge(const ZIMFilletRadius* iRadius) {
  return iRadius ? ZIMTopRibObject::ConvertToEdge(iRadius->GetLocation()) : nullptr;
}

}  // namespace

// ---- Construction --------------------------------------------------------------------------------------------------

ZIMEdgeFilletRibbon::ZIMEdgeFilletRibbon(ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody,
                                         ZIMSoftwareConfiguration* iConfig, ZIMBody::ZIMPropagationTypePr3 iType,
                                         const ZIMBlendParams* iParams, ZIMParting* iParting)
    : ZIMEdgeRibbon(iSupportBody, iCleanEdgesBody, iConfig, iType, iParams, iParting) {
  SetRibbonType(RibbonType::kEdgeFillet);
}

ZIMEdgeFilletRibbon::ZIMEdgeFilletRibbon(ZIMFilletRadius* iRadius, ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody,
                                         ZIMSoftwareConfiguration* iConfig, ZIMBody::ZIMPropagationTypePr3 iType,
                                         const ZIMBlendParams* iParams, ZIMParting* iParting)
    : ZIMEdgeRibbon(LocationEdge(iRadius), iSupportBody, iCleanEdgesBody, iConfig, iType, iParams, iParting) {
  SetRibbonType(RibbonType::kEdgeFillet);
  // A null specification leaves the ribbon without a radius; LocationEdge has already given the
  // base class a null edge.
  if (!iRadius) return;
  // The caller keeps the specification.
  AppendRadius(iRadius);
  SetConstant(!iRadius->HasRatio());
}

ZIMEdgeFilletRibbon::ZIMEdgeFilletRibbon(double iRadius, ZIMEdge* iEdge, ZIMBody* iSupportBody,
                                         ZIMBody* iCleanEdgesBody, ZIMSoftwareConfiguration* iConfig,
                                         ZIMBody::ZIMPropagationTypePr3 iType, const ZIMBlendParams* iParams,
                                         ZIMParting* iParting)
    : ZIMEdgeRibbon(iEdge, iSupportBody, iCleanEdgesBody, iConfig, iType, iParams, iParting) {
  SetRibbonType(RibbonType::kEdgeFillet);
  // Here the ribbon owns the specification. The plain pointer passed on stays valid when
  // _OwnedRadii grows, since only the unique_ptr moves and not the object.
  _OwnedRadii.push_back(std::make_unique<ZIMFilletRadius>(iRadius, iEdge));
  AppendRadius(_OwnedRadii.back().get());
}

ZIMEdgeFilletRibbon::~ZIMEdgeFilletRibbon() {
  if (!_CleanWire) return;
  ZIMBody* cleanBody = GetCleanEdgesBody();
  if (!_CleanWire->IsRemoved() && cleanBody) {
    // A destructor is noexcept by default, so an error escaping from RemoveDomain would end the
    // program. It is traced instead, and the reference is still released below.
    try {
      cleanBody->RemoveDomain(_CleanWire);
    } catch (const ZIMError&) {
      Trace("Flushed Error in RemoveDomain.");
    }
  }
  _CleanWire->Release();
  _CleanWire = nullptr;
}

// ---- Radius law ----------------------------------------------------------------------------------------------------

bool ZIMEdgeFilletRibbon::ComputeLaw(ZIMGeoFactory* iFactory) {
  const ZIMListPtrZIMEdge* chain = GetMacroEdge(true);
  if (!chain || chain->IsEmpty()) ThrowInternalError(kCodeSplitFailed);
  ZIMGeoFactory* factory = iFactory;
  // Without a factory from the caller, the one of the clean edges' body serves; with neither, the
  // builder receives null.
  if (!factory && GetCleanEdgesBody()) factory = GetCleanEdgesBody()->GetFactory();

  ZIMCreateCleanCurve builder(GetSoftwareConfiguration(), GetSupportBody(), *chain, factory);
  builder.AddListOfFilletRadius(ReadRadii());
  builder.SetRadiusLawMode(_RadiusLawMode);
  builder.SetContinuityMode(GetBlendParams().GetContinuityMode());
  builder.SetSpineTools(_SpineTools);
  std::unique_ptr<ZIMVariableFilletLaw> law = builder.ComputeCleanCurve();
  if (!law) return false;

  SetClosed(builder.IsClosed());
  _Law = std::move(law);
  // A law computed again keeps the clean edges of the first one, so that their positions still index its pieces.
  if (_CleanWire) return true;
  ZIMWire* wire = builder.CreateWire(GetCleanEdgesBody());
  if (!wire) return false;
  // This reference is the ribbon's own and is balanced by Release in the destructor. The edges are
  // appended once only, because a later computation returns before this point while the wire is
  // held.
  wire->AddRef();
  _CleanWire = wire;
  GetCleanEdgesList().Append(wire->GetEdges());
  if (ZIMMathDebug::IsActive() && ZIMMathDebug::_integerGetEnv("VariableFilletLaw"))
    ZIMWriteDebugObject("CleanCurveWire", wire);
  return true;
}

void ZIMEdgeFilletRibbon::CleanProvi() { _Law.reset(); }

bool ZIMEdgeFilletRibbon::GetSubLaw(ZIMGeoFactory* iFactory, ZIMEdge* iEdge, ZIMCurve*& oCurve, ZIMLaw*& oLaw,
                                    ZIMLaw*& oMapping) {
  if (!IsVariable()) return false;
  // Positions count from 1, with 0 for an edge that is not on the clean edges, while the law
  // counts from 0: position 3 asks for index 2.
  const int position = IsLyingOnClean(iEdge);
  if (position == 0) return false;
  if (!_Law) ComputeLaw(iFactory);
  if (!_Law) return false;
  const int piece = _Law->GetPieceOfEdge(position - 1);
  oCurve = _Law->GetCurve(piece);
  oLaw = _Law->GetLaw();
  oMapping = _Law->GetMapping(piece);
  if (!oCurve || !oLaw || !oMapping) ThrowInternalError(kCodeBadRadius);
  return true;
}

// ---- Clean edges ---------------------------------------------------------------------------------------------------

ZIMListPtrZIMEdge& ZIMEdgeFilletRibbon::GetCleanEdges(ZIMBody* iBody) {
  if (!_Law) {
    if (!iBody) ThrowInternalError(kCodeBadRadius);
    ComputeLaw(iBody->GetFactory());
  }
  return GetCleanEdgesList();
}

ZIMVertex* ZIMEdgeFilletRibbon::GetStartVertexForCleanEdges() {
  const ZIMListPtrZIMEdge& edges = GetCleanEdgesList();
  // The law is required as well: after CleanProvi the edges are still listed, but the result is
  // null until the law is computed again.
  if (!_Law || edges.IsEmpty()) return nullptr;
  if (!edges.First()) ThrowInternalError(kCodeSplitFailed);
  return edges.First()->GetStartVertex();
}

ZIMVertex* ZIMEdgeFilletRibbon::GetEndVertexForCleanEdges() {
  const ZIMListPtrZIMEdge& edges = GetCleanEdgesList();
  if (!_Law || edges.IsEmpty()) return nullptr;
  if (!edges.Last()) ThrowInternalError(kCodeSplitFailed);
  return edges.Last()->GetEndVertex();
}

// ---- Containment and bodies ----------------------------------------------------------------------------------------

bool ZIMEdgeFilletRibbon::Contains(ZIMEdgeRibbon* iOther) {
  // False comes from the base class, or from a constant ribbon facing a variable one without a
  // common edge. A mismatch of type or radii raises an error instead, so callers must expect both.
  if (!ZIMEdgeRibbon::Contains(iOther)) return false;
  if (!iOther || iOther->GetRibbonType() != GetRibbonType()) ThrowInternalError(kCodeBadRadius);
  if (IsVariable()) return true;

  if (!iOther->IsVariable()) {
    ZIM_RETURN_IF_NULL(GetInitialBody(), false);
    const double tolerance = ZIMGetTolerance(GetInitialBody()->GetFactory()).GetResolution();
    ZIMListPtrZIMFilletRadius otherRadii;
    iOther->GetRadii(otherRadii);
    // Each radius of the other ribbon needs a partner here, but not the reverse: own radii 5 and 8
    // accept 5 alone, while 5 and 9 raise the error.
    for (const ZIMFilletRadius* other : otherRadii) {
      bool hasPartner = false;
      for (const ZIMFilletRadius* own : ReadRadii())
        hasPartner = hasPartner || (own && other && std::abs(own->GetRadius() - other->GetRadius()) <= tolerance);
      if (!hasPartner) ThrowInternalError(kCodeBadRadius);
    }
    return true;
  }

  // A constant ribbon may not share its edges with a variable one.
  const ZIMListPtrZIMEdge* otherChain = iOther->GetMacroEdge(false);
  const ZIMListPtrZIMEdge* chain = GetMacroEdge(false);
  if (otherChain && chain)
    for (ZIMEdge* edge : *chain)
      if (otherChain->Contains(edge)) ThrowVariableSelection();
  return false;
}

void ZIMEdgeFilletRibbon::UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew, ZIMQRXJournalList* iJournal,
                                            ZIMQRXJournalList* iSecondJournal, ZIMQRXJournalList* iThirdJournal) {
  // The wire moves only if it lives in the body being replaced. It is added to the new body first,
  // so that a failure there skips the removal from the old one. The base class update runs even
  // after such an error.
  if (_CleanWire && !_CleanWire->IsRemoved() && GetCleanEdgesBody() == iOld && iOld && iNew) {
    try {
      iNew->AddDomain(_CleanWire, ZIMLocation::kFull);
      iOld->RemoveDomain(_CleanWire);
    } catch (const ZIMError&) {
      Trace("Flushed Error in UpdateWithNewBody.");
    }
  }
  ZIMEdgeRibbon::UpdateWithNewBody(iOld, iNew, iJournal, iSecondJournal, iThirdJournal);
}
