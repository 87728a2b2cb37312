// Limiting elements of a fillet ribbon: the places where its sections stop or start being twisted, the bodies placed
// across the ribbon at a distance from them along the track wire of the second support, and the manual elements that
// the user gave, located on the same wire.

#include <algorithm>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathDirection.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/WireUtilities.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"

namespace {

/// The support whose track wire carries the limiting elements.
inline constexpr int kWireSupport = 2;
inline constexpr const char* kBadLimitingElement = "TopOpInDraftAutomaticLimiting_ERR_6176";

bool HasVertexTrack(ZIMTopRibNuplet* iNuplet) {
  ZIMCell* track = iNuplet->GetTrack(kWireSupport, nullptr);
  return track && track->GetDimension() == kVertexDimension;
}

ZIMEdge* EdgeTrack(ZIMTopRibNuplet* iNuplet) { return ZIMCast<ZIMEdge>(iNuplet->GetTrack(kWireSupport, nullptr)); }

/// The way a manual element faces along the wire: the sign of its face's normal, turned by the face's orientation, by
/// iSide of the face in its shell and by the orientation given, against the wire's tangent at the intersection; 0
/// where either cannot be evaluated.
int OrientationAlongWire(WireUtilities& ioWire, ZIMFace* iFace, const ZIMSurParam& iOnFace, int iWireIndex,
                         const ZIMCrvParam& iParam, short iSide, int iGiven) {
  const std::optional<ZIMMathDirection> normal = iFace->GetSurface()->EvalNormal(iOnFace);
  ZIMMathDirection tangent;
  if (!normal || !ioWire.Evaluate(iWireIndex, iParam, nullptr, &tangent, nullptr)) return 0;
  const double dot = Dot(ZIMMathVector(*normal), ZIMMathVector(tangent)) * iFace->GetOrientation() * iSide * iGiven;
  return dot > 0. ? 1 : (dot < 0. ? -1 : 0);
}

/// The first section from iFrom on whose track on the wire support is the edge and holds the parameter between its
/// ends; iFrom when none does. None when a section's track is not an edge, which it reported.
std::optional<int> SectionHolding(ZIMTopRib& iRib, int iFrom, const ZIMEdge* iEdge, const ZIMCrvParam& iParam) {
  for (int index = iFrom; index < iRib.GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* section = iRib.GetNuplet(index);
    ZIMEdge* track = EdgeTrack(section);
    ZIM_RETURN_IF_NULL(track, std::nullopt);
    if (track != iEdge) continue;
    ZIMCrvParam first, last;
    section->GetEndParam(kBackward, kWireSupport, first);
    section->GetEndParam(kForward, kWireSupport, last);
    const double low = std::min(first.GetValue(), last.GetValue());
    const double high = std::max(first.GetValue(), last.GetValue());
    if (iParam.GetValue() >= low && iParam.GetValue() <= high) return index;
  }
  return iFrom;
}

/// Journals the creation of an element's faces from the faces of the supports on both sides of it: those of the
/// section at iIndex, where its search last started, and of the one behind it, round a closed ribbon.
void ReportElementOrigin(const ZIMBlendRib& iRib, int iIndex, int iOrientation, ZIMBody& iElement,
                         ZIMQRXJournalList& ioJournal) {
  ZIMListPtrZIMGeometry sources;
  int neighbour = iIndex - iOrientation;
  if (iRib.IsClosed() && !iRib.HasIndex(neighbour)) neighbour = iOrientation == 1 ? iRib.GetSize() : 1;
  for (const int at : {iIndex, neighbour}) {
    if (!iRib.HasIndex(at)) continue;
    ZIMTopRibNuplet* section = iRib.GetNuplet(at);
    for (int support = 1; support <= section->GetTool()->GetNbSupports(); ++support) {
      ZIMTopRibSupport* own = section->GetSupp(support);
      if (own->HasSuppCell() && own->GetDimension() == kFaceDimension && !sources.Contains(own->GetSuppCell()))
        sources.Append(own->GetSuppCell());
    }
  }
  ZIMListPtrZIMGeometry results;
  for (ZIMFace* face : iElement.GetFaces()) results.Append(face);
  ioJournal.Report(ZIMQRXJournal::kCreation, sources, results, ZIMQRXJournalInfo(1));
}

}  // namespace

