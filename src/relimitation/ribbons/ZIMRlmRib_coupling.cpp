// Two repairs at the end of a relimitation ribbon that build geometry instead of refusing the next section: the
// coupling of two sections whose tracks meet across an edge, through the merged curve of that edge with the face
// between them; and the conversion of the end onto the complementary faces of a loop extension.

#include <algorithm>
#include <memory>
#include <optional>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMCouplingEdgeCrvSur.h"
#include "math/ZIMMathDirection.h"
#include "math/ZIMTolerance.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/relimitation_conversions.h"
#include "ribbon/utilities/relimitation_queries.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

constexpr const char* kCouplingLabel = "ZIMRlmRib::FindCouplingECrvSurface";

/// Whether the surface is one of the supports of the fillet surface.
bool IsSupportOf(const ZIMFilletSurface& iFillet, const ZIMSurface* iSurface) {
  for (int index = 0; index < iFillet.GetNbSupports(); ++index)
    if (iFillet.GetSupportSurface(index) == iSurface) return true;
  return false;
}

/// Whether the faces along the edge meet tangentially: a fillet surface and one of its own supports.
bool IsTangentCase(const ZIMSurface* iFirst, const ZIMSurface* iSecond, const ZIMSurface* iBetween) {
  if (const auto* fillet = ZIMCast<ZIMFilletSurface>(iBetween))
    return IsSupportOf(*fillet, iFirst) || IsSupportOf(*fillet, iSecond);
  if (const auto* fillet = ZIMCast<ZIMFilletSurface>(iFirst))
    if (IsSupportOf(*fillet, iSecond) || IsSupportOf(*fillet, iBetween)) return true;
  if (const auto* fillet = ZIMCast<ZIMFilletSurface>(iSecond))
    if (IsSupportOf(*fillet, iFirst) || IsSupportOf(*fillet, iBetween)) return true;
  return false;
}

/// The face that a support stands for: the face its loop extension continues, else its own cell.
ZIMCell* StandsFor(const ZIMTopRibSupport& iSupport) {
  if (ZIMFace* initial = iSupport.GetOldSuppCell()) return initial;
  return iSupport.GetSuppCell();
}

void TraceOverlap() {
  if (ZIMTopRibObject::GetTraceOption())
    ZIMQRXOutput::GetOut() << "YKE_Overlap détecté dans ZIMRlmRib::FindCouplingEdgeCrvSurface";
}

/// The coupling of two sections, support by support.
class EdgeCoupling {
 public:
  enum class Outcome { kCoupled, kNotCoupled, kFailed };

  EdgeCoupling(ZIMRlmRib& ioRibbon, ZIMTopRibNuplet& ioFirst, int iFirstSide, ZIMTopRibNuplet& ioSecond,
               int iSecondSide)
      : _Ribbon(ioRibbon),
        _First(ioFirst),
        _FirstSide(iFirstSide),
        _Second(ioSecond),
        _SecondSide(iSecondSide),
        _Config(ioRibbon.GetSoftwareConfiguration()),
        _Body(ioRibbon.GetCreationBody()),
        _Factory(ioRibbon.GetFactory()) {}

  /// Tries on the support i: the contacts on it cross one edge, and the contacts on the other support give the face
  /// between the two.
  Outcome TryOnSupport(int iSupport, ZIMJointRecord& ioRecord) {
    // The gap is the coupling's, not the support's: what one support widened stays for the next.
    _Support = iSupport;
    _Vertex = nullptr;
    _First.GetSupContact(_FirstSide, ZIMTopRibPropagation::kNormal, iSupport, &_Own[0]);
    _Second.GetSupContact(_SecondSide, ZIMTopRibPropagation::kNormal, iSupport, &_Own[1]);
    _First.GetSupContact(_FirstSide, ZIMTopRibPropagation::kNormal, 3 - iSupport, &_Other[0]);
    _Second.GetSupContact(_SecondSide, ZIMTopRibPropagation::kNormal, 3 - iSupport, &_Other[1]);

    if (!FindEdge()) return Outcome::kNotCoupled;
    if (const std::optional<Outcome> failed = FindPointsOnEdge()) return *failed;
    if (!FindFaces() || !FindFaceBetween()) return Outcome::kNotCoupled;
    return Couple(ioRecord);
  }

