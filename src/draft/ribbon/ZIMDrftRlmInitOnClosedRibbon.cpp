/*
 * Picks the faces from which a closed draft ribbon is relimited, by intersecting a curve with the
 * surfaces of faces and keeping the points that come first along it. Run marks the initial faces,
 * meets the candidates or the neighbours of the face below the curve, widens by one ring when
 * nothing is met, and lets Tri choose among several faces. The steps pass data mainly through
 * attributes: marks and best points on faces, point lists on surfaces. Faces that receive one are
 * registered, because the destructor reaches both them and their surfaces through that register.
 */
#include "draft/ribbon/ZIMDrftRlmInitOnClosedRibbon.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/process_services.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMSurface.h"
#include "geoops/intersection/ZIMIntersectionCrvSur.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/bad_topology.h"

namespace {

constexpr const char* kMarkRefused = "ERREUR ZIMDrftRlmInitOnClosedRibbon, Marquage";
constexpr const char* kPutRefused = "ERREUR ZIMDrftRlmInitOnClosedRibbon : PutAttribute";
constexpr const char* kAlreadyPut = "ERREUR ZIMDrftRlmInitOnClosedRibbon : Pas d'attribut";
constexpr const char* kUnreadable = "Erreur dans la lecture d'attribut : ZIMDrftRlmInitOnClosedRibbon";

void TraceLine(const char* iText) {
  if (ZIMTopRibObject::GetTraceOption()) Trace(iText);
}

/// Sets the attribute; false when the object does not hold that value afterwards.
bool PutAttribute(ZIMGeometry* ioObject, int iKey, ZIMAttributeValue iValue) {
  // The value is read back because a refusal shows only there. Equality needs the same alternative
  // of the variant as well as the same value.
  ioObject->PutAttribute(iKey, iValue);
  const ZIMAttributeValue* held = ioObject->GetAttribute(iKey);
  return held && *held == iValue;
}

/// The pointer that the attribute holds, or null when it is absent or holds no pointer.
template <class T>
T* GetPointerAttribute(const ZIMGeometry* iObject, int iKey) {
  const ZIMAttributeValue* value = iObject->GetAttribute(iKey);
  void* const* pointer = value ? std::get_if<void*>(value) : nullptr;
  // The cast is unchecked, so T must be the very type whose pointer was turned into void* when the
  // attribute was put under this key.
  return pointer ? static_cast<T*>(*pointer) : nullptr;
}

/// Inside the face or on its border.
bool IsInOrOnFace(short iPosition) { return iPosition == kPositionInside || iPosition == kPositionOnFaceBorder; }

}  // namespace

// Members are initialised in the order of their declaration in the header, not in the order of
// this list. _TopData must stay declared before _TopOp, which is built from it.
ZIMDrftRlmInitOnClosedRibbon::ZIMDrftRlmInitOnClosedRibbon(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                                                           ZIMShell* iShell, ZIMGeoFactory* iFactory,
                                                           const ZIMListPtrZIMFace& iFacesA,
                                                           const ZIMListPtrZIMFace& iFacesB, ZIMFace* iFace,
                                                           ZIMCurve* iCurve, const ZIMCrvLimits& iLimits, int iMode)
    : _MarkKey(ZIMGiveUniqueAttributeKey()),
      _BestPosKey(ZIMGiveUniqueAttributeKey()),
      _BestPocKey(ZIMGiveUniqueAttributeKey()),
      _SurPosKey(ZIMGiveUniqueAttributeKey()),
      _SurPocKey(ZIMGiveUniqueAttributeKey()),
      _Body(iBody),
      _Shell(iShell),
      _Curve(iCurve),
      _CurveLimits(iLimits),
      _Orientation(iMode),
      _InitialFaces(std::make_unique<ZIMListPtrZIMFace>(iFacesA)),
      _Factory(iFactory),
      _FaceBelowCurve(iFace),
      _TopData(iConfig),
      _TopOp(iFactory, _TopData, iBody),
      _CandidateFaces(iFacesB) {
  // The destructor does not run when a constructor throws. Nothing is left behind, since no face
  // has been marked at this point.
  if (!_Body || !_Shell || !_Factory || !_Curve) ThrowRibbonInternalError();
}