int ZIMBlendRib::GetNumberOfLimitingElements() {
  if (_NbLimitingElements >= 0) return _NbLimitingElements;
  _LimitingElements.clear();
  _NotALECandidates.RemoveAll();
  const int start = GetStartOfRib();
  const int end = GetEndOfRib();
  if (start < 1) {
    _NbLimitingElements = 0;
    return 0;
  }

  std::vector<bool> vertexTrack(static_cast<std::size_t>(GetSize() + 1), false);
  for (int index = start; index <= end; ++index)
    vertexTrack[static_cast<std::size_t>(index)] = HasVertexTrack(GetNuplet(index));
  auto onVertexTrack = [&](int iIndex) { return HasIndex(iIndex) && vertexTrack[static_cast<std::size_t>(iIndex)]; };
  auto movedBack = [&](int iIndex) {
    while (iIndex > 0 && onVertexTrack(iIndex)) --iIndex;
    return iIndex;
  };
  auto movedForward = [&](int iIndex) {
    while (iIndex < end && onVertexTrack(iIndex)) ++iIndex;
    return iIndex;
  };

  int pending = 0;
  bool inTwist = false;
  bool twistedAtStart = false;
  // The limiting elements: the last untwisted section before each twisted run (side -1), the first after it (+1).
  for (int index = start; index <= end; ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    if (!section->IsSutableCandidateForALE()) _NotALECandidates.Append(index);
    if (section->IsTwisted()) {
      if (index == start) twistedAtStart = true;
      if (pending) _LimitingElements.push_back(LimitingElement{movedBack(pending), -1});
      pending = 0;
      inTwist = true;
      continue;
    }
    if (index == end && twistedAtStart && IsClosed() && pending) {
      // The untwisted run that closes the ribbon ends where its twisted start begins.
      _LimitingElements.insert(_LimitingElements.begin(), LimitingElement{movedBack(end), -1});
    } else {
      pending = index;
      if (inTwist) _LimitingElements.push_back(LimitingElement{movedForward(index), +1});
    }
    inTwist = false;
  }
  _NbLimitingElements = CreateWireUtilities(kWireSupport) ? static_cast<int>(_LimitingElements.size()) : 0;
  return _NbLimitingElements;
}

void ZIMBlendRib::GetLimitingElement(int iIndex, double iDistance, ZIMBody*& oElement, short& oOrientation,
                                     ZIMQRXJournalList* iJournal, ZIMListPtrZIMBody* iManualElements,
                                     ZIMRawCollint* iManualOrientations, double* oValues) {
  if (iIndex < 1 || iIndex > static_cast<int>(_LimitingElements.size()) || iDistance < 0)
    ZIMTopOpInError(kBadLimitingElement).Raise();
  if (!_MLELocationDone && iManualElements && iManualOrientations &&
      iManualElements->Size() == iManualOrientations->Size())
    GetMLELocation(iManualElements, iManualOrientations);

  const LimitingElement& element = _LimitingElements[static_cast<std::size_t>(iIndex - 1)];
  const int orientation = element.side;
  int index = element.index;
  int reached = 0;
  ZIMCrvParam reachedParam;
  bool placed = false;
  for (int attempt = 1; attempt <= GetEndOfRib(); ++attempt) {
    ZIMTopRibNuplet* section = GetNuplet(index);
    ZIM_RETURN_IF_NULL(EdgeTrack(section));
    ZIMCrvParam param;
    section->GetEndParam(orientation == 1 ? kBackward : kForward, kWireSupport, param);
    int dir = orientation;
    if (!MoveAlongWire(index, param, iDistance, dir, reached, reachedParam)) break;
    if (AsBlend(GetNuplet(reached))->IsSutableCandidateForALE()) {
      placed = true;
      break;
    }
    // The place reached does not suit: the search starts again one section on.
    index += orientation;
    if (index < GetStartOfRib() || index > GetEndOfRib()) {
      if (GetType() == ZIMRibClosure::kUndecided) break;
      index = index < GetStartOfRib() ? GetEndOfRib() : GetStartOfRib();
    }
  }
  if (placed && _MLELocationDone) placed = CheckALEValidity(reached, reachedParam, static_cast<short>(orientation));

  oElement = nullptr;
  oOrientation = kNoOrientation;
  if (placed) {
    ZIMMathPoint point;
    oElement = AsBlend(GetNuplet(reached))->GetLimitingElement(kWireSupport, reachedParam, &point);
    oOrientation = static_cast<short>(orientation);
    if (oValues) {
      oValues[0] = point.GetX();
      oValues[1] = point.GetY();
      oValues[2] = point.GetZ();
    }
  }

  if (iJournal && oElement) ReportElementOrigin(*this, index, orientation, *oElement, *iJournal);

  if (oValues && iIndex == static_cast<int>(_LimitingElements.size())) {
    for (int support = 1; support <= 3; ++support)
      if (CreateWireUtilities(support)) oValues[2 + support] = GetWireUtilites()->GetTotalLength();
  }
}