 private:
  ZIMTopRibNuplet& Section(int iRank) const { return iRank == 0 ? _First : _Second; }

  /// The edge that both contacts leave through, or that one leaves through and the other by one of its vertices.
  bool FindEdge() {
    ZIMCell* first = _Own[0].GetLinkCell();
    ZIMCell* second = _Own[1].GetLinkCell();
    if (first && first == second && ZIMCast<ZIMEdge>(first) && first != _First.GetTrack(_Support) &&
        first != _Second.GetTrack(_Support)) {
      _Edge = ZIMCast<ZIMEdge>(first);
      return true;
    }
    for (int rank = 0; rank < 2; ++rank) {
      auto* vertex = ZIMCast<ZIMVertex>(rank == 0 ? first : second);
      auto* edge = ZIMCast<ZIMEdge>(rank == 0 ? second : first);
      if (!vertex || !edge || !vertex->IsOnBoundaryOf(edge)) continue;
      _Edge = edge;
      _Vertex = vertex;
      _VertexRank = rank;
      ComputeGapOnVertex(_Config, vertex, _Body, _Gap);
      return true;
    }
    return false;
  }

  std::optional<Outcome> FindPointsOnEdge() {
    _Curve = _Edge->GetCurve();
    ZIM_RETURN_IF_NULL(_Curve, Outcome::kFailed);
    for (int rank = 0; rank < 2; ++rank) {
      ZIMVertex* vertex = _Vertex && _VertexRank == rank ? _Vertex : _Own[rank].GetEndVertex();
      _Points[rank] = vertex ? TopologicalBasic::GetGeometryOn(vertex, _Edge) : nullptr;
      ZIM_RETURN_IF_NULL(_Points[rank], Outcome::kFailed);
      _OnEdge[rank] = _Points[rank]->GetMathPoint();
    }
    _Edge->GetPoints(_EdgeEnds[0], _EdgeEnds[1]);
    ZIM_RETURN_IF_NULL(_EdgeEnds[0] && _EdgeEnds[1], Outcome::kFailed);
    return std::nullopt;
  }

  /// The faces on which the two contacts lie, and the edge's curves on them.
  bool FindFaces() {
    for (int rank = 0; rank < 2; ++rank) _Faces[rank] = ZIMCast<ZIMFace>(_Own[rank].GetBaseCell());
    if (HasLevel(ZIMQRXVersionLevel_Relim_FindCouplingOnSameFace, _Config, kCouplingLabel)) {
      if (!_Faces[0]) return false;
      if (_Faces[0] == _Faces[1] && _First.GetEndVertex(-_FirstSide, 1) == _Second.GetEndVertex(-_SecondSide, 1))
        return false;
    }
    if (!_Faces[0] || !_Faces[1]) return false;
    for (int rank = 0; rank < 2; ++rank) {
      _OnFaces[rank] = TopologicalBasic::GetGeometryOn(_Config, _Edge, _Faces[rank]);
      if (!_OnFaces[rank]) return false;
    }
    return true;
  }

