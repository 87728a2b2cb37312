// The repair run over the twisted zones of a fillet ribbon: preparation of the zones, then one fill per zone.

#include <cmath>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/distance/nearest_point.h"
#include "math/ZIMTolerance.h"
#include "relimitation/operator/candidate_contact_sides.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/edge_lengths.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// The debug channel that stops at the check of a double twist.
constexpr int kTwistCheckChannel = 1;
constexpr int kCrossingPasses = 8;
constexpr int kMaxCollapseSweeps = 256;

/// The length tolerance of the zone edits: the resolution of the factory's tolerance object.
double LengthTolerance(ZIMBlendRib* iRib) { return ZIMGetTolerance(iRib->GetFactory()).GetResolution(); }

ZIMBlendNuplet* BlendSection(ZIMBlendRib* iRib, int iIndex) {
  return iRib->HasIndex(iIndex) ? ToBlendNuplet(iRib->GetNuplet(iIndex)) : nullptr;
}

}  // namespace

void ZIMTopRibUnTwist::ProcessTwists(ZIMShell* iShell, ZIMFillFunction iFillFunction, bool iInnerTwistFill,
                                     ZIMQRXJournalList* iJournal, bool iSegmented) {
  _Shell = iShell;
  ZIM_RETURN_IF_NULL(_Rib);
  ZIMBody* body = _Rib->GetCreationBody();
  if (!_FillShell && body) {
    _FillShell = body->CreateShell(ZIMLocation::kFull);
    body->AddDomain(_FillShell, ZIMLocation::kFull);
  }

  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  out << "********** Start UnTwist Processing *****************" << std::endl;
  out << " Rib start = " << _Rib->GetStartOfRib() << "   Rib end = " << _Rib->GetEndOfRib()
      << (_Rib->GetType() == ZIMRibClosure::kClosed ? "  Closed" : "   Open") << std::endl;
  for (int zone = 1; zone <= GetNbZones(); ++zone) {
    const Zone& data = _Zones[zone - 1];
    out << " Twist to process " << zone << " from Nuplet " << data.first << " to Nuplet " << data.last
        << " SmoothTrack = " << data.kind << " Op = " << static_cast<const void*>(data.fill.get()) << std::endl;
  }

  // Inner twists first: they need room on both sides, where the ribbon is still sound.
  if (iFillFunction) {
    for (int zone = 1; zone <= GetNbZones(); ++zone) {
      if (_Zones[zone - 1].kind != ZIMBlendGeoNuplet::kTwistInner || _Zones[zone - 1].fill) continue;
      ExtendInnerTwist(zone, iJournal, false);
      CollapseTracksOnKeepEdge(zone, iJournal);
    }
  }
  ProcessBothSidesDraftInnerTwists(iJournal);
  for (int pass = 1; pass <= kCrossingPasses; ++pass)
    if (IntersectTracks(pass, iJournal)) break;
  _Rib->FixDegeneratedTracks(0, 0, false);
  RunFlatTwistDeformation(iJournal);
  ExtendDoubleTwist(iJournal);

  // The fills: the zones without a smooth track first, then the others.
  for (const FillPass pass : {FillPass::kWithoutSmoothTrack, FillPass::kWithSmoothTrack})
    FillZones(pass, iFillFunction, iInnerTwistFill, iJournal);
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_RelimOnUntwistedTracks, _Config, "ZIMTopRibUnTwist") && iSegmented &&
      iJournal)
    ReportFillEdges(*iJournal);
  KeepZoneSections();
  out << "********** End   UnTwist Processing *****************" << std::endl;
}