// The factory, the registered faces and their surfaces must still exist here, because the clean-up
// goes through them.
ZIMDrftRlmInitOnClosedRibbon::~ZIMDrftRlmInitOnClosedRibbon() { RetireAttribut(); }

ZIMSurface* ZIMDrftRlmInitOnClosedRibbon::GetBestSurParam(ZIMSurParam& oParam) const {
  if (!_BestFound) ThrowBadTopology();
  oParam = _BestSurParam;
  return _BestSurface;
}

// ---- The run -------------------------------------------------------------------------------------------------------

bool ZIMDrftRlmInitOnClosedRibbon::Run(ZIMListPtrZIMFace& oFaces, ZIMRawCollint& oSides) {
  // The initial faces are only marked, so that no neighbour search takes them.
  if (_InitialFaces) Marquage(*_InitialFaces);
  const ZIMListPtrZIMFace met = MeetStartFaces();
  ZIMListPtrZIMFace best;
  // A single face has nothing to be ordered against, so it skips Tri. Two or more are reduced to
  // the best one and those set apart with it.
  if (met.Size() == 1)
    best = met;
  else if (met.Size() > 1)
    Tri(met, best);
  _InitialFaces.reset();
  if (!best.IsEmpty() && !ChooseResultFaces(best)) return true;

  // The caller should pass oFaces empty: the emptiness test, the first face and the number of
  // sides are all taken from oFaces, not from _ResultFaces.
  oFaces.Append(_ResultFaces);
  if (oFaces.IsEmpty()) return false;
  ReadBestPoint(oFaces, oSides);
  return true;
}

ZIMListPtrZIMFace ZIMDrftRlmInitOnClosedRibbon::MeetStartFaces() {
  // The faces to start from: the candidates, or else the neighbours of the face below the curve.
  ZIMListPtrZIMFace starts;
  if (!_CandidateFaces.IsEmpty()) {
    starts = _CandidateFaces;
    // Candidates are marked before they are met, so that the widening below brings in only faces
    // that are not candidates themselves.
    Marquage(starts);
  } else if (_FaceBelowCurve) {
    // The face below the curve gets no mark here. Widening from its neighbours can therefore bring
    // it in, unless it is also one of the initial faces.
    FindAdjFaces(_FaceBelowCurve, starts);
  } else {
    ThrowBadTopology();
  }

  // When none of them meets the curve, the faces around them are tried.
  ZIMListPtrZIMFace met;
  Intersect(starts, met);
  if (met.IsEmpty()) {
    starts.RemoveDuplicates();
    ZIMListPtrZIMFace around;
    for (ZIMFace* face : starts) FindAdjFaces(face, around);
    // FindAdjFaces marks what it appends and skips marked faces, so a face can come twice only
    // when its mark was refused.
    around.RemoveDuplicates();
    if (std::ranges::find(around, nullptr) != around.end()) ThrowRibbonInternalError();
    if (!around.IsEmpty()) Intersect(around, met);
  }
  return met;
}