  /// The face between the two, on which the merged curve is to lie, with the places of the two contacts on it.
  bool FindFaceBetween() {
    ZIMFace* first = ZIMCast<ZIMFace>(_Other[0].GetBaseCell());
    ZIMFace* second = ZIMCast<ZIMFace>(_Other[1].GetBaseCell());
    if (first && first == second && first != _Faces[0] && first != _Faces[1]) {
      _Between = first;
      _Other[0].GetSurParam(_Config, _Between, _OnBetween[0]);
      _Other[1].GetSurParam(_Config, _Between, _OnBetween[1]);
    } else if (HasLevel(ZIMQRXVersionLevel_Rib_Relim_CouplingNewStep, _Config, kCouplingLabel) && first && second &&
               first != second && _Faces[0] == _Faces[1]) {
      // One of the two crosses an edge onto the other's face.
      ZIMCell* firstLink = _Other[0].GetLinkCell();
      ZIMCell* secondLink = _Other[1].GetLinkCell();
      if ((firstLink != nullptr) == (secondLink != nullptr)) return false;
      auto* crossed = ZIMCast<ZIMEdge>(firstLink ? firstLink : secondLink);
      if (!crossed) return false;
      const int across = firstLink ? 0 : 1;
      _Between = across == 0 ? second : first;
      _Other[1 - across].GetSurParam(_Config, _Between, _OnBetween[1 - across]);
      if (!TopologicalBasic::GetGeometryOn(_Config, crossed, _Between) ||
          !TopologicalBasic::GetGeometryOn(_Config, _Between, crossed, _Other[across].GetEndVertex(),
                                           _OnBetween[across]))
        return false;
      if (ZIMEdgeCurve* curve = crossed->GetCurve()) _Gap = std::max(_Gap, curve->GetGap());
    } else {
      return false;
    }

    // A skin whose border is off the face between by more than the resolution on one side only widens the gap.
    const double resolution = _Factory->GetResolution(ZIMResolutionKind::kLength);
    ZIMSurface* surface = _Between->GetSurface();
    ZIM_RETURN_IF_NULL(surface, false);
    const double firstDistance = _OnEdge[0].DistanceTo(surface->EvalPoint(_OnBetween[0]));
    const double secondDistance = _OnEdge[1].DistanceTo(surface->EvalPoint(_OnBetween[1]));
    if (HasLevel(ZIMQRXVersionLevel_Rib_Relim_CouplingWithGapOnSkin, _Config, kCouplingLabel) &&
        ((firstDistance <= resolution && secondDistance >= resolution) ||
         (secondDistance <= resolution && firstDistance >= resolution)))
      _Gap = std::max(_Gap, std::max(firstDistance, secondDistance));
    return true;
  }

  Outcome Couple(ZIMJointRecord& ioRecord) {
    ZIMSurface* surface = _Between->GetSurface();
    ZIMCouplingEdgeCrvSur coupling(_Factory, _Config, _Curve, _EdgeEnds[0], _EdgeEnds[1], _OnFaces[0], _OnFaces[1],
                                   surface);
    coupling.SetInputData(_Points[0], _OnFaces[0], _OnBetween[0], _Points[1], _OnFaces[1], _OnBetween[1]);
    coupling.SetTangentCase(IsTangentCase(_Faces[0]->GetSurface(), _Faces[1]->GetSurface(), surface));
    coupling.SetGapVertex(_Gap);
    coupling.Run();
    ZIMPCurve* onSurface = nullptr;
    ZIMEdgeCurve* merged = coupling.GetCoupling() ? coupling.GetMergedCurve(onSurface) : nullptr;
    if (!merged) return Outcome::kNotCoupled;
    // The merged curve stays only when the coupling is kept.
    ZIMScopedGeometry<ZIMEdgeCurve> mergedScope(merged, ZIMRemoveMode::kWithDependencies);
    if (ZIMTopRibObject::GetTraceOption())
      ZIMQRXOutput::GetOut() << "YKE_CHECKCONTINUITY MergedCurve Cree avec Gap = " << merged->GetGap()
                             << " sur une EC de gap = " << _Curve->GetGap() << "\n";

    // The orientation of the merged curve along the first section's direction.
    const ZIMScopedGeometry<ZIMPointOnEdgeCurve> first(coupling.GetCorrespondingPOEC(_Points[0]));
    const ZIMScopedGeometry<ZIMPointOnEdgeCurve> second(coupling.GetCorrespondingPOEC(_Points[1]));
    ZIM_RETURN_IF_NULL(first.Get() && second.Get(), Outcome::kFailed);
    const double tolerance = ZIMGetTolerance(_Factory).GetParameterTolerance();
    const double difference = first->GetParam() - second->GetParam();
    short orientation = 1;
    if ((difference >= tolerance && _FirstSide == kForward) || (-difference >= tolerance && _FirstSide == kBackward))
      orientation = -1;

    ZIMMathDirection atStart, atEnd;
    if (!TangentToCurve(merged, merged->GetStartLimit(), atStart) ||
        !TangentToCurve(merged, merged->GetEndLimit(), atEnd))
      return Outcome::kNotCoupled;
    ZIMMathVector startTangent = atStart, endTangent = atEnd;
    if (orientation == -1) {
      startTangent = -startTangent;
      endTangent = -endTangent;
    }
    if (const std::optional<Outcome> overlap = CheckOverlap(startTangent, endTangent)) return *overlap;

    Record(ioRecord, merged, orientation);
    mergedScope.Keep();
    return Outcome::kCoupled;
  }

