// The skin export of a fillet ribbon: the part not yet exported at each end, cut into pieces of one geometric section,
// becomes faces; twisted pieces go to the untwist object, and pieces to be filled to the fill export.

#include <array>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/ends/ZIMSmartRibEnd.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "frame/ZIMBlendParams.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "math/ZIMMathSetOfPointsND.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// A run of sections to be exported by a filling surface, and the end whose smart end it belongs to (0: none).
struct FillZone {
  int first = 0;
  int last = 0;
  double tolerance1 = 0;
  double tolerance2 = 0;
  int end = 0;
};

/// A run of sections of one geometric section and one parameter range, to be turned into faces.
struct Piece {
  ZIMBlendGeoNuplet* geometry = nullptr;
  ZIMCrvParam start;
  ZIMCrvParam end;
  int refSupport = 0;
  int first = 0;
  int last = 0;
  std::array<int, 2> bounds{};
  std::array<int, 2> sides{};
};

struct IndexPair {
  int first = 0;
  int last = 0;
};

/// The sections of one geometric section that the cut treats at a time, their range on the reference support, and
/// the connect piece of their geometry.
struct Stretch {
  int first = 0;
  int last = 0;
  ZIMBlendGeoNuplet* geometry = nullptr;
  ZIMConnectPiece* connectPiece = nullptr;
  ZIMCrvParam start;
  ZIMCrvParam end;
  int refSupport = 0;
};

/// The end vertices of the section on the support let go of their points on the curve of the track.
void TakeEndPointsOff(ZIMTopRibNuplet& ioSection, int iSupport, const ZIMEdge& iTrack) {
  for (const int side : kBothEnds) {
    ZIMVertex* vertex = ioSection.GetEndVertex(side, iSupport);
    if (vertex && vertex->GetMacroPoint() && iTrack.GetCurve())
      vertex->GetMacroPoint()->RemovePointsOn(iTrack.GetCurve());
  }
}

/// The section lets go of its edge tracks; one on a face first takes the end points of the section off the track's
/// curve.
void DropEdgeTracks(ZIMTopRibNuplet& ioSection) {
  for (int support = 1; support <= ioSection.GetDimension(); ++support) {
    auto* track = ZIMCast<ZIMEdge>(ioSection.GetTrack(support));
    if (!track) continue;
    if (ZIMCast<ZIMFace>(ioSection.GetSupp(support)->GetSuppCell())) TakeEndPointsOff(ioSection, support, *track);
    ioSection.SwapTrack(support, nullptr, nullptr, false);
  }
}

/// The first section from iFrom, by steps of iStep, that has a track other than a vertex, or the first index outside
/// the ribbon.
int FirstWithEdgeTrack(ZIMBlendRib& iRib, int iFrom, int iStep) {
  int index = iFrom;
  while (iRib.HasIndex(index) && iRib.GetNuplet(index)->AreAllTracksVertices()) index += iStep;
  return index;
}

/// A piece whose neighbour is the run's end takes, in its place, the first section beyond the run that kept a track.
void SkipRun(ZIMBlendRib& iRib, const IndexPair& iRun, Piece& ioPiece) {
  if (ioPiece.bounds[0] == iRun.last) {
    const int step = ioPiece.sides[0] == kAtEnd ? -1 : 1;
    ioPiece.bounds[0] = FirstWithEdgeTrack(iRib, iRun.first + step, step);
  }
  if (ioPiece.bounds[1] == iRun.first) {
    const int step = ioPiece.sides[1] != kAtEnd ? 1 : -1;
    ioPiece.bounds[1] = FirstWithEdgeTrack(iRib, iRun.last + step, step);
  }
}

}  // namespace

/// The working data of the export of one end.
class ZIMBlendRib::SkinExport {
 public:
  SkinExport(ZIMBlendRib& ioRib, ZIMShell* iShell, ZIMQRXJournalList* iJournal, short iOrientation, bool iTrimToInside,
             ZIMTopRibPropagation iPropagation, ZIMFillFunction iFillFunction)
      : rib(ioRib),
        shell(iShell),
        journal(iJournal),
        orientation(iOrientation),
        trimToInside(iTrimToInside),
        propagation(iPropagation),
        fillFunction(iFillFunction) {}

  void Run();