void ZIMTopRibUnTwist::FillZones(FillPass iPass, ZIMFillFunction iFillFunction, bool iInnerTwistFill,
                                 ZIMQRXJournalList* iJournal) {
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  std::optional<ZIMError> retained;
  for (int zone = 1; zone <= GetNbZones(); ++zone) {
    Zone& data = _Zones[zone - 1];
    const bool hasSmoothTrack = data.kind > 0;
    if (data.fill || hasSmoothTrack != (iPass == FillPass::kWithSmoothTrack)) continue;
    const bool innerFlag = data.kind == ZIMBlendGeoNuplet::kTwistInner && data.innerFill;
    int first = data.first, last = data.last;
    for (int pos = 1; pos <= _InsertedNuplets.Size(); ++pos) {
      if (_InsertedNuplets[pos] <= data.first) ++first;
      if (_InsertedNuplets[pos] <= data.last) ++last;
    }
    data.fill.reset(new ZIMTopRibUnTwistVFill(_Rib, _SideToKeep, _Shell, _FillShell, first, last, data.contacts.get(),
                                              data.kind, innerFlag, iFillFunction, iInnerTwistFill, iJournal));
    out << " Twist processing " << zone << " from Nuplet " << data.first << " to Nuplet " << data.last
        << " SmoothTrack = " << data.kind << " Op = " << static_cast<const void*>(data.fill.get()) << std::endl;
    try {
      if (GetTraceOption()) out << "ZIMTopRibUnTwist: Start Processing Twist number " << zone << " ..." << std::endl;
      FillOf(zone).Run();
      // The fills of this system insert no section into the ribbon, so that _InsertedNuplets stays as it is.
    } catch (const ZIMError& error) {
      if (!retained) {
        retained = error;
        out << "ZIMTopRibUnTwist:Processing Twist number " << zone << " returned exception " << error.GetMessage()
            << std::endl;
      }
    }
  }
  if (retained) {
    if (retained->IsAKindOf("VovodadezudOdizuduveInternalError"))
      throw ZIMTopOpIntError("TopOpIntTwistedRibbon ", "ZIMVovodadezudOdizuduve");
    retained->Raise();
  }
}

void ZIMTopRibUnTwist::ReportFillEdges(ZIMQRXJournalList& ioJournal) {
  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMCell cells;
  CollectFillCells(edges, cells);
  for (int pos = 1; pos <= edges.Size(); ++pos) {
    ZIMListPtrZIMGeometry sources, results;
    if (pos <= cells.Size()) sources.Append(cells[pos]);
    results.Append(edges[pos]);
    ioJournal.Report(ZIMQRXJournal::kCreation, sources, results, ZIMQRXJournalInfo(1));
  }
}

void ZIMTopRibUnTwist::KeepZoneSections() {
  for (Zone& data : _Zones) {
    data.firstPtr = _Rib->HasIndex(data.first) ? _Rib->GetNuplet(data.first) : nullptr;
    data.lastPtr = _Rib->HasIndex(data.last) ? _Rib->GetNuplet(data.last) : nullptr;
    if (data.beforeCrossing > 0 && _Rib->HasIndex(data.beforeCrossing))
      data.beforeCrossingPtr = _Rib->GetNuplet(data.beforeCrossing);
    if (data.afterCrossing > 0 && _Rib->HasIndex(data.afterCrossing))
      data.afterCrossingPtr = _Rib->GetNuplet(data.afterCrossing);
  }
}

void ZIMTopRibUnTwist::ProcessBothSidesDraftInnerTwists(ZIMQRXJournalList* iJournal) {
  ZIM_RETURN_IF_NULL(_Rib);
  ZIMBlendMacroTool* macroTool = _Rib->GetBlendMacroTool();
  if (!macroTool || macroTool->GetBlendType() != kBothSidesDraftBlend) return;
  for (int zone = 1; zone <= GetNbZones(); ++zone) {
    Zone& data = _Zones[zone - 1];
    if (data.kind != ZIMBlendGeoNuplet::kTwistInner || data.fill) continue;
    data.innerFill = false;
    const int guide = macroTool->GetPosGuide(1);
    if (!SmoothZShapedTrack(zone, guide, true)) {
      ExtendInnerTwist(zone, iJournal, true);
      SmoothZShapedTrack(zone, guide, false);
    }
  }
}

// ---- Flat twists