  /// A coupling whose merged curve runs back over the tracks is undone; nothing when it stands.
  std::optional<Outcome> CheckOverlap(const ZIMMathVector& iStartTangent, const ZIMMathVector& iEndTangent) {
    ZIM_RETURN_IF_NULL(_First.GetTrack(_Support) && _Second.GetTrack(_Support), Outcome::kFailed);
    ZIMEdge* tracks[2] = {_First.GetTrackEdge(_Support), _Second.GetTrackEdge(_Support)};
    if (!tracks[0] || !tracks[1]) {
      if (ZIMTopRibObject::GetTraceOption())
        ZIMQRXOutput::GetOut() << "YKE_Degenerated_Track détectée dans ZIMRlmRib::FindCouplingEdgeCrvSurface";
      TraceOverlap();
      return Outcome::kNotCoupled;
    }
    ZIMPointOnEdgeCurve* ends[2] = {_First.GetEndPointOnEdgeCurve(_FirstSide, _Support),
                                    _Second.GetEndPointOnEdgeCurve(_SecondSide, _Support)};
    ZIM_RETURN_IF_NULL(ends[0] && ends[1], Outcome::kFailed);

    double along[2] = {0, 0};
    const ZIMMathVector* tangents[2] = {&iStartTangent, &iEndTangent};
    for (int rank = 0; rank < 2; ++rank) {
      ZIMMathVector trackTangent;
      EvalOnEdge(tracks[rank], ends[rank]->GetParam(), kCellDirection, nullptr, &trackTangent);
      along[rank] = Section(rank).GetOrientation() * Dot(trackTangent, *tangents[rank]);
    }
    const double tolerance = ZIMGetTolerance(_Factory).GetScalarEpsilon();
    const auto isExportedEnd = [&](ZIMTopRibNuplet& iNuplet) {
      const int index = _Ribbon.GetNupletIndex(&iNuplet);
      return index != 0 && (index == _Ribbon.LastExported(_FirstSide) || index == _Ribbon.LastExported(_SecondSide));
    };
    const bool isUndone = (isExportedEnd(_First) && along[1] <= -tolerance) ||
                          (isExportedEnd(_Second) && along[0] <= -tolerance) ||
                          (along[0] <= -tolerance && along[1] <= -tolerance);
    if (!isUndone) return std::nullopt;
    TraceOverlap();
    return Outcome::kNotCoupled;
  }

  void Record(ZIMJointRecord& ioRecord, ZIMEdgeCurve* iMerged, short iOrientation) {
    if (!ioRecord) ioRecord = std::make_unique<ZIMTopRibNupletConnexion>(_First.GetDimension());
    ZIMTopRibSupport* onFirst = _First.GetSupp(_Support);
    ZIMTopRibSupport* onSecond = _Second.GetSupp(_Support);
    if (_Vertex) {
      // Across a vertex the two supports become the one that the edge bounds.
      const bool boundsFirst = _Edge->IsOnBoundaryOf(StandsFor(*onFirst));
      const bool boundsSecond = _Edge->IsOnBoundaryOf(StandsFor(*onSecond));
      if (boundsFirst && !boundsSecond)
        onSecond = onFirst;
      else if (boundsSecond && !boundsFirst)
        onFirst = onSecond;
      else if (!boundsFirst && !boundsSecond)
        ThrowInternalError(kCodeImpossibleState);
    }
    ioRecord->SetSupp(_Support - 1, std::make_unique<ZIMTopRibSuppConnexion>(iMerged, iOrientation, onFirst, onSecond));

    const int other = 3 - _Support;
    ZIMTopRibSupport* otherFirst = _First.GetSupp(other);
    ZIMTopRibSupport* otherSecond = _Second.GetSupp(other);
    if (_Vertex && otherFirst->GetSuppCell() != otherSecond->GetSuppCell()) {
      if (otherFirst->GetSuppCell() == _Between)
        otherSecond = otherFirst;
      else if (otherSecond->GetSuppCell() == _Between)
        otherFirst = otherSecond;
    }
    ioRecord->SetSupp(other - 1,
                      std::make_unique<ZIMTopRibSuppConnexion>(nullptr, kNoOrientation, otherFirst, otherSecond));
  }