 private:
  /// Twists are split only outside what an earlier export made faces for.
  void SplitTwistsOutsideExported();
  /// False when geometry is missing: what was made stays, the end is not recorded, and the caller is told.
  bool ExportEnd(int iDir);
  /// The joints between the sections to export, as the level of hermetisation asks for them.
  void ComputeHermetisation();
  void RunSmartEnds();
  /// The sides and bounds of the neighbours at the end's two ends, and on a closed ribbon the section that wraps round
  /// to the first.
  void SetNeighbours(int iDir);
  /// Cuts the end's sections into stretches of one geometric section each, and turns each into a piece, a transition
  /// run, a twisted part or a fill zone. False when geometry is missing.
  bool CutIntoPieces();
  /// A stretch that starts in a fill zone runs to the zone's end.
  bool IsInFillZone(Stretch& ioStretch) const;
  /// The stretch's geometry, its end and its range on the reference support; false, reported, without geometry.
  bool ReadStretch(Stretch& ioStretch);
  /// Restricts the connect piece of the stretch, when it is new, to the range of the sections that share it.
  void RestrictConnectPiece(const Stretch& iStretch, const ZIMConnectPiece* iPreviousPiece);
  /// Records the stretch as a transition run, a twisted part, a fill zone or a piece; false when the fill check finds
  /// no connect piece.
  bool ExportStretch(const Stretch& iStretch);
  /// Whether the stretch is made only of transition sections; transitions that are not one run throw
  /// kCodeBadArgument.
  bool IsTransitionStretch(const Stretch& iStretch) const;
  /// A twisted stretch goes to the untwisting; true when it went.
  bool HandOverTwisted(const Stretch& iStretch);
  /// At an end of the export, a pointed stretch that the connect piece cannot cover becomes a fill zone (oFilled).
  /// False, reported, without connect piece.
  bool CheckFilling(const Stretch& iStretch, bool& oFilled);
  void ConnectTransitionRuns();
  void CreatePieceFaces();
  void ExportFillZones();
  /// Whether the fill function made the faces of the zone; an error on the way is a failure.
  bool ExportFillZone(const FillZone& iZone, ZIMFillFunction iFunction);
  ZIMFillFunction FillFunction() const;

  ZIMBlendRib& rib;
  ZIMShell* shell;
  ZIMQRXJournalList* journal;
  short orientation;
  bool trimToInside;
  ZIMTopRibPropagation propagation;
  ZIMFillFunction fillFunction;

  ZIMBlendMacroTool* macroTool = nullptr;
  ZIMSoftwareConfiguration* config = nullptr;

  // Of the end being exported
  int first = 0;
  int last = 0;
  std::array<int, 2> bounds{};
  std::array<int, 2> sides{};
  int wrapIndex = 0;
  int wrapNeighbour = 0;
  // An end has mostly one piece, and seldom a fill zone or a transition run.
  ZIMInlineVector<FillZone, 2> fillZones;
  ZIMInlineVector<Piece, 4> pieces;
  ZIMInlineVector<IndexPair, 2> transitionRuns;
  bool innerTwistLevel = false;
  bool localTwistLevel = false;
};

void ZIMBlendRib::ExportSkinBlend(ZIMShell* iShell, ZIMQRXJournalList* iJournal, short iOrientation, bool iTrimToInside,
                                  ZIMTopRibPropagation iPropagation, ZIMFillFunction iFillFunction) {
  SkinExport(*this, iShell, iJournal, iOrientation, iTrimToInside, iPropagation, iFillFunction).Run();
}

ZIMFillFunction ZIMBlendRib::SkinExport::FillFunction() const {
  if (fillFunction) return fillFunction;
  ZIMBlendParams* params = rib.GetSkinOptions(true);
  return params ? params->GetReconfigFillFunction() : nullptr;
}

void ZIMBlendRib::SkinExport::Run() {
  macroTool = Required(rib.GetBlendMacroTool());
  config = rib.GetSoftwareConfiguration();
  rib.FixDegeneratedTracks(0, 0, false);
  rib._Skin = shell;
  if (propagation == ZIMTopRibPropagation::kNormal || HasLevel(ZIMQRXVersionLevel_Fillet_UnTwist_Notch, config))
    SplitTwistsOutsideExported();

  for (const int dir : kBothEnds) {
    if (!ExportEnd(dir)) {
      // Geometry was missing: the faces of this end are unfinished, which is no success.
      ThrowRibbonInternalError();
    }
  }
}