namespace {

/// A crossing contact whose vertex was taken off its face for the flat-twist stages, and where to put it back.
struct UnsetContact {
  ZIMFace* face = nullptr;
  ZIMEdge* edge = nullptr;
  ZIMVertex* vertex = nullptr;
  ZIMPointOnEdgeCurve* point = nullptr;
};

/// Runs one stage for one zone; an error that the filter absorbs only ends that zone's stage.
template <class Stage>
void RunGuarded(Stage&& iStage) {
  try {
    iStage();
  } catch (const ZIMError& error) {
    if (!ZIMTopRibObject::FilteredFlush(error)) throw;
  }
}

/// Takes the vertices of a zone's two crossing contacts off their faces, and appends at once what is needed to put
/// each back, so that an error after the first leaves it to be put back.
void UnsetCrossingContacts(ZIMSupContact* ioContacts, ZIMTopologicalOperator& ioTopOperator,
                           std::vector<UnsetContact>& ioUnset) {
  for (int side = 0; side < 2; ++side) {
    ZIMSupContact& contact = ioContacts[side];
    auto* face = ZIMCast<ZIMFace>(contact.GetBaseCell());
    auto* edge = ZIMCast<ZIMEdge>(contact.GetLinkCell());
    if (!face || !edge || !contact.GetEndVertex()) continue;
    UnsetContact entry{face, edge, contact.GetEndVertex(),
                       TopologicalBasic::GetGeometryOn(contact.GetEndVertex(), edge)};
    ioTopOperator.UnsetCutting(face, edge, kSideUnknown, entry.vertex);
    ioUnset.push_back(entry);
  }
}

}  // namespace

void ZIMTopRibUnTwist::RunFlatTwistDeformation(ZIMQRXJournalList* iJournal) {
  ZIM_RETURN_IF_NULL(_Rib);
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_FlatTwist, _Config, "ZIMTopRibUnTwist::RunFlatTwistDeformation")) return;
  auto isCandidate = [](const Zone& iZone) { return !iZone.fill && iZone.kind > 0; };
  bool anyFlat = false;
  for (const Zone& data : _Zones)
    if (isCandidate(data) && !data.contacts) anyFlat = true;
  if (!anyFlat) return;

  // The crossing contacts of the other zones are freed from their faces while the flat twists are deformed.
  ZIMTopologicalOperator topOperator(_Rib->GetFactory(), ZIMTopData(_Config), _Rib->GetCreationBody());
  std::vector<std::vector<UnsetContact>> unset;
  for (Zone& data : _Zones) {
    if (!isCandidate(data) || !data.contacts) continue;
    std::vector<UnsetContact>& ofZone = unset.emplace_back();
    RunGuarded([&] { UnsetCrossingContacts(data.contacts.get(), topOperator, ofZone); });
  }

  auto isFlat = [&](int iZone) { return isCandidate(_Zones[iZone - 1]) && !_Zones[iZone - 1].contacts; };
  for (int zone = 1; zone <= GetNbZones(); ++zone)
    if (isFlat(zone)) RunGuarded([&] { CutNeighboursOfFlatTwist(zone, iJournal); });
  for (int zone = 1; zone <= GetNbZones(); ++zone)
    if (isFlat(zone)) RunGuarded([&] { TurnFlatTwistInner(zone, iJournal); });

  for (const std::vector<UnsetContact>& ofZone : unset) {
    RunGuarded([&] {
      for (const UnsetContact& entry : ofZone)
        if (entry.point)
          topOperator.SetCutting(entry.face, entry.edge, kSideUnknown, entry.vertex, entry.point, nullptr);
    });
  }
  _Rib->FixDegeneratedTracks(0, 0, false);
}

void ZIMTopRibUnTwist::CutNeighboursOfFlatTwist(int iZone, ZIMQRXJournalList* iJournal) {
  // The neighbour sections are cut where they touch the flat twist.
  for (const int dir : {kBackward, kForward}) {
    Zone& data = _Zones[iZone - 1];
    const int neighbour = _Rib->GetAdjacentNupletIndex(dir, dir == kBackward ? data.first : data.last, true);
    ZIMBlendNuplet* section = BlendSection(_Rib, neighbour);
    if (!section || section->HasRlmRib()) continue;
    ZIMCrvParam param;
    int support = 0;
    section->GetEndParam(-dir, param, &support);
    SplitNuplet(neighbour, param, support, iJournal, false);
  }
}