  ZIMRlmRib& _Ribbon;
  ZIMTopRibNuplet& _First;
  const int _FirstSide;
  ZIMTopRibNuplet& _Second;
  const int _SecondSide;
  ZIMSoftwareConfiguration* _Config;
  ZIMBody* _Body;
  ZIMGeoFactory* _Factory;

  int _Support = 0;
  ZIMSupContact _Own[2];
  ZIMSupContact _Other[2];
  double _Gap = 0;
  ZIMEdge* _Edge = nullptr;
  /// In the vertex case, the vertex through which the contact of that rank leaves.
  ZIMVertex* _Vertex = nullptr;
  int _VertexRank = 0;
  ZIMEdgeCurve* _Curve = nullptr;
  ZIMPointOnEdgeCurve* _Points[2] = {nullptr, nullptr};
  ZIMMathPoint _OnEdge[2];
  ZIMPointOnEdgeCurve* _EdgeEnds[2] = {nullptr, nullptr};
  ZIMFace* _Faces[2] = {nullptr, nullptr};
  ZIMPCurve* _OnFaces[2] = {nullptr, nullptr};
  ZIMFace* _Between = nullptr;
  ZIMSurParam _OnBetween[2];
};

/// The support at which the end section turns into in-sections on a loop extension of at least two complementary
/// faces that it shares with the next solution, reached across the link through which the end leaves; 0 when there
/// is none. The in-sections fill oLists; a conversion that fails, or gives other than one list, throws
/// kCodeImpossibleState.
int ConvertOnSharedLoop(int iDir, ZIMTopRibNuplet* iReference, ZIMTopRibNuplet* iNext,
                        const ZIMList<ZIMLoopExtension*>& iReferenceLoops, const ZIMList<ZIMLoopExtension*>& iNextLoops,
                        ZIMRlmMacroTool* iMacroTool, ZIMArrayOfNupletsLists& oLists) {
  for (int slot = 1; slot <= 2; ++slot) {
    ZIMLoopExtension* extension = slot <= iNextLoops.Size() ? iNextLoops[slot] : nullptr;
    if (!extension || slot > iReferenceLoops.Size() || iReferenceLoops[slot] != extension ||
        extension->GetNbComplFaces() < 2)
      continue;
    if (!(iNext->GetSupp(slot)->GetSolType() & kSolOut)) continue;
    ZIMCell* link = iNext->GetSupContact(-iDir, slot).GetLinkCell();
    if (!link) continue;
    ZIMListPtrZIMFace adjacent;
    extension->GetAdjComplFaces(link, adjacent);
    ZIMFace* beyond = nullptr;
    for (ZIMFace* face : adjacent)
      if (face != iNext->GetSupp(slot)->GetSuppCell()) beyond = face;
    if (!beyond || beyond != iReference->GetSupp(slot)->GetSuppCell()) continue;
    ZIMTopRibNuplet* reference = iReference;
    if (!ConvertOutNupletToInNupletOnSameLoop(iDir, iNext, slot, reference, oLists, iMacroTool) ||
        oLists.GetNbLists() != 1)
      ThrowInternalError(kCodeImpossibleState);
    return slot;
  }
  return 0;
}

}  // namespace