void ZIMBlendRib::SkinExport::SplitTwistsOutsideExported() {
  const int exportedStart = rib._ExportedStart ? rib.GetNupletIndex(rib._ExportedStart) : 0;
  const int exportedEnd = rib._ExportedEnd ? rib.GetNupletIndex(rib._ExportedEnd) : 0;
  if (exportedStart && exportedEnd) {
    int from = exportedEnd + 1;
    int to = rib.GetSize();
    rib.SplitTwists(from, to);
    from = 1;
    to = rib.GetNupletIndex(rib._ExportedStart) - 1;
    rib.SplitTwists(from, to);
  } else {
    int from = 1;
    int to = rib.GetSize();
    rib.SplitTwists(from, to);
  }
}

bool ZIMBlendRib::SkinExport::ExportEnd(int iDir) {
  first = last = 0;
  bounds = {};
  fillZones.clear();
  pieces.clear();
  transitionRuns.clear();
  wrapIndex = wrapNeighbour = 0;

  int& bound = iDir == kAtStart ? bounds[1] : bounds[0];
  if (!rib.PartToExport(iDir, first, last, bound, true, true, true, 0, trimToInside, ZIMTopRibPropagation::kNormal,
                        propagation == ZIMTopRibPropagation::kCoarse))
    return true;

  if (rib._UnTwist && HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP2, config)) rib._UnTwist->Update();
  ComputeHermetisation();
  RunSmartEnds();
  SetNeighbours(iDir);

  if (!CutIntoPieces()) return false;
  ConnectTransitionRuns();
  CreatePieceFaces();
  ExportFillZones();
  rib.UpdateExportedPart(iDir, first, last);
  return true;
}

void ZIMBlendRib::SkinExport::ComputeHermetisation() {
  if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_2, config)) {
    int from = first;
    int to = last;
    if (macroTool->GetNbSurface() > 1) {
      if (to < rib.GetEndOfRib()) --to;
    } else if (from > rib.GetStartOfRib()) {
      --from;
    }
    rib.ComputeDataForHermetisationNew(kJointsOnCommonSupport | kJointsOnLink, from, to);
  } else if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation, config)) {
    rib.ComputeDataForHermetisation();
  }
}

void ZIMBlendRib::SkinExport::SetNeighbours(int iDir) {
  sides = {};
  sides[iDir == kAtStart ? 1 : 0] = iDir;
  if (iDir == kAtStart) {
    if (bounds[1] >= 1) {
      wrapIndex = bounds[1] - 1;
      wrapNeighbour = bounds[1];
      bounds[1] = 0;
    }
    if (rib.IsClosed()) {
      if (wrapIndex != 0) {
        sides[0] = kAtEnd;
        bounds[0] = rib.GetEndOfRib();
      } else {
        wrapIndex = last;
        wrapNeighbour = first;
      }
    }
  } else if (rib.IsClosed()) {
    wrapIndex = last;
    wrapNeighbour = rib.GetStartOfRib();
  }
}

void ZIMBlendRib::SkinExport::RunSmartEnds() {
  for (const int side : kBothEnds) {
    const int slot = side == kAtStart ? 0 : 1;
    if (bounds[slot] != 0) continue;
    ZIMSmartRibEnd* end = rib._SmartRibEnd[side].get();
    if (!end) {
      rib._SmartRibEnd[side] = ZIMSmartRibEndCreate(&rib, side);
      end = rib._SmartRibEnd[side].get();
    }
    if (!end) continue;
    int& opposite = side == kAtStart ? bounds[1] : bounds[0];
    end->AddIndexToUpdate(first, kAtStart);
    end->AddIndexToUpdate(last, kAtEnd);
    end->AddIndexToUpdate(opposite, side);
    const int result = end->Run();
    first = end->GetUpdatedIndex(1);
    last = end->GetUpdatedIndex(2);
    opposite = end->GetUpdatedIndex(3);
    if (result == 0) {
      FillZone zone;
      zone.end = side;
      end->GetModifiedRange(zone.first, zone.last);
      fillZones.push_back(zone);
    } else {
      rib._SmartRibEnd[side].reset();
    }
  }
}