void ZIMTopRibUnTwist::TurnFlatTwistInner(int& ioZone, ZIMQRXJournalList* iJournal) {
  // The flat twist's tracks are smoothed on the other support, or the zone is extended; from now on it is an inner
  // twist, filled without the inner flag.
  const int other = OtherSupport(ioZone);
  int current = ioZone;
  if (!SmoothZShapedTrack(current, other, true)) {
    ExtendInnerTwist(current, iJournal, true);
    SmoothZShapedTrack(current, other, false);
  }
  Zone& data = At(current);
  data.kind = ZIMBlendGeoNuplet::kTwistInner;
  data.innerFill = false;
  ioZone = current;
}

// ---- Double twists

namespace {

/// The left border of the first of the macro tool's surfaces that has border iKind on its right and another on its
/// left, or 0 when none has.
int LeftBorderBeside(ZIMBlendMacroTool& iTool, int iKind) {
  for (int surface = 1; surface <= iTool.GetNbSurface(); ++surface) {
    int left = 0, right = 0;
    iTool.GetSurfBrdr(surface, left, right);
    if (right == iKind && left != iKind && left != 0) return left;
  }
  return 0;
}

/// The first derivative of iTransversal's curve at iVertex, one of its ends iStart and iEnd, turned to point from the
/// vertex into the edge; none when the vertex has no parameter on the edge's curve.
std::optional<ZIMMathVector> IntoEdgeFrom(ZIMVertex* iVertex, ZIMEdge* iTransversal, ZIMVertex* iStart,
                                          ZIMVertex* iEnd) {
  ZIMCrvParam param;
  ZIMEdgeCurve* curve = TopologicalBasic::GetGeometryOn(iVertex, iTransversal, param);
  if (!curve) return std::nullopt;
  short orientation = 1;
  iTransversal->GetCurve(&orientation);
  ZIMMathVector along = curve->EvalAt(param.GetValue(), 1).GetFirstDeriv();
  if ((iVertex == iStart && orientation == -1) || (iVertex == iEnd && orientation == 1)) along = -along;
  return along;
}

/// Tells whether direction iTo, decomposed on directions iAlong and iBack (all three taken as unit vectors), has a
/// coefficient below -iEpsilon: what it points to lies behind the corner that the two directions open.
bool LiesBehind(ZIMMathVector iTo, ZIMMathVector iAlong, ZIMMathVector iBack, double iEpsilon) {
  iAlong.Normalize();
  iBack.Normalize();
  iTo.Normalize();
  double a = 0, b = 0;
  return DecomposeOnTwoVectors(iTo, iAlong, iBack, a, b) && !(a >= -iEpsilon && b >= -iEpsilon);
}

}  // namespace

void ZIMTopRibUnTwist::ExtendDoubleTwist(ZIMQRXJournalList* iJournal) {
  ZIM_RETURN_IF_NULL(_Rib);
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R18SP4, _Config, "ZIMTopRibUnTwist::ExtendDoubleTwist")) return;
  ZIMBlendMacroTool* macroTool = _Rib->GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const double epsilon = LengthTolerance(_Rib);
  for (int zone = 1; zone <= GetNbZones(); ++zone) {
    for (const int dir : {kBackward, kForward}) {
      Zone& data = _Zones[zone - 1];
      const int kind = data.kind;
      if (data.fill || kind <= 0 || !data.contacts) break;
      const int neighbour = _Rib->GetAdjacentNupletIndex(dir, dir == kBackward ? data.first : data.last, true);
      ZIMBlendNuplet* section = BlendSection(_Rib, neighbour);
      if (!section) continue;
      const int otherBorder = LeftBorderBeside(*macroTool, kind);
      if (!otherBorder) continue;

      ZIMVertex* vertex = section->GetEndVertex(-dir, kind);
      ZIMEdge* transversal = nullptr;
      ZIMVertex* start = nullptr;
      ZIMVertex* end = nullptr;
      section->GetTransEdge(-dir, kind, otherBorder, transversal, start, end);
      if (!transversal || !ZIMCast<ZIMEdge>(section->GetTrack(kind)) || !vertex || vertex != start) continue;

      std::optional<ZIMMathVector> along = IntoEdgeFrom(vertex, transversal, start, end);
      if (!along) continue;
      ZIMMathVector tangent;
      if (!section->EvalTangentOnNuplet(-dir, kind, tangent)) continue;
      tangent = -tangent;
      ZIMVertex* crossing = data.contacts[0].GetEndVertex();
      if (!crossing) continue;
      const ZIMMathVector toCrossing = crossing->GetMathPoint() - vertex->GetMathPoint();
      DebugStop(kTwistCheckChannel, "Double Twist Checking", vertex, transversal);

      if (!LiesBehind(toCrossing, *along, tangent, epsilon)) continue;
      // The crossing lies behind the section's transition: the zone takes the section in.
      const int beyond = _Rib->GetAdjacentNupletIndex(dir, neighbour, true);
      if (beyond == 0 || IsNupletInTwist(beyond)) {
        ZIMQRXOutput::GetOut()
            << "Twist extension reaches adjacent twist or end of rib. Processing inactivated. To be enhanced."
            << std::endl;
        continue;
      }
      (dir == kBackward ? data.first : data.last) = neighbour;
      _Rib->RemoveFaces(neighbour, iJournal, 0);
    }
  }
}