bool ZIMDrftRlmInitOnClosedRibbon::ChooseResultFaces(const ZIMListPtrZIMFace& iBest) {
  ZIMFace* first = iBest.First();
  ZIM_RETURN_IF_NULL(first, false);
  // Without a readable point the position cannot be judged, so the faces are kept as they are and
  // the neighbours are not tried.
  if (!GetBestPos(first)) {
    TraceLine(kUnreadable);
    _ResultFaces.Append(iBest);
  } else if (GetBestPosition(first) == kPositionOutside) {
    // The point lies beyond the face: a neighbour may hold it, and then competes with the faces already chosen.
    ZIMListPtrZIMFace neighbours;
    for (ZIMFace* face : iBest) FindAdjFaces(face, neighbours);
    ZIMListPtrZIMFace metAround;
    Intersect(neighbours, metAround);
    if (metAround.IsEmpty()) {
      // No neighbour meets the curve, so the first face is kept although its point lies outside
      // it; the other faces of iBest are left out.
      _ResultFaces.Append(first);
    } else {
      // The earlier faces go first, so Tri starts from the previous best one, and takes the speed
      // of the curve at its point.
      ZIMListPtrZIMFace all = iBest;
      all.Append(metAround);
      Tri(all, _ResultFaces);
    }
  } else {
    _ResultFaces.Append(iBest);
  }
  return true;
}

void ZIMDrftRlmInitOnClosedRibbon::ReadBestPoint(const ZIMListPtrZIMFace& iFaces, ZIMRawCollint& oSides) {
  ZIMFace* first = iFaces.First();
  ZIM_RETURN_IF_NULL(first);
  ZIMPointOnSurface* bestPos = GetBestPos(first);
  // On this path no side is appended and _BestFound stays false, so GetBestSurParam still throws.
  if (!bestPos) {
    TraceLine(kUnreadable);
    return;
  }
  // A point on the border of the first face counts as inside it, for every face chosen.
  const short position = GetBestPosition(first);
  const int side = position == kPositionOnFaceBorder ? kPositionInside : position;
  for (int index = 1; index <= iFaces.Size(); ++index) oSides.Append(side);
  _BestSurface = bestPos->GetSurface();
  _BestSurParam = bestPos->GetParam();
  _BestFound = true;
}

// ---- Marks and neighbours ------------------------------------------------------------------------------------------

void ZIMDrftRlmInitOnClosedRibbon::Marquage(const ZIMListPtrZIMFace& iFaces) {
  for (ZIMFace* face : iFaces) {
    // A null face ends the marking, and the faces after it stay unmarked.
    ZIM_RETURN_IF_NULL(face);
    if (!PutAttribute(face, _MarkKey, _MarkLevel)) TraceLine(kMarkRefused);
    // The face is registered even when the mark was refused, since RetireAttribut cleans only
    // registered cells.
    AddCellWithAttribute(face);
  }
}

void ZIMDrftRlmInitOnClosedRibbon::FindAdjFaces(ZIMFace* iFace, ZIMListPtrZIMFace& oFaces) {
  ZIM_RETURN_IF_NULL(iFace);
  for (ZIMEdge* edge : iFace->GetEdges()) {
    ZIMListPtrZIMFace bounded;
    TopologicalBasic::GetBnddFaces(edge, _Body, bounded);
    for (ZIMFace* face : bounded) {
      // Only the presence of the mark counts, not its level: given faces carry 1 and faces found
      // here carry 2, however far the search has widened. A face is also skipped when it belongs
      // to no shell of the body.
      if (face == iFace || !ZIMTopTools::GetShell(face, _Body) || face->GetAttribute(_MarkKey)) continue;
      oFaces.Append(face);
      // Marking at once keeps a face that shares two edges with iFace from being appended twice,
      // and keeps later calls from returning it again.
      if (!PutAttribute(face, _MarkKey, _MarkLevel + 1)) TraceLine(kPutRefused);
      AddCellWithAttribute(face);
    }
  }
}

// ---- Intersections -------------------------------------------------------------------------------------------------

/// The options that one run of Intersect gives every face it meets.
struct ZIMDrftRlmInitOnClosedRibbon::FaceMeeting {
  ZIMSoftwareConfiguration* config = nullptr;
  // Whether the surface limits are given to the operator when it is created, for the first
  // surface.
  bool limitsAtCreation = false;
  // Whether the surface limits are passed along each time the operator moves to another surface.
  bool limitsOnMove = false;
  /// One operator serves all the faces, moved from surface to surface.
  std::unique_ptr<ZIMIntersectionCrvSur> intersection;
};