bool ZIMBlendRib::SkinExport::CutIntoPieces() {
  innerTwistLevel = HasLevel(ZIMQRXVersionLevel_Fillet_LocalInnerTwist, config);
  localTwistLevel = HasLevel(ZIMQRXVersionLevel_Fillet_LocalTwist, config) || innerTwistLevel;
  ZIMConnectPiece* previousPiece = nullptr;
  for (int current = first; current <= last;) {
    Stretch stretch;
    stretch.first = current;
    stretch.last = current;
    if (!IsInFillZone(stretch)) {
      if (!ReadStretch(stretch)) return false;
      RestrictConnectPiece(stretch, previousPiece);
      if (!ExportStretch(stretch)) return false;
    }
    previousPiece = stretch.connectPiece;
    current = stretch.last + 1;
    bounds[0] = stretch.last;
    sides[0] = kAtEnd;
    bounds[1] = 0;
  }
  return true;
}

bool ZIMBlendRib::SkinExport::IsInFillZone(Stretch& ioStretch) const {
  for (const FillZone& zone : fillZones) {
    if (zone.first <= ioStretch.first && ioStretch.first <= zone.last) {
      ioStretch.last = zone.last;
      return true;
    }
  }
  return false;
}

bool ZIMBlendRib::SkinExport::ReadStretch(Stretch& ioStretch) {
  ioStretch.geometry = static_cast<ZIMBlendGeoNuplet*>(rib.SameGeometry(ioStretch.first, ioStretch.last, kForward));
  if (!ioStretch.geometry) {
    ZIMQRXnull();
    return false;
  }
  if (ioStretch.last > last) ioStretch.last = last;
  rib.CutIfClosed(ioStretch.first, ioStretch.last, false);
  // A ribbon already to be simplified needs no closure test of its geometry for that.
  if (!rib._ToBeSimplified && ioStretch.geometry->IsClosed()) rib._ToBeSimplified = true;

  // Below the level of local inner twists, a stretch ends before its first inner twist, or is that section alone.
  if (!innerTwistLevel) {
    for (int index = ioStretch.first; index <= ioStretch.last; ++index) {
      int kind = ZIMBlendGeoNuplet::kTwistInner;
      if (AsBlend(rib.GetNuplet(index))->IsTwisted(&kind) && kind == ZIMBlendGeoNuplet::kTwistInner) {
        ioStretch.last = index == ioStretch.first ? ioStretch.first : index - 1;
        break;
      }
    }
  }
  if (wrapIndex == ioStretch.last) {
    sides[1] = kAtStart;
    bounds[1] = wrapNeighbour;
  }

  int endSupport = 0;
  rib.GetEndParam(kAtStart, ioStretch.first, ioStretch.start, &ioStretch.refSupport);
  rib.GetEndParam(kAtEnd, ioStretch.last, ioStretch.end, &endSupport);
  if (ioStretch.refSupport != endSupport) ThrowInternalError(kCodeBadArgument);
  ioStretch.connectPiece = ioStretch.geometry->GetConnectPiece();
  return true;
}