// ---- Tracks back and forth on a keep edge

namespace {

/// The track's sense along the keep edge it lies on.
int SenseOnKeepEdge(ZIMTopRibNuplet& iSection, int iSupport, ZIMEdge* iKeepEdge) {
  int orientation = 1;
  auto* track = ZIMCast<ZIMEdge>(iSection.GetTrack(iSupport, &orientation));
  short trackSense = 1, keepSense = 1;
  ZIMEdgeCurve* trackCurve = track->GetCurve(&trackSense);
  ZIMEdgeCurve* keepCurve = iKeepEdge->GetCurve(&keepSense);
  // Both curves lie on the keep edge; their directions are compared at the track's start.
  const ZIMMathPoint start = track->GetStartVertex()->GetMathPoint();
  const ZIMCurveFoot onTrack = NearestOnCurve(start, trackCurve, trackCurve->GetLimits());
  const ZIMCurveFoot onKeep = NearestOnCurve(start, keepCurve, keepCurve->GetLimits());
  const double dot = Dot(trackCurve->EvalAt(onTrack.param.GetValue(), 1).GetFirstDeriv(),
                         keepCurve->EvalAt(onKeep.param.GetValue(), 1).GetFirstDeriv());
  return orientation * trackSense * keepSense * (dot < 0 ? -1 : 1);
}

/// Whether the two sections' tracks on the support run back and forth on the keep edge that both roll on.
bool RunBackAndForthOnKeepEdge(ZIMTopRibNuplet& iFirst, ZIMTopRibNuplet& iSecond, int iSupport) {
  auto* keepEdge = ZIMCast<ZIMEdge>(iFirst.GetSupp(iSupport)->GetSuppCell());
  if (!keepEdge || iSecond.GetSupp(iSupport)->GetSuppCell() != keepEdge) return false;
  if (!ZIMCast<ZIMEdge>(iFirst.GetTrack(iSupport)) || !ZIMCast<ZIMEdge>(iSecond.GetTrack(iSupport))) return false;
  return SenseOnKeepEdge(iFirst, iSupport, keepEdge) != SenseOnKeepEdge(iSecond, iSupport, keepEdge);
}

}  // namespace

void ZIMTopRibUnTwist::CollapseTracksOnKeepEdge(int iZone, ZIMQRXJournalList* iJournal) {
  ZIM_RETURN_IF_NULL(_Rib);
  const char* label = "ZIMTopRibUnTwist::CollapseTracksOnKeepEdge";
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R17SP1, _Config, label)) return;
  const bool repeat = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP2, _Config, label);
  ZIMBlendMacroTool* macroTool = _Rib->GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const double tolerance = LengthTolerance(_Rib);

  for (int rank = 1; rank <= macroTool->GetNbRollingSupp(); ++rank) {
    const int support = macroTool->GetPosRolling(rank);
    bool collapsed = true;
    for (int sweep = 0; collapsed && sweep < (repeat ? kMaxCollapseSweeps : 1); ++sweep)
      collapsed = CollapseTracksOnce(iZone, support, tolerance, iJournal, repeat);
  }
}