void ZIMDrftRlmInitOnClosedRibbon::Intersect(const ZIMListPtrZIMFace& iFaces, ZIMListPtrZIMFace& oFaces) {
  FaceMeeting meeting;
  meeting.config = _TopData.GetSoftwareConfiguration();
  meeting.limitsAtCreation = HasLevel(ZIMQRXVersionLevel_DrftRlmInit_UseBoxUVFace_BetterSelectionOfFaces,
                                      meeting.config, "ZIMDrftRlmInitOnClosedRibbon::Intersect");
  meeting.limitsOnMove =
      HasLevel(ZIMQRXVersionLevel_Fillet_R18SP5, meeting.config, "ZIMDrftRlmInitOnClosedRibbon::Intersect");
  for (ZIMFace* face : iFaces) {
    // A null face or surface ends the whole run; the faces already appended to oFaces stay there.
    ZIM_RETURN_IF_NULL(face);
    ZIMSurface* surface = face->GetSurface();
    ZIM_RETURN_IF_NULL(surface);
    // A face on a surface that an earlier face has met reads the points found then.
    std::optional<BestPoint> best = surface->GetAttribute(_SurPosKey) && surface->GetAttribute(_SurPocKey)
                                        ? ReadSurfacePoints(face, surface)
                                        : MeetSurface(meeting, face, surface);
    // No value means that no operator could be made, which would fail for the next faces too, so
    // the run stops. A value with null points means only that this face has no usable point, and
    // the next one is tried.
    if (!best) return;
    if (!best->onSurface || !best->onCurve) continue;
    oFaces.Append(face);
    RecordBestPoint(face, *best);
  }
}

ZIMDrftRlmInitOnClosedRibbon::BestPoint ZIMDrftRlmInitOnClosedRibbon::ReadSurfacePoints(ZIMFace* iFace,
                                                                                        ZIMSurface* iSurface) {
  const SurfacePoints* onSurface = GetPointerAttribute<SurfacePoints>(iSurface, _SurPosKey);
  const CurvePoints* onCurve = GetPointerAttribute<CurvePoints>(iSurface, _SurPocKey);
  // Intersect has seen both attributes on the surface, so a null here means that one of them holds
  // something other than a list.
  if (!onSurface || !onCurve) ThrowRibbonInternalError();
  // Empty lists are cached as well, so a surface that the curve misses is not intersected again
  // for its other faces.
  if (onSurface->Size() != onCurve->Size() || onSurface->IsEmpty()) return {};
  return GetBestPoint(iFace, *onSurface, *onCurve);
}

