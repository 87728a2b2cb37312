/*
 * Holds what a vertex knows while it is healed: its type, its gap and the point where it must go.
 * The gap comes from a stored record, from the two points given by the caller, or from the
 * positions on the p-curves, tried in that order. The target comes from the caller or from a
 * computation, and the computed one wins. Freezing goes through the container and takes the known
 * edges along.
 */
#include "healing/cells/ZIMTopHealVertex.h"

#include <algorithm>

#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/intersection/ZIMHomotopy3Sur.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/model/ZIMInfoTopObject.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/ZIMTopHealContext.h"
#include "healing/model/dump_output.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

namespace {

/// The tag of an object of the result, or the name of the input object when it is that one.
void DumpImage(ZIMQRXOutput& ioOut, const ZIMGeometry* iImage, const ZIMGeometry* iInput, const char* iInputName) {
  if (iImage && iImage != iInput)
    ioOut << iImage->GetTag();
  else
    ioOut << (iImage ? iInputName : "NULL");
}

}  // namespace

ZIMTopHealVertex::ZIMTopHealVertex(ZIMVertex* iVertex, ZIMTopHealContainer* iContainer, ZIMTopHealCellType iType)
    : ZIMTopOpVertex(iVertex, iContainer),
      _Type(iType),
      _IsBorder(iType == ZIMTopHealBorder),
      _Resolution(GetResolution()) {
  _Kind = ZIMTopOpKind::kHeal;
  // Without a context both modes stay off.
  ZIM_RETURN_IF_NULL(iContainer && iContainer->GetContext());
  _Context = iContainer->GetContext();
  _DbgMode = _Context->GetDbgMode();
  _FlexibleMode = _Context->GetFlexibleMode();
}

ZIMTopHealVertex::~ZIMTopHealVertex() = default;

ZIMTopHealVertex* ZIMTopHealVertex::Cast(ZIMTopOpObject* iObject) {
  ZIM_RETURN_IF_NULL(iObject && iObject->IsType(ZIMTopOpType::kVertex), nullptr);
  return static_cast<ZIMTopHealVertex*>(ZIMTopHealObjectCast(iObject));
}

ZIMShell* ZIMTopHealVertex::GetShell() const {
  // The container's shell comes before the one given to `SetShell`, which counts only when the
  // container has none.
  if (IsShellGiven()) return GetHealContainer()->GetShell();
  ZIM_RETURN_IF_NULL(_Shell, nullptr);
  return _Shell;
}

bool ZIMTopHealVertex::IsShellGiven() const { return GetHealContainer() && GetHealContainer()->HasShell(); }

void ZIMTopHealVertex::SetShell(ZIMShell* iShell) {
  ZIM_RETURN_IF_NULL(iShell);
  _Shell = iShell;
}

bool ZIMTopHealVertex::HasFlexibleFace() const {
  return std::ranges::any_of(_Faces, [](ZIMTopOpFace* face) { return ZIMTopHealFace::Cast(face)->IsFlexible(); });
}

// Freezing

void ZIMTopHealVertex::Freeze() {
  ZIMTopHealContainer* container = GetHealContainer();
  ZIM_RETURN_IF_NULL(container);
  container->FreezeHVertex(this);
  // Edges that are frozen already are not handed to the container again.
  for (ZIMTopOpEdge* edge : _Edges)
    if (ZIMTopHealEdge* healEdge = ZIMTopHealEdge::Cast(edge); !healEdge->IsFrozen()) container->FreezeHEdge(healEdge);
}

bool ZIMTopHealVertex::IsLinkedByIntermediateFrozenEdge() const {
  const ZIMTopHealContainer* container = GetHealContainer();
  ZIM_RETURN_IF_NULL(container, false);
  return std::ranges::any_of(_Edges,
                             [&](ZIMTopOpEdge* edge) { return container->IsNewFrozHEdge(ZIMTopHealEdge::Cast(edge)); });
}