bool ZIMTopRibUnTwist::CollapseTracksOnce(int iZone, int iSupport, double iTolerance, ZIMQRXJournalList* iJournal,
                                          bool iRepeat) {
  bool collapsed = false;
  for (int index = At(iZone).first; index < At(iZone).last; ++index) {
    int next = index + 1;
    if (iRepeat)
      while (next < At(iZone).last && !ZIMCast<ZIMEdge>(_Rib->GetNuplet(next)->GetTrack(iSupport))) ++next;
    if (!RunBackAndForthOnKeepEdge(*_Rib->GetNuplet(index), *_Rib->GetNuplet(next), iSupport)) continue;
    if (!EqualizeTrackLengths(index, next, iSupport, iTolerance, iJournal, iRepeat)) continue;
    if (CollapseTrackPair(index, next, iSupport, iJournal) && iRepeat) collapsed = true;
  }
  return collapsed;
}

bool ZIMTopRibUnTwist::EqualizeTrackLengths(int& ioIndex, int& ioNext, int iSupport, double iTolerance,
                                            ZIMQRXJournalList* iJournal, bool iRepeat) {
  ZIMTopRibNuplet* first = _Rib->GetNuplet(ioIndex);
  ZIMTopRibNuplet* second = _Rib->GetNuplet(ioNext);
  const double firstLength = GetTrackLengthOnSupport(first, iSupport);
  const double secondLength = GetTrackLengthOnSupport(second, iSupport);
  if (std::abs(firstLength - secondLength) < iTolerance) return true;
  // The longer section is split where the shorter one's far end stands.
  const bool splitSecond = firstLength <= secondLength;
  ZIMTopRibNuplet* split = splitSecond ? second : first;
  ZIMVertex* vertex = splitSecond ? first->GetEndVertex(kBackward, iSupport) : second->GetEndVertex(kForward, iSupport);
  ZIMCrvParam low, high;
  ZIMCurve* curve = nullptr;
  split->GetEndParam(kBackward, iSupport, low, &curve);
  split->GetEndParam(kForward, iSupport, high);
  // Tracks of unequal lengths are not collapsed: the vertex would join two points apart.
  if (!curve || !vertex) return false;
  ZIMCrvParam param = NearestOnCurve(vertex->GetMathPoint(), curve, ZIMCrvLimits(low, high)).param;
  if (!SplitNuplet(splitSecond ? ioNext : ioIndex, param, iSupport, iJournal, iRepeat)) return false;
  if (!splitSecond) {
    ++ioIndex;
    ++ioNext;
  }
  return true;
}

bool ZIMTopRibUnTwist::CollapseTrackPair(int iIndex, int iNext, int iSupport, ZIMQRXJournalList* iJournal) {
  // Both tracks become the vertex where the section before the pair ends, merged with the one after the pair starts.
  ZIMTopologicalOperator topOperator(_Rib->GetFactory(), ZIMTopData(_Config, iJournal), _Rib->GetCreationBody());
  const int previous = _Rib->GetAdjacentNupletIndex(kBackward, iIndex, true);
  const int after = _Rib->GetAdjacentNupletIndex(kForward, iNext, true);
  if (!_Rib->HasIndex(previous) || !_Rib->HasIndex(after)) return false;
  _Rib->SplitTrackOnNuplet(kForward, previous, true, true, nullptr);
  ZIMVertex* kept = _Rib->GetNuplet(previous)->GetEndVertex(kForward, iSupport);
  ZIMVertex* removed = _Rib->GetNuplet(after)->GetEndVertex(kBackward, iSupport);
  if (kept && removed && kept != removed) topOperator.MergeVertices(kept, removed);
  _Rib->GetNuplet(after)->SwapEndVertex(kept, iSupport, kBackward);
  _Rib->SplitTrackOnNuplet(kBackward, after, true, true, nullptr);
  _Rib->GetNuplet(iIndex)->SwapTrack(iSupport, kept, nullptr, false);
  _Rib->GetNuplet(iNext)->SwapTrack(iSupport, kept, nullptr, false);
  return true;
}
