/*
 * Sets up an edge for healing and ties it to its faces, its end vertices and its copy in the
 * result. The constructor takes its options from the container's context; linking then finds the
 * bounding faces in the shell, and a free border can have its first side mirrored onto the second.
 * Once the edge is ready, both ends are ordered and then asked for their loop corners, in that
 * sequence. After duplication the edge holds its result copy, which the later queries and the dump
 * read.
 */
#include "healing/cells/ZIMTopHealEdge.h"

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geoops/analysis/ZIMConnectChecker.h"
#include "geoops/analysis/ZIMEdgeCurveQuality.h"
#include "geoops/distance/ZIMTryConfusionCrvCrv.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/cell_tools.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/ZIMTopHealContext.h"
#include "healing/model/dump_output.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopTools.h"
#include "topology/bad_topology.h"

ZIMTopHealEdge::ZIMTopHealEdge(ZIMEdge* iEdge, ZIMTopHealContainer* iContainer, ZIMTopHealCellType iType)
    : ZIMTopOpEdge(iEdge, iContainer), _CellType(iType), _Resolution(GetResolution()), _Tolerance(GetTolerance()) {
  _Kind = ZIMTopOpKind::kHeal;
  const ZIMTopHealContext* context = iContainer ? iContainer->GetContext() : nullptr;
  // Without a container or a context this is reported and the options keep the defaults of their
  // declarations: every flag false and the edge tolerance 0.
  ZIM_RETURN_IF_NULL(context);
  _HealFreeBorders = context->GetHealFreeBorders();
  _KeepFPCforBorder = context->GetKeepFPCforBorder();
  _RecupGapStocke = context->GetRecupGapStocke();
  _EdgeTolerance = context->GetEdgeTolerance();
  _FlexibleMode = context->GetFlexibleMode();
  _3DSketcherMode = context->Get3DSketcherMode();
  _DbgMode = context->GetDbgMode();
}

// Defined here rather than in the header, which only forward-declares the intersection and
// confusion operators: a unique_ptr needs the complete type to delete what it holds.
ZIMTopHealEdge::~ZIMTopHealEdge() = default;

ZIMTopOpObject* ZIMTopHealObjectCast(ZIMTopOpObject* iObject) {
  ZIM_RETURN_IF_NULL(iObject && (iObject->IsKind(ZIMTopOpKind::kHeal) || iObject->IsKind(ZIMTopOpKind::kNonManifold)),
                     nullptr);
  return iObject;
}

ZIMTopHealEdge* ZIMTopHealEdge::Cast(ZIMTopOpObject* iObject) {
  ZIM_RETURN_IF_NULL(iObject && iObject->IsType(ZIMTopOpType::kEdge), nullptr);
  // The static_cast is valid only because the type was tested above. An edge of another kind comes
  // back null from the inner cast, and stays null through this one.
  return static_cast<ZIMTopHealEdge*>(ZIMTopHealObjectCast(iObject));
}

void ZIMTopHealEdge::SetExternalInfo(ZIMCurve* iCurve) {
  ZIM_RETURN_IF_NULL(iCurve);
  _ExternalInfo = iCurve;
}

void ZIMTopHealEdge::SetShell(ZIMShell* iShell) {
  ZIM_RETURN_IF_NULL(iShell);
  _Shell = iShell;
}

ZIMShell* ZIMTopHealEdge::GetShell() const {
  const ZIMTopHealContainer* container = GetHealContainer();
  // The container's shell wins over the one given to SetShell, which is read only when the
  // container has none.
  if (container && container->HasShell()) return container->GetShell();
  ZIM_RETURN_IF_NULL(_Shell, nullptr);
  return _Shell;
}

void ZIMTopHealEdge::LinkFaces() {
  if (IsReady() || HasFaces()) return;
  ZIMTopHealContainer* container = GetHealContainer();
  ZIM_RETURN_IF_NULL(container);
  // Both entries start null, so an edge with one bounding face leaves the second null, and it is
  // linked with no second face.
  ZIMFace* faces[2] = {};
  ZIMTopTools::GetBnddFacesOnShell(GetCell(), GetShell(), container->GetBody(), faces, 2);
  ZIM_RETURN_IF_NULL(faces[0]);
  // Scar edges are linked before any vertex has brought their faces into the model.
  ZIMTopHealFace* first = container->GetOrCreateHFace(faces[0]);
  SetFaces(first, faces[1] ? container->GetOrCreateHFace(faces[1]) : nullptr);
}

void ZIMTopHealEdge::CompleteFreeBorder() {
  if (!_HealFreeBorders) return;
  LinkFaces();
  // Only a second side that is empty or already the same face may be overwritten. A different face
  // means that the edge is no border, and copying over it would lose a real neighbour.
  if (_Face2 && _Face2 != _Face1) ThrowBadTopology();
  _Face2 = _Face1;
  _Surf2 = _Surf1;
  _Side2 = _Side1;
  if (!_PCrv1) {
    ResetPCurveIterator();
    ZIM_RETURN_IF_NULL(NextPCurve());
  }
  _PCrv2 = _PCrv1;
}

// A free border counts once even when its second side repeats the first, so loops from 1 to this
// count meet its face a single time.
int ZIMTopHealEdge::GetNbFaces() { return IsFreeBorder() ? 1 : 2; }

ZIMTopOpFace* ZIMTopHealEdge::GetFace(int iIndex) const {
  ZIM_RETURN_IF_NULL(IsAFaceRank(iIndex), nullptr);
  return iIndex == kFirstFace ? _Face1 : _Face2;
}