void ZIMTopHealVertex::PropagFrozenComputation() {
  if (IsFree() || IsLocallyFullSmooth() || !IsLinkedByIntermediateFrozenEdge()) return;
  Freeze();
  if (_DbgMode) Trace("\nHVTx frozen via PropagFrozenComputation");
}

// Gap

void ZIMTopHealVertex::ComputeGap(bool iComplete, bool iAsNeutral) {
  // A complete gap from the record ends the work here. A partial one does not, and serves as the
  // value to start from.
  if (!_GapIsComputed) RecoverStoredGap();
  if (_GapIsComputed) return;
  // The caller's two points settle the gap without a look at the edges, which are not completed
  // either, even with iComplete. From (0, 0, 0) to (3, 4, 0) it is 5.
  if (_OrigMPGiven) {
    ZIM_RETURN_IF_NULL(_InputTPGiven);
    _Gap = _InputTP.DistanceTo(_OrigMP);
    _GapIsComputed = true;
    return;
  }
  if (iComplete) {
    // The missing neighbours must exist before the loop below, or the gap would not cover all the
    // edges.
    CompleteAs(iAsNeutral ? ZIMTopHealNtrl : _TypeForObjCreation);
  } else if (_Edges.Size() == _NbEdgForGapCompute) {
    // No edge was added since the last partial computation, so its result still holds.
    return;
  } else if (_Edges.Size() == 1) {
    _Gap = 0;
    return;
  }

  std::vector<ZIMMathPoint> positions;
  for (ZIMTopOpEdge* edge : _Edges) {
    if (!edge->HasFaces()) ThrowBadTopology();
    const ZIMPointOnEdgeCurve* point = _Vertex->GetPointOnEdge(edge->GetCell());
    ZIM_RETURN_IF_NULL(point);
    // The edge keeps its own place in the walk over its p-curves, so a walk left unfinished
    // elsewhere would make this one miss some.
    edge->ResetPCurveIterator();
    while (const ZIMPCurve* pcurve = edge->NextPCurve()) {
      const ZIMMathPoint position = pcurve->EvalPoint(point->GetParam(pcurve));
      // Each position is compared with all the earlier ones, which covers every pair. Positions at
      // 0, 0.01 and 0.03 along a line give 0.01, then 0.03. The maximum starts from the value
      // already held, so a later pass can only raise the gap.
      for (const ZIMMathPoint& other : positions) _Gap = std::max(_Gap, position.DistanceTo(other));
      positions.push_back(position);
    }
  }
  // A complete gap is final, and later calls return at once. A partial one notes how many edges it
  // covers, so that it is measured again once there are more.
  if (iComplete)
    _GapIsComputed = true;
  else
    _NbEdgForGapCompute = _Edges.Size();
}

bool ZIMTopHealVertex::HasGap() const { return _Gap >= 0 && (_GapIsComputed || _NbEdgForGapCompute != 0); }

double ZIMTopHealVertex::GetGap() const {
  if (!_GapIsComputed && _NbEdgForGapCompute == 0) ThrowBadTopology();
  return _Gap;
}

void ZIMTopHealVertex::StoreGapInInfo() {
  if (!HasGap()) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(GetHealContainer());
  ZIMInfoTopVertex* record = GetHealContainer()->CreateInfoTopVertex(_Vertex);
  ZIM_RETURN_IF_NULL(record);
  // The record does not keep the number of edges behind a partial gap, only that it is partial.
  record->SetGap(_Gap);
  record->SetGapIsComputed(_GapIsComputed);
}

void ZIMTopHealVertex::RecoverStoredGap() {
  // A partial gap measured here is kept rather than replaced by the stored one.
  if (_Gap > 0 && _NbEdgForGapCompute != 0) return;
  if (_Gap > 0 || _GapIsComputed) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(GetContainer());
  // Without a record the gap stays as it was, and `ComputeGap` goes on to measure it.
  if (const auto* record = static_cast<const ZIMInfoTopVertex*>(GetContainer()->GetInfoObject(_Vertex))) {
    _Gap = record->GetGap();
    _GapIsComputed = record->GetGapIsComputed();
  }
}

