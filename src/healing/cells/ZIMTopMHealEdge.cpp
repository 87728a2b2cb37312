/*
 * Holds the data of an edge shared by three faces or more: parallel lists of faces, shells,
 * surfaces, sides and p-curves, in which one position stands for one face. Positions start at 1,
 * and a lookup that gives 0 means the face is absent. The edge becomes ready once its two vertices
 * and its faces are known, in whichever order they arrive. After that each end takes one guide
 * point, which carries a parameter for each face added to it and which healing later reduces to a
 * pair of faces. Queries that make sense for two sides only are overridden to report the call or
 * throw.
 */
#include "healing/cells/ZIMTopMHealEdge.h"

#include <algorithm>
#include <utility>

#include "base/faults.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/cell_tools.h"
#include "healing/model/ZIMMultiTabDouble.h"
#include "healing/model/dump_output.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/bad_topology.h"

namespace {

// Fewer faces than this are refused when they are set, so the same bound also tells whether the
// faces have been set at all.
constexpr int kLeastNbFaces = 3;

/// The faces of the edge that are in the list.
ZIMListPtrZIMTopOpFace FacesAmong(ZIMTopOpEdge& iEdge, const ZIMListPtrZIMTopOpFace& iFaces) {
  // The result follows the order of the edge's own faces, not that of the list passed in.
  ZIMListPtrZIMTopOpFace found;
  for (int index = 1; index <= iEdge.GetNbFaces(); ++index)
    if (ZIMTopOpFace* face = iEdge.GetFace(index); iFaces.Contains(face)) found.Append(face);
  return found;
}

}  // namespace

// A capacity below 1 is reported and stored as 0 at the least, so the first AddFace on such a
// guide throws.
ZIMTopMHealGuidePoint::ZIMTopMHealGuidePoint(int iCapacity) : _Capacity(std::max(iCapacity, 0)) {
  if (iCapacity < 1) ZIMQRXnull();
}

// Face and parameter are appended together, so a position found in _Faces is valid in _Params too.
// GetFaceParam relies on this.
void ZIMTopMHealGuidePoint::AddFace(ZIMTopOpFace* iFace, const ZIMSurParam& iParam) {
  ZIM_RETURN_IF_NULL(iFace);
  if (_Faces.Contains(iFace) || _Faces.Size() >= _Capacity) ThrowBadTopology();
  _Faces.Append(iFace);
  _Params.Append(iParam);
}

void ZIMTopMHealGuidePoint::GetFaceParam(const ZIMTopOpFace* iFace, ZIMSurface*& oSurface, ZIMSurParam& oParam) const {
  ZIM_RETURN_IF_NULL(iFace);
  const int pos = _Faces.Locate(iFace);
  // Asking for a face that was never added is an error in the caller and throws; there is no
  // default parameter to fall back on.
  if (pos == 0) ThrowBadTopology();
  oSurface = iFace->GetSurface();
  oParam = _Params[pos];
}

ZIMTopMHealEdge::ZIMTopMHealEdge(ZIMEdge* iEdge, ZIMTopHealContainer* iContainer, ZIMTopHealCellType iType)
    : ZIMTopHealEdge(iEdge, iContainer, iType) {
  // ZIMTopMHealObjectCast tests this kind, so Cast would refuse the edge without it.
  _Kind = ZIMTopOpKind::kNonManifold;
}

ZIMTopMHealEdge::~ZIMTopMHealEdge() = default;

ZIMTopOpObject* ZIMTopMHealObjectCast(ZIMTopOpObject* iObject) {
  ZIM_RETURN_IF_NULL(iObject && iObject->IsKind(ZIMTopOpKind::kNonManifold), nullptr);
  return iObject;
}

ZIMTopMHealEdge* ZIMTopMHealEdge::Cast(ZIMTopOpObject* iObject) {
  ZIM_RETURN_IF_NULL(iObject && iObject->IsType(ZIMTopOpType::kEdge), nullptr);
  // The static cast makes no check of its own. It depends on the edge type tested above and on the
  // non-manifold kind tested by the inner call, whose null result passes through unchanged.
  return static_cast<ZIMTopMHealEdge*>(ZIMTopMHealObjectCast(iObject));
}