std::optional<ZIMDrftRlmInitOnClosedRibbon::BestPoint> ZIMDrftRlmInitOnClosedRibbon::MeetSurface(FaceMeeting& ioMeeting,
                                                                                                 ZIMFace* iFace,
                                                                                                 ZIMSurface* iSurface) {
  ZIMSurLimits limits = iSurface->GetLimits();
  if (const ZIMSurLimits* own = iFace->GetLimits()) limits.AddInside(*own);
  std::unique_ptr<ZIMIntersectionCrvSur>& intersection = ioMeeting.intersection;
  if (!intersection) {
    // The operator is created without running, so that the limits can be set before the call to
    // Run below.
    intersection = ZIMCreateIntersection(_Factory, ioMeeting.config, _Curve, iSurface, ZIMSkillValue::kRunOnRequest);
    ZIM_RETURN_IF_NULL(intersection, std::nullopt);
    // The curve limits are set once, at creation; a move to another surface passes only the
    // surface and, at most, its limits.
    intersection->SetLimits(_CurveLimits);
    if (ioMeeting.limitsAtCreation) intersection->SetLimits(limits);
  } else {
    intersection->SetSurface(iSurface, ioMeeting.limitsOnMove ? std::optional<ZIMSurLimits>(limits) : std::nullopt);
  }
  intersection->Run();
  auto onSurface = std::make_unique<SurfacePoints>();
  auto onCurve = std::make_unique<CurvePoints>();
  intersection->BeginningPoint();
  while (intersection->NextPoint()) {
    // Both lists grow together, so the same index in each gives the two views of one intersection.
    // GetBestPoint relies on this pairing.
    onSurface->Append(intersection->GetPointOnSurface());
    onCurve->Append(intersection->GetPointOnCurve());
  }
  const BestPoint best = GetBestPoint(iFace, *onSurface, *onCurve);
  // The surface keeps the points for the faces after this one.
  if (!PutAttribute(iSurface, _SurPosKey, static_cast<void*>(onSurface.get()))) TraceLine(kMarkRefused);
  if (!PutAttribute(iSurface, _SurPocKey, static_cast<void*>(onCurve.get()))) TraceLine(kMarkRefused);
  _SurfacePointLists.push_back(std::move(onSurface));
  _CurvePointLists.push_back(std::move(onCurve));
  // This is needed even when the face has no best point: RetireAttribut reaches the cached lists
  // only through a registered face on this surface.
  AddCellWithAttribute(iFace);
  return best;
}

void ZIMDrftRlmInitOnClosedRibbon::RecordBestPoint(ZIMFace* iFace, const BestPoint& iBest) {
  AddCellWithAttribute(iFace);
  // The first point recorded on a face stays; a second attempt is traced and changes nothing.
  if (iFace->GetAttribute(_BestPocKey))
    TraceLine(kAlreadyPut);
  else if (!PutAttribute(iFace, _BestPocKey, static_cast<void*>(iBest.onCurve)))
    TraceLine(kPutRefused);
  if (iFace->GetAttribute(_BestPosKey))
    TraceLine(kAlreadyPut);
  else if (!PutAttribute(iFace, _BestPosKey, static_cast<void*>(iBest.onSurface)))
    TraceLine(kPutRefused);
}

ZIMDrftRlmInitOnClosedRibbon::BestPoint ZIMDrftRlmInitOnClosedRibbon::GetBestPoint(ZIMFace* iFace,
                                                                                   const SurfacePoints& iOnSurface,
                                                                                   const CurvePoints& iOnCurve) {
  if (iOnSurface.Size() != iOnCurve.Size() || iOnSurface.IsEmpty()) return {};
  BestPoint best{iOnSurface.First(), iOnCurve.First()};
  // A lone point is returned without computing its position, so it may lie outside the face.
  // ChooseResultFaces tests that later.
  if (iOnSurface.Size() == 1) return best;
  ZIM_RETURN_IF_NULL(iFace && best.onSurface && best.onCurve, {});

  short bestPosition = _TopOp.CalculatePosition(iFace, best.onSurface->GetParam());
  for (int index = 2; index <= iOnSurface.Size(); ++index) {
    ZIMPointOnSurface* onSurface = iOnSurface[index];
    ZIMPointOnCurve* onCurve = iOnCurve[index];
    ZIM_RETURN_IF_NULL(onSurface && onCurve, {});
    const short position = _TopOp.CalculatePosition(iFace, onSurface->GetParam());
    // Only -1 replaces the best point, so the earlier one stays on a tie. With _Orientation 1 and
    // points at 0.2 outside, 0.5 inside and 0.7 inside, 0.5 replaces 0.2 because it is on the
    // face, then 0.7 loses because it comes later.
    if (GetBestPointOnSameSurface(best.onSurface, best.onCurve, bestPosition, onSurface, onCurve, position) != -1)
      continue;
    best = {onSurface, onCurve};
    bestPosition = position;
  }
  return best;
}