// Target point

void ZIMTopHealVertex::SetExternalInfo1(const ZIMMathPoint& iTarget) {
  // The macro returns when its condition is false, so a second call is reported and the first
  // point stays.
  ZIM_RETURN_IF_NULL(!_InputTPGiven);
  _InputTP = iTarget;
  _InputTPGiven = true;
}

void ZIMTopHealVertex::SetExternalInfo2(const ZIMMathPoint& iOrigin) {
  ZIM_RETURN_IF_NULL(!_OrigMPGiven);
  _OrigMP = iOrigin;
  _OrigMPGiven = true;
}

ZIMMathPoint ZIMTopHealVertex::GetTargetPoint() const {
  if (!HasTargetPoint()) ThrowBadTopology();
  // The caller's point is not overwritten by a computed one, and `ComputeGap` goes on measuring
  // from it.
  return _TargetIsComputed ? _TargetPoint : _InputTP;
}

void ZIMTopHealVertex::SetTargetPoint(const ZIMMathPoint& iPoint) {
  // Only a computed or imposed point blocks this; one given by the caller does not.
  if (_TargetIsComputed) ThrowBadTopology();
  _TargetPoint = iPoint;
  _TargetIsComputed = true;
}

void ZIMTopHealVertex::SetFlexibleTargetPoint(const ZIMMathPoint& iPoint) {
  if (!_FlexibleMode) ThrowBadTopology();
  SetTargetPoint(iPoint);
}

void ZIMTopHealVertex::ImposeTargetPoint(const ZIMMathPoint& iPoint) {
  // No check on purpose of overriding: it replaces a computed point. As it also counts as
  // computed, a later `SetTargetPoint` throws.
  _TargetPoint = iPoint;
  _TargetIsComputed = _TargetIsImposed = true;
}

void ZIMTopHealVertex::Dump() {
  ZIMTopOpVertex::Dump();
  const DumpOutput dump(*this, _DumpLevel);
  if (!dump.IsOn()) return;
  ZIMQRXOutput& out = dump.Get();
  out << "\n                                               -- HealVertex --";
  // Outside a file only this short form is written, and the method ends there.
  if (!dump.IsInFile()) {
    if (_GapIsComputed) out << "\n  Gap calcule        : " << _Gap;
    out << "\n  CellType           : " << GetCellTypeName(_Type)
        << "\n  _TargetIsComputed  : " << TrueOrFalse(_TargetIsComputed);
    return;
  }
  out << "\n  _GapIsComputed           : " << TrueOrFalse(_GapIsComputed);
  if (_GapIsComputed)
    out << "\n  _Gap                     : " << _Gap << "\n  _NbEdgForGapCompute      : " << _NbEdgForGapCompute;
  out << "\n  _Type                    : " << GetCellTypeName(_Type)
      << "\n  _TargetIsComputed        : " << TrueOrFalse(_TargetIsComputed);
  if (_TargetIsComputed)
    out << "\n  _NbEdgForGapCompute      : " << _NbEdgForGapCompute
        << "\n  _TargetPoint.x           = " << _TargetPoint.GetX()
        << "\n  _TargetPoint.y           = " << _TargetPoint.GetY()
        << "\n  _TargetPoint.z           = " << _TargetPoint.GetZ();
  // The label goes out before the call, which then adds a tag, the name of the input object when
  // the image is that same object, or NULL.
  DumpImage(out << "\n  _HVertex                 = ", _HVertex, _Vertex, "_Vertex");
  DumpImage(out << "\n  _HMacroPoint             = ", _HMacroPoint, _MacroPoint, "_MacroPoint");
  out << "\n  _TypeForObjCreation      : " << GetCellTypeName(_TypeForObjCreation);
}