// Needs at least three faces and exactly one shell per face. Surfaces are copied from the faces
// here, in the same order, so that SetSurface can later replace one by position.
void ZIMTopMHealEdge::SetMFaces(const ZIMListPtrZIMTopOpFace& iFaces, const ZIMListPtrZIMShell& iShells) {
  if (HasFaces()) return;
  if (iFaces.Size() < kLeastNbFaces || !_MFaces.IsEmpty() || iShells.Size() != iFaces.Size()) ThrowBadTopology();
  _MFaces = iFaces;
  _MShells = iShells;
  for (const ZIMTopOpFace* face : _MFaces) {
    ZIM_RETURN_IF_NULL(face && face->GetSurface());
    _MSurfaces.Append(face->GetSurface());
  }
  // Covers the case where the vertices came first. When the faces come first, SetStartVertex or
  // SetEndVertex makes the edge ready instead.
  if (_StVertex && _EnVertex) SetReady(true);
  // Without this mode or without a model edge, _MOrientations stays empty, and GetSideInFace then
  // reports the call and answers 1.
  if (!_ComputeSides || !_Edge) return;
  for (const ZIMTopOpFace* face : _MFaces) {
    ZIM_RETURN_IF_NULL(face->GetCell());
    _MOrientations.Append(_Edge->GetSideOnFace(face->GetCell()));
  }
}

void ZIMTopMHealEdge::SetStartVertex(ZIMTopOpVertex* iVertex) {
  ZIMTopOpEdge::SetStartVertex(iVertex);
  // Readiness is computed afresh, so passing a null vertex later can also take it away.
  SetReady(_StVertex && _EnVertex && HasFaces());
}

void ZIMTopMHealEdge::SetEndVertex(ZIMTopOpVertex* iVertex) {
  ZIMTopOpEdge::SetEndVertex(iVertex);
  SetReady(_StVertex && _EnVertex && HasFaces());
}

bool ZIMTopMHealEdge::HasFaces() { return _MFaces.Size() >= kLeastNbFaces; }

int ZIMTopMHealEdge::GetNbFaces() { return _MFaces.Size(); }

ZIMTopOpFace* ZIMTopMHealEdge::GetFace(int iIndex) const {
  ZIM_RETURN_IF_NULL(iIndex >= 1 && iIndex <= _MFaces.Size(), nullptr);
  return _MFaces[iIndex];
}

short ZIMTopMHealEdge::GetSideInFace(const ZIMTopOpFace* iFace) const {
  // The sizes are compared because the sides may never have been computed; a position in _MFaces
  // would then index an empty list.
  ZIM_RETURN_IF_NULL(iFace && _MFaces.Contains(iFace) && _MOrientations.Size() == _MFaces.Size(), 1);
  return _MOrientations[_MFaces.Locate(iFace)];
}

void ZIMTopMHealEdge::SetSurface(ZIMTopOpFace* iFace, ZIMSurface* iSurface) {
  ZIM_RETURN_IF_NULL(iFace && iSurface);
  const int pos = _MFaces.Locate(iFace);
  if (pos == 0 || pos > _MSurfaces.Size()) ThrowBadTopology();
  // Changes this edge's copy and not the face. ComputeSketcherGaps reads the copy, while the
  // choice of faces and the laying down of curves ask the face for its surface.
  _MSurfaces[pos] = iSurface;
}

int ZIMTopMHealEdge::GetNbCommonFaces(ZIMTopOpEdge* iOther) {
  ZIM_RETURN_IF_NULL(iOther, 0);
  RequireFacesOfBoth(*iOther);
  return FacesAmong(*iOther, _MFaces).Size();
}