void ZIMBlendRib::SkinExport::RestrictConnectPiece(const Stretch& iStretch, const ZIMConnectPiece* iPreviousPiece) {
  ZIMConnectPiece* connectPiece = iStretch.connectPiece;
  if (!connectPiece || connectPiece == iPreviousPiece) return;
  // The connect piece is restricted once, to the stretch that the zones sharing it cover.
  int sharedLast = iStretch.first;
  while (sharedLast + 1 <= rib.GetSize() && rib.GetNuplet(sharedLast + 1)->ReadGeoNuplet() &&
         static_cast<ZIMBlendGeoNuplet*>(rib.GetNuplet(sharedLast + 1)->ReadGeoNuplet())->GetConnectPiece() ==
             connectPiece)
    ++sharedLast;
  const int ref = iStretch.refSupport;
  const int curve = connectPiece->GetInputOfSupport(ref - 1);
  if (sharedLast == iStretch.last) {
    if (localTwistLevel) connectPiece->Restrict(iStretch.start, iStretch.end, curve);
    return;
  }

  // The sections of the piece may run back along the reference track: the range reaches their farthest end.
  const int orientation =
      iStretch.geometry->GetCommonTrackOrientation() * iStretch.geometry->GetTrackOrientation(ref - 1);
  const int step = orientation == 1 ? 1 : -1;
  ZIMCrvParam low;
  ZIMCrvParam high;
  ZIMCrvParam sharedEnd;
  int support = 0;
  rib.GetEndParam(kAtEnd, sharedLast, sharedEnd, &support);
  if (support != ref) ThrowInternalError(kCodeBadArgument);
  if (step == 1) {
    low = iStretch.start;
    high = sharedEnd;
  } else {
    high = iStretch.start;
    low = sharedEnd;
  }
  const int from = step == 1 ? iStretch.first : iStretch.first + 1;
  const int to = step == 1 ? sharedLast - 1 : sharedLast;
  for (int index = from; index <= to; ++index) {
    ZIMCrvParam param;
    rib.GetEndParam(step, index, param, &support);
    if (support != ref) ThrowInternalError(kCodeBadArgument);
    if (param > high) {
      high = param;
      rib.GetEndParam(-step, index + step, low, &support);
      if (support != ref) ThrowInternalError(kCodeBadArgument);
    }
  }
  connectPiece->Restrict(low, high, curve);
}

bool ZIMBlendRib::SkinExport::ExportStretch(const Stretch& iStretch) {
  if (IsTransitionStretch(iStretch)) {
    // A stretch made only of transition sections creates no faces.
    transitionRuns.push_back({iStretch.first, iStretch.last});
    if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP2, config) && bounds[1] != 0 && !pieces.empty() &&
        pieces[pieces.size() - 1].sides[1] == sides[1])
      pieces[pieces.size() - 1].bounds[1] = bounds[1];
    return true;
  }
  if (HandOverTwisted(iStretch)) return true;
  bool isFilled = false;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_PointingDeformationDravonic, config) && FillFunction() &&
      !CheckFilling(iStretch, isFilled))
    return false;
  if (!isFilled)
    pieces.push_back({iStretch.geometry, iStretch.start, iStretch.end, iStretch.refSupport, iStretch.first,
                      iStretch.last, bounds, sides});
  return true;
}

bool ZIMBlendRib::SkinExport::IsTransitionStretch(const Stretch& iStretch) const {
  int nbTransitions = 0;
  int firstTransition = 0;
  int lastTransition = 0;
  for (int index = iStretch.first; index <= iStretch.last; ++index) {
    if (!rib.GetNuplet(index)->IsTransition()) continue;
    if (nbTransitions && index != lastTransition + 1) ThrowInternalError(kCodeBadArgument);
    if (!nbTransitions) firstTransition = index;
    lastTransition = index;
    ++nbTransitions;
  }
  return nbTransitions && firstTransition == iStretch.first && lastTransition == iStretch.last;
}

bool ZIMBlendRib::SkinExport::HandOverTwisted(const Stretch& iStretch) {
  if (!HasLevel(ZIMQRXVersionLevel_FilletKeepEdge_TwistLocalization, config))
    for (int index = iStretch.first; index <= iStretch.last; ++index) {
      auto* section = AsBlend(rib.GetNuplet(index));
      if (section->IsOnKeepEdge()) section->SetTwisted(ZIMBlendNuplet::kTwistNotComputed);
    }
  int kind = 0;
  bool twisted = false;
  for (int index = iStretch.first; index <= iStretch.last && !twisted; ++index)
    twisted = AsBlend(rib.GetNuplet(index))->IsTwisted(&kind);
  if (!twisted) return false;
  rib.SetTwistedPart(iStretch.first, iStretch.last, kind);
  return true;
}

bool ZIMBlendRib::SkinExport::CheckFilling(const Stretch& iStretch, bool& oFilled) {
  try {
    ZIMGeoFactory* factory = Required(rib.GetFactory());
    const double resolution = factory->GetResolution();
    ZIMConnectPiece* connectPiece = iStretch.connectPiece;
    if (!connectPiece) {
      ZIMQRXnull();
      return false;
    }
    double d1 = 0;
    double d2 = 0;
    if ((iStretch.first != first && iStretch.last != last) || !connectPiece->GetPointingDistances(d1, d2)) return true;
    int curve = iStretch.refSupport - 1;
    if (HasLevel(ZIMQRXVersionLevel_Fillet_R16SP3, config)) curve = connectPiece->GetInputOfSupport(curve);
    ZIMMathSetOfPointsND points(2);
    if (connectPiece->NeedsFilling(iStretch.start, iStretch.end, curve, std::max(d1, resolution),
                                   std::max(d2, resolution), points) > 0) {
      fillZones.push_back({iStretch.first, iStretch.last, 2 * resolution + d1, resolution + d2, 0});
      oFilled = true;
    }
  } catch (const ZIMError&) {
    // The stretch is then exported as a piece.
  }
  return true;
}