ZIMTopHealFace* ZIMTopHealEdge::GetHealFace(int iIndex) const { return ZIMTopHealFace::Cast(GetFace(iIndex)); }

void ZIMTopHealEdge::GetHealFaces(ZIMTopHealFace*& oFace1, ZIMTopHealFace*& oFace2) const {
  // An unset side gives null here without going through the cast.
  oFace1 = _Face1 ? ZIMTopHealFace::Cast(_Face1) : nullptr;
  oFace2 = _Face2 ? ZIMTopHealFace::Cast(_Face2) : nullptr;
}

int ZIMTopHealEdge::GetCommonHealFaces(ZIMTopHealEdge* iOther, ZIMList<ZIMTopHealFace*>& oFaces) {
  oFaces.RemoveAll();
  ZIM_RETURN_IF_NULL(iOther, 0);
  for (int other = 1; other <= iOther->GetNbFaces(); ++other) {
    ZIMTopHealFace* face = iOther->GetHealFace(other);
    // A face on both sides of an edge matches more than once: if both edges have the same face on
    // their two sides, there are four matches but one entry. The order is that of the other edge's
    // faces.
    for (int own = 1; face && own <= GetNbFaces(); ++own)
      if (GetFace(own) == face) oFaces.AppendIfAbsent(face);
  }
  return oFaces.Size();
}

void ZIMTopHealEdge::SetSurface(ZIMTopOpFace* iFace, ZIMSurface* iSurface) {
  ZIM_RETURN_IF_NULL(iFace && iSurface);
  if (iFace != _Face1 && iFace != _Face2) ThrowBadTopology();
  // Two separate tests, not an else: when one face is on both sides, both surfaces must change
  // together.
  if (iFace == _Face1) _Surf1 = iSurface;
  if (iFace == _Face2) _Surf2 = iSurface;
}

void ZIMTopHealEdge::PrepareLoopCorners() {
  if (!IsReady()) ThrowBadTopology();
  const auto [start, end] = HealEndsOf(*this);
  ZIM_RETURN_IF_NULL(start && end);
  start->OrderAsNeutral();
  end->OrderAsNeutral();
}

void ZIMTopHealEdge::AddToEndVertices() {
  if (!IsReady()) ThrowBadTopology();
  const auto [start, end] = HealEndsOf(*this);
  ZIM_RETURN_IF_NULL(start && end);
  start->CreateHLoopCorners(this);
  end->CreateHLoopCorners(this);
}

void ZIMTopHealEdge::UpdateFromDuplicator(ZIMSmartBodyDuplicator* iDuplicator) {
  // Accepted once. A second call is reported and keeps the copy already recorded.
  ZIM_RETURN_IF_NULL(!_HEdge && iDuplicator);
  _HEdge = ZIMCast<ZIMEdge>(iDuplicator->GetDuplicatedCell(GetCell()));
  ZIM_RETURN_IF_NULL(_HEdge);
}

ZIMEdge* ZIMTopHealEdge::GetHEdge() const {
  ZIM_RETURN_IF_NULL(_HEdge, nullptr);
  return _HEdge;
}

// False before duplication too, since no copy is known yet; also false when the duplicator
// answered the input edge itself.
bool ZIMTopHealEdge::IsModified() const { return _HEdge && _HEdge != GetCell(); }

ZIMPCurve* ZIMTopHealEdge::GetHealedPCurve(const ZIMTopOpFace* iFace) const {
  ZIM_RETURN_IF_NULL(iFace, nullptr);
  if (iFace != _Face1 && iFace != _Face2) ThrowBadTopology();
  // With the same face on both sides this answers the first p-curve; the face alone cannot select
  // the second.
  return iFace == _Face1 ? _HealedPCurve1 : _HealedPCurve2;
}

void ZIMTopHealEdge::Dump() {
  ZIMTopOpEdge::Dump();
  const DumpOutput dump(*this, _DumpLevel);
  if (!dump.IsOn()) return;
  ZIMQRXOutput& out = dump.Get();
  out << "\n                                               --- HealEdge ---";
  // Printed only once computed, because until then the field holds its unset marker.
  if (_GapComputed) out << "\n  Gap calcule : " << _Gap;
  out << "\n  CellType    : " << GetCellTypeName(_CellType) << "\n  _Healed     : " << TrueOrFalse(_Healed)
      << "\n  _NbKO       : " << _NbKO << "\n  _Healed     : " << (dump.IsInFile() ? TrueOrFalse(_Healed) : "")
      << "\n  _HOri       : " << _HOri << "\n  _HOriRel    : " << _HOriRel;
  if (dump.IsInFile()) {
    out << "\n  _HEdge      = ";
    // The tag is written only for a real copy. An edge kept as it was prints the literal word
    // instead, and an edge with no copy recorded prints NULL.
    if (IsModified())
      out << _HEdge->GetTag();
    else
      out << (_HEdge ? "_HEdge" : "NULL");
  }
  double startGap = 0, endGap = 0;
  const bool hasStart = GetStartGuideGap(startGap), hasEnd = GetEndGuideGap(endGap);
  out << "\n  GP : StOK = " << (hasStart ? "TRUE " : "FALSE") << " StDist = " << startGap;
  out << "\n  GP : EnOK = " << (hasEnd ? "TRUE " : "FALSE") << " EnDist = " << endGap;
}