int ZIMDrftRlmInitOnClosedRibbon::GetBestPointOnSameSurface(const ZIMPointOnSurface* iPos1,
                                                            const ZIMPointOnCurve* iPoc1, short iPosition1,
                                                            const ZIMPointOnSurface* iPos2,
                                                            const ZIMPointOnCurve* iPoc2, short iPosition2) const {
  // A null argument gives 1, which leaves the first point in place.
  ZIM_RETURN_IF_NULL(iPos1 && iPoc1 && iPos2 && iPoc2, 1);

  // A point on the face wins over one beyond it.
  if (IsInOrOnFace(iPosition2) && iPosition1 == kPositionOutside) return -1;
  if (IsInOrOnFace(iPosition1) && iPosition2 == kPositionOutside) return 1;

  // Otherwise the first along the curve.
  const ZIMCrvParam first = iPoc1->GetParam();
  const ZIMCrvParam second = iPoc2->GetParam();
  // The strict comparison comes before the tolerant one, so a second point that is earlier by less
  // than the tolerance still wins. The other direction compares plain values, without tolerance.
  if (_Orientation == 1) {
    if (second < first) return -1;
    return IsEqualForCrvParam(first, second, iPoc1->GetCurve()) ? 0 : 1;
  }
  if (second > first) return -1;
  return second.GetValue() == first.GetValue() ? 0 : 1;
}

// ---- The order along the curve -------------------------------------------------------------------------------------

void ZIMDrftRlmInitOnClosedRibbon::Tri(const ZIMListPtrZIMFace& iFaces, ZIMListPtrZIMFace& oFaces) {
  if (iFaces.IsEmpty()) return;
  ZIMFace* best = iFaces.First();
  ZIM_RETURN_IF_NULL(best);
  const ZIMPointOnCurve* bestPoc = GetBestPoc(best);
  // The first face sets the reference for the others, so without its point on the curve nothing is
  // appended. A later face without one is merely skipped.
  if (!bestPoc) return;
  short bestPosition = GetBestPosition(best);
  double bestValue = bestPoc->GetParam().GetValue();
  // The speed at the first face turns parameter gaps into lengths, for all the faces.
  const double speed = _Curve->EvalAt(bestValue, 1).GetFirstDeriv().Norm();
  const double resolution = _Factory->GetResolution();
  const bool comparesFarFaces = HasLevel(ZIMQRXVersionLevel_DrftRlmInit_UseBoxUVFace_BetterSelectionOfFaces,
                                         _TopData.GetSoftwareConfiguration(), "ZIMDrftRlmInitOnClosedRibbon::Tri");

  ZIMListPtrZIMFace setApart;
  for (int index = 2; index <= iFaces.Size(); ++index) {
    ZIMFace* face = iFaces[index];
    ZIM_RETURN_IF_NULL(face);
    const ZIMPointOnCurve* poc = GetBestPoc(face);
    if (!poc) continue;
    const double value = poc->GetParam().GetValue();
    // The gap is a signed length from the current best point. With values 0.30 and 0.25 and a
    // speed of 40 it is 2.0: later along the curve when _Orientation is 1, earlier otherwise.
    const double gap = (value - bestValue) * speed;
    const short position = GetBestPosition(face);

    const bool isBefore = _Orientation == 1 ? gap < -resolution : gap > resolution;
    if (!isBefore) {
      // Without the far comparison, a face later by more than the resolution is dropped. With it,
      // such a face can still replace a best one whose point lies outside.
      if (std::abs(gap) > resolution && !comparesFarFaces) continue;
      // At the same place, or farther when far faces are compared: a point on its face wins over one beyond it, and
      // points on two borders are kept together.
      if (!IsInOrOnFace(position)) continue;
      // The best point is not outside its face, so a face that is not before it cannot replace it.
      if (bestPosition != kPositionOutside) {
        if (position == kPositionOnFaceBorder && bestPosition == kPositionOnFaceBorder) setApart.Append(face);
        continue;
      }
    }
    best = face;
    bestValue = value;
    bestPosition = position;
  }
  // Output is written only here, so a null face met in the loop leaves oFaces untouched.
  oFaces.Append(best);
  oFaces.Append(setApart);
}