ZIMTopOpFace* ZIMTopMHealEdge::GetCommonFace(ZIMTopOpEdge* iOther) {
  ZIM_RETURN_IF_NULL(iOther, nullptr);
  RequireFacesOfBoth(*iOther);
  const ZIMListPtrZIMTopOpFace common = FacesAmong(*iOther, _MFaces);
  // Two edges may share several faces here, and no single one could then be the answer.
  // GetNbCommonFaces counts them without throwing.
  if (common.Size() > 1) ThrowBadTopology();
  return common.IsEmpty() ? nullptr : common.First();
}

// Walks through the p-curves in face order, one per call, and answers null past the end. The list
// is filled on the first call; with three faces and the cursor at 0, the calls give p-curves 1, 2
// and 3, then null.
ZIMPCurve* ZIMTopMHealEdge::NextPCurve() {
  if (!_MPCurves.IsEmpty() && _MPCurves.Size() != _MFaces.Size()) ThrowBadTopology();
  ++_PCurveCursor;
  for (int pos = _MPCurves.Size() + 1; pos <= _MFaces.Size(); ++pos) {
    ZIMPCurve* pcurve = GetPCurveByIndex(pos);
    if (!pcurve) return nullptr;
    _MPCurves.Append(pcurve);
  }
  return _PCurveCursor >= 1 && _PCurveCursor <= _MPCurves.Size() ? _MPCurves[_PCurveCursor] : nullptr;
}

ZIMPCurve* ZIMTopMHealEdge::GetPCurve(const ZIMTopOpFace* iFace) const {
  ZIM_RETURN_IF_NULL(iFace && _MFaces.Contains(iFace), nullptr);
  return GetPCurveByIndex(_MFaces.Locate(iFace));
}

// Reads the p-curve from the model edge, for the side that the edge has on that face. An index out
// of range throws, while a missing face or p-curve is reported and gives null.
ZIMPCurve* ZIMTopMHealEdge::GetPCurveByIndex(int iIndex, short* oOrientation, ZIMCrvParam* oStart,
                                             ZIMCrvParam* oEnd) const {
  if (iIndex < 1 || iIndex > _MFaces.Size()) ThrowBadTopology();
  const ZIMFace* face = _MFaces[iIndex] ? _MFaces[iIndex]->GetCell() : nullptr;
  ZIM_RETURN_IF_NULL(_Edge && face, nullptr);
  ZIMPCurve* pcurve = _Edge->GetPCurve(face, _Edge->GetSideOnFace(face), oOrientation, oStart, oEnd);
  ZIM_RETURN_IF_NULL(pcurve, nullptr);
  return pcurve;
}

void ZIMTopMHealEdge::SetMGuidePoint(ZIMTopOpVertex* iVertex, std::unique_ptr<ZIMTopMHealGuidePoint> iGuide) {
  // The two tests are equal for a vertex that is at neither end and for one that is at both, as on
  // a closed edge. Either way the guide could not be assigned to one end, so it throws.
  if (!iVertex || !iGuide || IsStartVertex(iVertex) == IsEndVertex(iVertex) || !HasFaces()) ThrowBadTopology();
  std::unique_ptr<ZIMTopMHealGuidePoint>& guide = IsStartVertex(iVertex) ? _StartMGuide : _EndMGuide;
  // A guide is never replaced: the face angles are cached from it and would no longer agree with a
  // new one.
  if (guide) ThrowBadTopology();
  guide = std::move(iGuide);
}

void ZIMTopMHealEdge::Dump() {
  ZIMTopHealEdge::Dump();
  if (const DumpOutput dump(*this, _DumpLevel); dump.IsOn())
    dump.Get() << "\n                                               --- MHealEdge ---";
}

// What only a two-sided edge can do