void ZIMBlendRib::GetMLELocation(ZIMListPtrZIMBody* iManualElements, ZIMRawCollint* iManualOrientations) {
  ZIM_RETURN_IF_NULL(iManualElements && iManualOrientations);
  _MLELocationDone = true;
  _ManualLimitingElements.clear();
  WireUtilities* wire = _WireUtilities.get();
  ZIM_RETURN_IF_NULL(wire);

  for (int rank = 1; rank <= iManualElements->Size(); ++rank) {
    ZIMBody* body = (*iManualElements)[rank];
    ZIM_RETURN_IF_NULL(body);
    const ZIMListPtrZIMFace faces = body->GetFaces();
    if (faces.Size() != 1) continue;
    ZIMFace* face = faces[1];
    int wireIndex = 0;
    ZIMCrvParam param;
    ZIMSurParam onFace;
    ZIMEdge* edge = nullptr;
    if (!wire->IntersectionIndex(face, wireIndex, &param, &onFace, edge)) continue;
    wireIndex += wire->GetOffset();

    // The element faces the way its face's matter normal, turned as asked, points along the wire.
    short side = 1;
    ZIM_RETURN_IF_NULL(ZIMTopTools::GetShell(face, body, &side));
    const int given = rank <= iManualOrientations->Size() ? (*iManualOrientations)[rank] : 1;
    const int orientation = OrientationAlongWire(*wire, face, onFace, wireIndex, param, side, given);

    const std::optional<int> sectionIndex = SectionHolding(*this, wireIndex, edge, param);
    if (!sectionIndex) return;
    _ManualLimitingElements.push_back(ManualLimitingElement{*sectionIndex, param, orientation});
  }
}

bool ZIMBlendRib::CheckALEValidity(int iIndex, const ZIMCrvParam& /*iParam*/, short iOrientation) {
  ZIM_RETURN_IF_NULL(_WireUtilities, false);
  auto manualAt = [&](int iSection) -> const ManualLimitingElement* {
    for (const ManualLimitingElement& element : _ManualLimitingElements)
      if (element.index == iSection) return &element;
    return nullptr;
  };
  auto automaticAt = [&](int iSection) {
    for (const LimitingElement& element : _LimitingElements)
      if (element.index == iSection) return true;
    return false;
  };
  const int start = GetStartOfRib();
  const int end = GetEndOfRib();

  if (!_WireUtilities->IsClosed()) {
    for (int index = iIndex; index <= end; ++index)
      if (const ManualLimitingElement* manual = manualAt(index)) return manual->side != iOrientation;
    for (int index = iIndex; index >= start; --index)
      if (const ManualLimitingElement* manual = manualAt(index); manual && manual->side == iOrientation) return false;
    return true;
  }

  // Round a closed wire the walks cover one turn; an index beyond the last section comes round to the first.
  const int turn = end - start;
  auto wrapped = [&](int iSection) {
    if (iSection > end) return iSection - end + start - 1;
    if (iSection < start) return iSection + end - start + 1;
    return iSection;
  };
  for (int step = 0; step <= turn; ++step) {
    const int index = wrapped(iIndex + step);
    if (step > 0 && automaticAt(index)) break;
    if (const ManualLimitingElement* manual = manualAt(index)) return manual->side != iOrientation;
  }
  for (int step = 0; step <= turn; ++step) {
    const int index = wrapped(iIndex - step);
    if (step > 0 && automaticAt(index)) break;
    if (const ManualLimitingElement* manual = manualAt(index); manual && manual->side == iOrientation) return false;
  }
  return true;
}