ZIMPointOnSurface* ZIMDrftRlmInitOnClosedRibbon::GetBestPos(const ZIMFace* iFace) const {
  return iFace ? GetPointerAttribute<ZIMPointOnSurface>(iFace, _BestPosKey) : nullptr;
}

ZIMPointOnCurve* ZIMDrftRlmInitOnClosedRibbon::GetBestPoc(const ZIMFace* iFace) const {
  return iFace ? GetPointerAttribute<ZIMPointOnCurve>(iFace, _BestPocKey) : nullptr;
}

// The position is not stored: each call computes it again from the point that the face holds.
short ZIMDrftRlmInitOnClosedRibbon::GetBestPosition(ZIMFace* iFace) const {
  const ZIMPointOnSurface* pos = GetBestPos(iFace);
  return pos ? _TopOp.CalculatePosition(iFace, pos->GetParam()) : kPositionUndetermined;
}

// ---- Attributed cells ----------------------------------------------------------------------------------------------

void ZIMDrftRlmInitOnClosedRibbon::AddCellWithAttribute(ZIMCell* iCell) { _AttributedCells.AppendIfAbsent(iCell); }

int ZIMDrftRlmInitOnClosedRibbon::GetNbCellsWithAttribute() const { return _AttributedCells.Size(); }

ZIMCell* ZIMDrftRlmInitOnClosedRibbon::GetCellWithAttribute(int iIndex) const {
  // RetireAttribut is noexcept and calls this, so a throw there would end the program; its loop
  // keeps the index within the range.
  if (iIndex < 1 || iIndex > _AttributedCells.Size()) ThrowBadTopology();
  return _AttributedCells[iIndex];
}

void ZIMDrftRlmInitOnClosedRibbon::RetireAttribut() noexcept {
  // A cell that cannot be cleaned is reported, and the others are cleaned all the same.
  for (int index = 1; index <= GetNbCellsWithAttribute(); ++index) {
    ZIMCell* cell = GetCellWithAttribute(index);
    if (!cell) {
      ZIMQRXnull();
      continue;
    }
    cell->RemoveAttribute(_MarkKey);
    cell->RemoveAttribute(_BestPocKey);
    cell->RemoveAttribute(_BestPosKey);
    auto* face = ZIMCast<ZIMFace>(cell);
    ZIMSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface) {
      ZIMQRXnull();
      continue;
    }
    // Faces may share a surface. The first one retires its lists, and the later ones find no
    // attribute and do nothing.
    RetireSurfaceList(surface, _SurPosKey, _SurfacePointLists);
    RetireSurfaceList(surface, _SurPocKey, _CurvePointLists);
  }
  _AttributedCells.RemoveAll();
}

template <class Points>
void ZIMDrftRlmInitOnClosedRibbon::RetireSurfaceList(ZIMSurface* iSurface, int iKey,
                                                     std::vector<std::unique_ptr<Points>>& ioOwned) noexcept {
  // The pointer is read before the attribute goes, since it is the key for finding the owner
  // below.
  Points* points = GetPointerAttribute<Points>(iSurface, iKey);
  if (!iSurface->GetAttribute(iKey)) return;
  iSurface->RemoveAttribute(iKey);
  const auto owner = std::ranges::find_if(ioOwned, [points](const auto& iList) { return iList.get() == points; });
  if (owner == ioOwned.end()) return;
  // The points leave the factory before the list that names them is deleted. Another face on this
  // surface may still hold one of them as its best point; its attributes are removed in turn
  // without following the pointer.
  for (auto* point : *points) _Factory->Remove(point);
  ioOwned.erase(owner);
}