bool ZIMRlmRib::FindCouplingECrvSurface(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond,
                                        int iSecondSide, ZIMJointRecord& ioRecord) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond, false);
  iFirst->GetTool();
  auto* section = ToRlmNuplet(iFirst);
  const int nbSupports = iFirst->GetDimension();
  const int skin = section ? section->GetSkinIndex() : 0;
  if (skin < 1 || skin > nbSupports || iSecond->GetDimension() != nbSupports) return false;

  // The relimiting support first, then the skin.
  EdgeCoupling coupling(*this, *iFirst, iFirstSide, *iSecond, iSecondSide);
  for (const int support : {3 - skin, skin}) {
    switch (coupling.TryOnSupport(support, ioRecord)) {
      case EdgeCoupling::Outcome::kCoupled: return true;
      case EdgeCoupling::Outcome::kFailed: return false;
      case EdgeCoupling::Outcome::kNotCoupled: break;
    }
  }
  return false;
}

// ---- Conversion on a loop extension

bool ZIMRlmRib::CanConvertNupletOnLoopExtension(int iDir, ZIMTopRibNuplet* iReference, ZIMTopRibNuplet*& ioNext,
                                                int& ioIndex) {
  ZIM_RETURN_IF_NULL(iReference && ioNext, false);
  ZIM_RETURN_IF_NULL(iReference->GetDimension() == ioNext->GetDimension(), false);
  if (iReference->GetDimension() != 2) return false;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);

  ZIMListPtrZIMTopRibSupport referenceSupports, nextSupports;
  ZIMList<ZIMLoopExtension*> referenceLoops, nextLoops;
  if (!NupletSuppOnSameLoopWithAtLeastOneMultiComplLoop(iReference, ioNext, referenceSupports, nextSupports,
                                                        referenceLoops, nextLoops))
    return false;

  // The in-sections on the same loop that the next section turns into.
  ZIMArrayOfNupletsLists lists;
  const int support = ConvertOnSharedLoop(iDir, iReference, ioNext, referenceLoops, nextLoops, macroTool, lists);
  if (support == 0) return false;
  ZIMListPtrZIMTopRibNuplet& converted = lists.GetList(1);
  if (!KeepConvertedSectionsNotInRibbon(iDir, support, converted, ioNext, ioIndex)) return false;

  // The converted sections replace the next section and what lies beyond it.
  int from = GetNupletIndex(ioNext) - iDir;
  RemoveFrom(from, iDir, true);
  ioNext = nullptr;
  int at = iDir == kForward ? GetEndOfRib() : std::max(1, GetStartOfRib() - 1);
  int first = 1, lastPosition = converted.Size();
  InsertAt(at, iDir, nullptr, converted, first, lastPosition, false, nullptr);
  return true;
}

bool ZIMRlmRib::KeepConvertedSectionsNotInRibbon(int iDir, int iSupport, ZIMListPtrZIMTopRibNuplet& ioConverted,
                                                 ZIMTopRibNuplet*& ioNext, int& ioIndex) {
  const int otherEnd = iDir == kForward ? GetStartOfRib() : GetEndOfRib();
  bool isConverted = false;
  int stop = 0;
  ZIMTopRibNuplet* last = nullptr;
  for (int position = 1; position <= ioConverted.Size() && stop == 0; ++position) {
    ZIMTopRibNuplet* nuplet = ioConverted[position];
    if (!nuplet) continue;
    if (!Contains(nuplet, &ioConverted, kIgnoreConfusion, GetStartOfRib(), GetEndOfRib(), nullptr, false)) {
      SetContactOnInitialFaceOfLoopExtension(iDir, iSupport, otherEnd, GetNupletIndex(ioNext), nuplet);
      isConverted = true;
      continue;
    }
    stop = position;
    if (position == 1) {
      // The next section is already in the ribbon, in another form: it goes.
      RemoveNuplet(GetNupletIndex(ioNext), false);
      ioNext = nullptr;
      if (iDir == kBackward) {
        --_StartOfRib;
        --ioIndex;
      }
      last = GetNuplet(iDir == kBackward ? GetStartOfRib() : GetEndOfRib());
    } else {
      last = ioConverted[position - 1];
      if (iDir == kBackward) ioIndex += position - GetNupletIndex(ioNext) - 1;
    }
  }
  if (last) last->SetSigmaNuplet(iDir);
  if (stop != 0) {
    for (int position = stop; position <= ioConverted.Size(); ++position) delete ioConverted[position];
    ioConverted.Resize(stop - 1);
  }
  return isConverted;
}