ZIMShell* ZIMTopMHealEdge::GetShell() const { return Reported(nullptr); }
void ZIMTopMHealEdge::SetShell(ZIMShell*) { ZIMQRXnull(); }
void ZIMTopMHealEdge::LinkFaces() { ZIMQRXnull(); }
void ZIMTopMHealEdge::SetFaces(ZIMTopOpFace*, ZIMTopOpFace*) { ZIMQRXnull(); }
ZIMTopOpFace* ZIMTopMHealEdge::GetFace1() const { return Reported(nullptr); }
ZIMTopOpFace* ZIMTopMHealEdge::GetFace2() const { return Reported(nullptr); }
void ZIMTopMHealEdge::GetHealFaces(ZIMTopHealFace*&, ZIMTopHealFace*&) const { ZIMQRXnull(); }
ZIMSurface* ZIMTopMHealEdge::GetSurf1() const { return Reported(nullptr); }
ZIMSurface* ZIMTopMHealEdge::GetSurf2() const { return Reported(nullptr); }
bool ZIMTopMHealEdge::GetCommonFaces(ZIMTopOpEdge*, std::array<ZIMTopOpFace*, 2>&) { return Reported(false); }
ZIMPCurve* ZIMTopMHealEdge::GetPCurveInFace(const ZIMTopOpFace*, short*, ZIMCrvParam*, ZIMCrvParam*) const {
  return Reported(nullptr);
}
ZIMPCurve* ZIMTopMHealEdge::GetPCurveAndLimits(int, short*, ZIMCrvLimits*) const { return Reported(nullptr); }
std::vector<ZIMMathPoint> ZIMTopMHealEdge::GetVertexPoints(const ZIMTopOpVertex*) {
  return Reported(std::vector<ZIMMathPoint>());
}
ZIMMathPoint ZIMTopMHealEdge::GetVertexPoint(const ZIMTopOpVertex*) { return Reported(ZIMMathPoint()); }
ZIMSurParam ZIMTopMHealEdge::GetVertexPointOnFace(const ZIMTopOpVertex*, const ZIMTopOpFace*) const {
  return Reported(ZIMSurParam());
}
double ZIMTopMHealEdge::GetAngleAtVertex(const ZIMTopOpVertex*) { return Reported(1.0); }
bool ZIMTopMHealEdge::IsSmooth() { return Reported(false); }
void ZIMTopMHealEdge::SetGuidePoint(ZIMTopHealVertex*, std::unique_ptr<ZIMTopHealGuidePoint>) { ZIMQRXnull(); }
void ZIMTopMHealEdge::CreateGuidePointFromPCurves(ZIMTopHealVertex*) { ZIMQRXnull(); }
bool ZIMTopMHealEdge::GetStartGuideGap(double&) const { return Reported(false); }
bool ZIMTopMHealEdge::GetEndGuideGap(double&) const { return Reported(false); }
ZIMMathPoint ZIMTopMHealEdge::ProjectOnNormalPlane(const ZIMMathPoint&, ZIMTopHealVertex*) {
  return Reported(ZIMMathPoint());
}
bool ZIMTopMHealEdge::IsLengthChecked() const { return Reported(false); }
double ZIMTopMHealEdge::GetLengthWithTP() const { return Reported(0.0); }
void ZIMTopMHealEdge::CompleteFreeBorder() { ZIMQRXnull(); }
void ZIMTopMHealEdge::RecoverStoredEndPoints() { ZIMQRXnull(); }
void ZIMTopMHealEdge::HealSharp() { ZIMQRXnull(); }
void ZIMTopMHealEdge::HealSmooth(bool, bool) { ZIMQRXnull(); }
bool ZIMTopMHealEdge::InvalidateHealSmooth() { return Reported(false); }
void ZIMTopMHealEdge::AssignSameSurfacePCurves() { ZIMQRXnull(); }
void ZIMTopMHealEdge::ComputePOECFreeBorder(ZIMTopOpVertex*) { ZIMQRXnull(); }
void ZIMTopMHealEdge::CheckMissingCorners(ZIMTopOpVertex*, ZIMTopHealLoopCorner*, ZIMTopHealLoopCorner*) {
  ZIMQRXnull();
}
// Unlike the queries above, this one returns no neutral value, so a caller that may meet a
// non-manifold edge has to test for it first.
bool ZIMTopMHealEdge::IsLocallySmooth(const ZIMTopOpVertex*) { ThrowBadTopology(); }