void ZIMBlendRib::SkinExport::ConnectTransitionRuns() {
  for (const IndexPair& run : transitionRuns) {
    int before = rib.GetAdjacentNupletIndex(kBackward, run.first, true);
    int after = rib.GetAdjacentNupletIndex(kForward, run.last, true);
    if (before && after)
      rib.ConnectNuplet(rib.GetNupletList(), kAtEnd, before, rib.GetNupletList(), kAtStart, after, nullptr);
    // The transition's edge tracks on faces are dropped, with their end points on the track curves.
    for (int k = run.first; k <= run.last; ++k) DropEdgeTracks(*rib.GetNuplet(k));
  }
  // The pieces' neighbours skip the runs, once every run has lost its tracks.
  for (const IndexPair& run : transitionRuns)
    for (Piece& piece : pieces) SkipRun(rib, run, piece);
}

void ZIMBlendRib::SkinExport::CreatePieceFaces() {
  std::array<ZIMEdge*, 2> transEdges{};
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    Piece& piece = pieces[p];
    if (piece.first == 0 || piece.last == 0 || piece.first > piece.last) {
      transEdges[0] = nullptr;
      if (p + 1 < pieces.size()) pieces[p + 1].bounds[0] = 0;
      continue;
    }
    rib.CreateFaces(shell, piece.geometry, piece.start, piece.end, piece.refSupport, piece.first, piece.last,
                    piece.bounds, sides, transEdges, true, journal, orientation);
    transEdges[0] = transEdges[1];
    transEdges[1] = nullptr;
  }
}

void ZIMBlendRib::SkinExport::ExportFillZones() {
  for (const FillZone& zone : fillZones) {
    ZIMFillFunction function = FillFunction();
    if (!function) {
      ZIMQRXOutput::GetOut() << "ExportSkinBlend : Export by Fill failed (DRAVONIC FUNCTION NOT AVAILABLE)"
                             << std::endl;
      ThrowInternalError(kCodeBadArgument);
    }
    if (!ExportFillZone(zone, function)) {
      ZIMQRXOutput::GetOut() << "ExportSkinBlend : Export by Fill failed" << std::endl;
      ThrowInternalError(kCodeBadArgument);
    }
  }
}

bool ZIMBlendRib::SkinExport::ExportFillZone(const FillZone& iZone, ZIMFillFunction iFunction) {
  try {
    ZIMParting* parting = macroTool->GetPartingElement();
    ZIMQRXJournalList* partingJournal = parting ? parting->GetPartingJournal() : nullptr;
    int result = 0;
    bool ok = false;
    ZIMSmartRibEnd* end = iZone.end != 0 ? rib._SmartRibEnd[iZone.end].get() : nullptr;
    if (end) {
      ZIMListPtrZIMEdge edges;
      ZIMListPtrZIMFace faces;
      end->GetRibEndEdges(edges, faces);
      ok = ZIMTopRibUnTwistVFill::ExportRibByFill(&rib, iZone.first, iZone.last, rib.GetCreationBody(), shell,
                                                  iFunction, journal, partingJournal, true, false, nullptr, &edges,
                                                  &faces, &result);
    } else {
      const std::vector<double> tolerances = {iZone.tolerance1, iZone.tolerance2};
      ok = ZIMTopRibUnTwistVFill::ExportRibByFill(&rib, iZone.first, iZone.last, rib.GetCreationBody(), shell,
                                                  iFunction, journal, partingJournal, true, false, &tolerances, nullptr,
                                                  nullptr, &result);
    }
    if (ok) rib._UntwistFillFunctionUsed = true;
    return ok;
  } catch (const ZIMError&) {
    return false;
  }
}
