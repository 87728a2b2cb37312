// Cutting the sections of a fillet ribbon: at the limits of the twisted zones of their geometry, and one section at a
// parameter of a track, with the faces already made on it.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "frame/ZIMBlendParams.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurParam.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/debug_display.h"
#include "ribbon/utilities/track_utilities.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/cell_builders.h"

namespace {

/// The debug channel of the split line.
constexpr int kSplitChannel = 1;

ZIMBlendNuplet* BlendSection(ZIMTopRib& iRib, int iIndex) { return AsBlend(iRib.GetNuplet(iIndex)); }

/// Whether the twist is local to a geometric section, so that a split part may own a copy of it.
bool IsTwistLocal(ZIMBlendMacroTool* iMacroTool, ZIMSoftwareConfiguration* iConfig) {
  const int type = iMacroTool->GetBlendType();
  return type == kConstantBlend ||
         (type == kVariableBlend && (iMacroTool->GetContinuityMode() == ZIMBlendParams::kContinuitySmooth ||
                                     HasLevel(ZIMQRXVersionLevel_VariableFillet_NewTwistDetection, iConfig)));
}

}  // namespace

// ---- Twists
// ----------------------------------------------------------------------------------------------------------

/// The working state of one call of SplitTwists: the twist detection mode and the rolling supports, and the run of
/// sections on one geometric section that is being cut, whose bounds move as its sections are split.
class ZIMBlendRib::TwistSplitting {
 public:
  TwistSplitting(ZIMBlendRib& ioRib, int& ioLast)
      : rib(ioRib),
        macroTool(Required(ioRib.GetBlendMacroTool())),
        config(ioRib.GetSoftwareConfiguration()),
        ribLast(ioLast) {}

  /// The detection mode and the parting types of the sections; false when the twists of this fillet are not cut.
  bool Prepare();
  /// Cuts the twisted zones of the run of sections on one geometric section from iFirst; oLast becomes the last
  /// section of the run. False, after a report, when the run has no geometric section.
  bool SplitRun(int iFirst, int& oLast);

 private:
  /// Which zones GetTwistedZones lists: those of a support, and from a level the inner ones too; none when the
  /// twists of this fillet are not cut.
  std::optional<int> ReadMode() const;
  /// Whether every section of the run is known to be untwisted, which the older levels never assume.
  bool IsRunSound() const;
  /// The stretches that the parting element already knows: those of the sections that lie inside it on some support.
  std::vector<ZIMCrvLimits> StretchesKnownByParting() const;
  /// Cuts the run at one limit of a zone; the sections on the sound side of the cut are marked untwisted.
  void SplitAtLimit(const ZIMBlendGeoNuplet::TwistedZone& iZone, bool iAtZoneEnd);
  /// Cuts the section at the limit, moving ioIndex onto the part after the cut, and marks the two parts.
  void SplitSection(int& ioIndex, const ZIMCrvParam& iLimit, int iZoneKind, bool iAtZoneEnd);

  ZIMBlendRib& rib;
  ZIMBlendMacroTool* macroTool;
  ZIMSoftwareConfiguration* config;
  int& ribLast;
  int mode = 0;
  ZIMParting* parting = nullptr;
  bool r15sp1 = false;
  int firstRolling = 0;
  int lastRolling = 0;
  /// The run: its first and last sections, and the support whose parameters its cuts are given on.
  int first = 0;
  int last = 0;
  int support = 0;
};

std::optional<int> ZIMBlendRib::TwistSplitting::ReadMode() const {
  const int blendType = macroTool->GetBlendType();
  if ((blendType == kConstantBlend && HasLevel(ZIMQRXVersionLevel_Fillet_LocalTwist, config)) ||
      (blendType == kVariableBlend && (HasLevel(ZIMQRXVersionLevel_VariableFillet_NewTwistDetection, config) ||
                                       macroTool->GetContinuityMode() == ZIMBlendParams::kContinuitySmooth)))
    return HasLevel(ZIMQRXVersionLevel_Fillet_LocalInnerTwist, config) ? ZIMBlendGeoNuplet::kInnerAndSupportTwistedZones
                                                                       : ZIMBlendGeoNuplet::kSupportTwistedZones;
  return std::nullopt;
}

bool ZIMBlendRib::TwistSplitting::Prepare() {
  const std::optional<int> read = ReadMode();
  if (!read) return false;
  mode = *read;
  parting = macroTool->GetPartingElement();
  if (parting) {
    try {
      macroTool->UpdatePartingTypesOfNuplets(&rib, nullptr);
    } catch (const ZIMError&) {
    }
  }
  r15sp1 = HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP1, config);
  firstRolling = macroTool->GetPosRolling(1);
  lastRolling = macroTool->GetPosRolling(macroTool->GetNbRollingSupp());
  return true;
}

bool ZIMBlendRib::TwistSplitting::SplitRun(int iFirst, int& oLast) {
  first = iFirst;
  last = iFirst;
  ZIMTopRibGeoNuplet* geometry = rib.SameGeometry(first, last, kForward);
  ZIM_RETURN_IF_NULL(geometry, false);

  // A run whose sections are all sound is not searched, and needs no end parameters.
  if (!IsRunSound()) {
    ZIMCrvParam low;
    ZIMCrvParam high;
    rib.GetNuplet(first)->GetEndParam(kAtStart, low, &support);
    rib.GetNuplet(last)->GetEndParam(kAtEnd, high, &support);
    const std::vector<ZIMCrvLimits> known = parting ? StretchesKnownByParting() : std::vector<ZIMCrvLimits>{};
    std::vector<ZIMBlendGeoNuplet::TwistedZone> zones;
    if (static_cast<ZIMBlendGeoNuplet*>(geometry)->GetTwistedZones(
            config, low, high, support - 1, firstRolling, lastRolling, zones, mode, parting ? &known : nullptr))
      for (const ZIMBlendGeoNuplet::TwistedZone& zone : zones) {
        SplitAtLimit(zone, false);
        SplitAtLimit(zone, true);
      }
  }
  oLast = last;
  return true;
}

bool ZIMBlendRib::TwistSplitting::IsRunSound() const {
  bool isSound = r15sp1;
  for (int index = first; index <= last && isSound; ++index)
    isSound = BlendSection(rib, index)->GetTwisted() == ZIMBlendNuplet::kNotTwisted;
  return isSound;
}

std::vector<ZIMCrvLimits> ZIMBlendRib::TwistSplitting::StretchesKnownByParting() const {
  std::vector<ZIMCrvLimits> known;
  for (int index = first; index <= last; ++index) {
    ZIMTopRibNuplet* section = rib.GetNuplet(index);
    for (int onSupport = 1; onSupport <= section->GetDimension(); ++onSupport) {
      if (!(section->GetTypeVsParting(onSupport) & kPartingIn)) continue;
      ZIMCrvParam low;
      ZIMCrvParam high;
      section->GetEndParam(kAtStart, low);
      section->GetEndParam(kAtEnd, high);
      known.emplace_back(low, high);
      break;
    }
  }
  return known;
}

void ZIMBlendRib::TwistSplitting::SplitAtLimit(const ZIMBlendGeoNuplet::TwistedZone& iZone, bool iAtZoneEnd) {
  const ZIMCrvParam& limit = iAtZoneEnd ? iZone.end : iZone.start;
  bool isCut = false;
  for (int index = first; index <= last; ++index) {
    ZIMBlendNuplet* section = BlendSection(rib, index);
    // Past the zone's end, the sections after the cut are sound; before its start, those before the cut.
    if (isCut) {
      if (iAtZoneEnd) section->SetTwisted(ZIMBlendNuplet::kNotTwisted);
      continue;
    }
    ZIMCrvParam low;
    ZIMCrvParam high;
    section->GetEndParam(kAtStart, support, low);
    section->GetEndParam(kAtEnd, support, high);
    if (first != last && !ZIMCrvLimits(low, high).IsContaining(limit)) {
      if (!iAtZoneEnd) section->SetTwisted(ZIMBlendNuplet::kNotTwisted);
      continue;
    }
    SplitSection(index, limit, iZone.kind, iAtZoneEnd);
    isCut = true;
  }
}

void ZIMBlendRib::TwistSplitting::SplitSection(int& ioIndex, const ZIMCrvParam& iLimit, int iZoneKind,
                                               bool iAtZoneEnd) {
  int before = 0;
  int after = 0;
  const int ribStart = rib.GetStartOfRib();
  const int ribEnd = rib.GetEndOfRib();
  if (rib.Split(ioIndex, iLimit, support, before, after, true, nullptr, true)) {
    ++last;
    ++ribLast;
    first = ioIndex + 1;
    if (!rib.IsClosed()) {
      if (ioIndex == ribStart) rib.SetStartOfRib(ribStart + 1);
      if (ioIndex == ribEnd) rib.SetEndOfRib(ribEnd - 1, kForward);
    }
    rib.FixDegeneratedTracks(ioIndex, ioIndex + 1, true);
    ++ioIndex;
  }
  if (before == after) return;
  // A limit at a section's end leaves one of the two indices 0: only the other part is marked.
  const int sound = iAtZoneEnd ? after : before;
  const int twisted = iAtZoneEnd ? before : after;
  if (sound != 0) BlendSection(rib, sound)->SetTwisted(ZIMBlendNuplet::kNotTwisted);
  if (first == last && r15sp1 && twisted != 0) BlendSection(rib, twisted)->SetTwisted(iZoneKind);
}

void ZIMBlendRib::SplitTwists(int& ioFirst, int& ioLast) {
  TwistSplitting splitting(*this, ioLast);
  if (!splitting.Prepare()) return;
  for (int first = ioFirst; first <= ioLast;) {
    int last = first;
    if (!splitting.SplitRun(first, last)) return;
    first = last + 1;
  }
  if (GetCheckOption()) Check();
}

void ZIMBlendRib::RemoveFailedUntwistAtEnd(int iDir, int iIndex, ZIMQRXJournalList* iJournal) {
  if (_UnTwist) _UnTwist->RemoveFailedUntwistAtEnd(iDir, iIndex, iJournal);
}

// ---- One section
// -----------------------------------------------------------------------------------------------------

namespace {

/// A track of a border of a face, and its two vertices as the track runs.
struct BorderTrack {
  int support = 0;
  ZIMCell* track = nullptr;
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  ZIMVertex* splitVertex = nullptr;
  ZIMSurParam splitParam;
};

}  // namespace

/// The working state of one call of Split, once its section is known: the ribbon's platform objects and the indices
/// of the two parts of the section, as the ribbon's split gives them.
class ZIMBlendRib::Splitting {
 public:
  Splitting(ZIMBlendRib& ioRib, int iIndex, int& ioBefore, int& ioAfter)
      : rib(ioRib),
        macroTool(Required(ioRib.GetBlendMacroTool())),
        body(Required(ioRib.GetCreationBody())),
        factory(Required(ioRib.GetFactory())),
        config(ioRib.GetSoftwareConfiguration()),
        section(BlendSection(ioRib, iIndex)),
        before(ioBefore),
        after(ioAfter) {}

  /// The surfaces, from 1, on which the section has a face.
  std::vector<int> SurfacesWithFace() const;
  /// Cuts the face of the section on iSurface along the split line between the new vertices of its two border tracks,
  /// and gives each piece to the part whose tracks bound it; the division goes to iJournal. False when no split line
  /// could be made.
  bool SplitFace(int iSurface, ZIMQRXJournalList* iJournal);
  /// After a split that failed, the track at the cut is split on the part that was made.
  void SplitTrackAtCut();
  /// When the twist is local to a geometric section, the part after the cut gets a geometry of its own.
  void CopyLocalGeometry();

 private:
  /// The tracks of the face's two borders, with their new vertices and the vertices' places on the face.
  std::array<BorderTrack, 2> ReadBorders(ZIMFace* iFace, int iLeft, int iRight) const;
  /// A border whose track is a vertex takes the place of the other border's new vertex along the iso of the piece.
  void AlignDegenerateBorders(std::array<BorderTrack, 2>& ioBorders, int iLeft, int iRight) const;
  /// Splits iFace along iSplitEdge through the body's topological operator and gives out its pieces.
  void DivideFace(ZIMFace* iFace, ZIMEdge* iSplitEdge, std::array<BorderTrack, 2>& ioBorders, int iLeft, int iRight,
                  ZIMQRXJournalList* iJournal);
  /// Gives iPiece to the part of the section whose border tracks bound it, updating that part's tracks; true when a
  /// part took it.
  bool AssignPiece(ZIMFace* iPiece, ZIMFace* iFace, std::array<BorderTrack, 2>& ioBorders, int iLeft, int iRight,
                   ZIMQRXJournalList& iSplitJournal);
  /// The piece's edge that comes from the border's track becomes the track of the section before the cut where it
  /// touches the border's start, or else of the one after it where it touches its end; the first such edge gives
  /// that section the piece, and the sections beyond it take the piece in place of the face (ioAssigned).
  void GiveEdgeToSection(ZIMEdge* iEdge, const BorderTrack& iBorder, ZIMFace* iPiece, ZIMFace* iFace, int iLeft,
                         int iRight, bool& ioAssigned);

  ZIMBlendRib& rib;
  ZIMBlendMacroTool* macroTool;
  ZIMBody* body;
  ZIMGeoFactory* factory;
  ZIMSoftwareConfiguration* config;
  ZIMBlendNuplet* section;
  int& before;
  int& after;
};

bool ZIMBlendRib::Split(int iIndex, const ZIMCrvParam& iParam, int iSupport, int& oBefore, int& oAfter, bool iWithFaces,
                        ZIMQRXJournalList* iJournal, bool iNewGeometry) {
  Splitting splitting(*this, iIndex, oBefore, oAfter);
  const std::vector<int> surfacesWithFace = iWithFaces ? splitting.SurfacesWithFace() : std::vector<int>{};

  bool ok = false;
  if (!surfacesWithFace.empty()) {
    ok = ZIMTopRib::Split(iIndex, iParam, iSupport, oBefore, oAfter, false, nullptr, true);
    for (const int surface : surfacesWithFace)
      if (!splitting.SplitFace(surface, iJournal)) return false;
  } else {
    ok = ZIMTopRib::Split(iIndex, iParam, iSupport, oBefore, oAfter, iWithFaces, nullptr, true);
    if (!ok) splitting.SplitTrackAtCut();
    if (iNewGeometry && iWithFaces) splitting.CopyLocalGeometry();
  }

  // The exported parts move with the sections after the cut.
  if (ok) {
    for (const int end : kBothEnds) {
      IndexRange& part = _ExportedPart[end];
      if (part.IsEmpty()) continue;
      int first = part.first;
      int last = part.last;
      if (iIndex < first) ++first;
      if (iIndex <= last) ++last;
      UpdateExportedPart(end, first, last);
    }
  }
  if (oBefore) BlendSection(*this, oBefore)->SetTwisted(ZIMBlendNuplet::kTwistNotComputed);
  if (oAfter) BlendSection(*this, oAfter)->SetTwisted(ZIMBlendNuplet::kTwistNotComputed);
  return ok;
}

std::vector<int> ZIMBlendRib::Splitting::SurfacesWithFace() const {
  std::vector<int> surfaces;
  for (int surface = 1; surface <= macroTool->GetNbSurface(); ++surface) {
    int left = 0;
    int right = 0;
    macroTool->GetSurfBrdr(surface, left, right);
    if (section->GetFace(left, right, nullptr)) surfaces.push_back(surface);
  }
  return surfaces;
}

bool ZIMBlendRib::Splitting::SplitFace(int iSurface, ZIMQRXJournalList* iJournal) {
  int left = 0;
  int right = 0;
  macroTool->GetSurfBrdr(iSurface, left, right);
  ZIMFace* face = section->GetFace(left, right, nullptr);
  if (!face) return true;

  std::array<BorderTrack, 2> borders = ReadBorders(face, left, right);
  AlignDegenerateBorders(borders, left, right);
  ZIMPLine* line = factory->CreatePLine(borders[0].splitParam, borders[1].splitParam, face->GetSurface());
  ZIM_RETURN_IF_NULL(line, false);
  if (GetTopRibDebug(kSplitChannel)) {
    ShowGeometry(line, 15, 15, 15);
    DebugStop(kSplitChannel, "Nuplet Split", line);
  }
  ZIMSimCurve* simCurve = factory->CreateSimCurve(line);
  const ZIMCrvLimits lineLimits = line->GetLimits();
  const ZIMCrvParam lineStart = lineLimits.GetLow();
  const ZIMCrvParam lineEnd = lineLimits.GetHigh();
  ZIMEdge* splitEdge = body->CreateEdge();
  splitEdge->SetCurve(simCurve, 1);
  ZIMVertex* startVertex = borders[0].splitVertex;
  ZIMVertex* endVertex = borders[1].splitVertex;
  CreateBorder(body, config, splitEdge, &lineStart, &lineEnd, face, &startVertex, &endVertex, line);

  DivideFace(face, splitEdge, borders, left, right, iJournal);
  factory->Remove(line);
  if (GetCheckOption()) rib.Check();
  return true;
}

std::array<BorderTrack, 2> ZIMBlendRib::Splitting::ReadBorders(ZIMFace* iFace, int iLeft, int iRight) const {
  std::array<BorderTrack, 2> borders;
  const int splitSide = before ? kAtEnd : kAtStart;
  for (int b = 0; b < 2; ++b) {
    BorderTrack& border = borders[b];
    border.support = b == 0 ? iLeft : iRight;
    int orientation = 1;
    border.track = section->GetTrack(border.support, &orientation);
    if (auto* edge = ZIMCast<ZIMEdge>(border.track)) {
      border.start = edge->GetStartVertex();
      border.end = edge->GetEndVertex();
      if (orientation != 1) std::swap(border.start, border.end);
    }
    border.splitVertex = section->GetEndVertex(splitSide, border.support);
    TopologicalBasic::GetGeometryOn(config, iFace, border.track, border.splitVertex, border.splitParam);
  }
  return borders;
}

void ZIMBlendRib::Splitting::AlignDegenerateBorders(std::array<BorderTrack, 2>& ioBorders, int iLeft,
                                                    int iRight) const {
  for (int b = 0; b < 2; ++b) {
    if (!ioBorders[b].track || ioBorders[b].track->GetDimension() != kVertexDimension) continue;
    auto* geometry = static_cast<ZIMBlendGeoNuplet*>(section->GetGeoNuplet());
    ZIMConnectPiece* piece = Required(geometry->GetConnectPiece());
    short sense = 1;
    const ZIMIsoDirection iso =
        piece->GetIsoDirection(piece->GetInputOfSupport(iLeft - 1), piece->GetInputOfSupport(iRight - 1), sense);
    const ZIMSurParam& other = ioBorders[1 - b].splitParam;
    if (iso == ZIMIsoDirection::kConstantV)
      ioBorders[b].splitParam.SetParamU(other.GetParamU());
    else
      ioBorders[b].splitParam.SetParamV(other.GetParamV());
  }
}

void ZIMBlendRib::Splitting::DivideFace(ZIMFace* iFace, ZIMEdge* iSplitEdge, std::array<BorderTrack, 2>& ioBorders,
                                        int iLeft, int iRight, ZIMQRXJournalList* iJournal) {
  auto journal = std::make_unique<ZIMQRXJournalList>(config);
  ZIMTopologicalOperator* topOp = Required(macroTool->GetTopologicalOperator(body, journal.get()));
  topOp->SetEdgeReporting(true);
  try {
    ZIMPieceSides sides;
    const ZIMEdgePieces inserted = topOp->SplitEdge(iSplitEdge, iFace, &sides);
    if (inserted.size() != 1) {
      for (ZIMEdge* edge : inserted) factory->Remove(edge);
      ThrowInternalError(kCodeBadArgument);
    }
    const std::vector<ZIMFace*> pieces = topOp->DisconnectFace(iFace, body, rib._Skin);
    if (iJournal) {
      ZIMListPtrZIMGeometry sources;
      sources.Append(iFace);
      ZIMListPtrZIMGeometry results;
      for (ZIMFace* piece : pieces) results.Append(piece);
      iJournal->Report(ZIMQRXJournal::Type::kSubdivision, sources, results);
    }
    for (ZIMFace* piece : pieces) {
      if (AssignPiece(piece, iFace, ioBorders, iLeft, iRight, *journal) || !rib._Skin || !rib._Skin->Contains(piece))
        continue;
      rib._Skin->RemoveCell(piece);
      if (iJournal && HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP1, config)) iJournal->ReportDeletion(piece);
    }
  } catch (const ZIMError&) {
    topOp->SetEdgeReporting(false);
    topOp->SetJournal(nullptr);
    throw;
  }
  // The split's journal goes with this call: the macro tool's operator, which outlives it, keeps no pointer to it.
  topOp->SetEdgeReporting(false);
  topOp->SetJournal(nullptr);
}

bool ZIMBlendRib::Splitting::AssignPiece(ZIMFace* iPiece, ZIMFace* iFace, std::array<BorderTrack, 2>& ioBorders,
                                         int iLeft, int iRight, ZIMQRXJournalList& iSplitJournal) {
  bool assigned = false;
  std::unique_ptr<ZIMCellIterator> cells = iPiece->CreateBoundaryIterator();
  if (!cells) ThrowRibbonInternalError();
  while (ZIMCell* cell = cells->Next()) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge) break;
    ZIMListPtrZIMGeometry origins;
    iSplitJournal.FindFirsts(edge, origins);
    for (ZIMGeometry* origin : origins)
      for (BorderTrack& border : ioBorders)
        if (origin == border.track) GiveEdgeToSection(edge, border, iPiece, iFace, iLeft, iRight, assigned);
  }
  return assigned;
}

void ZIMBlendRib::Splitting::GiveEdgeToSection(ZIMEdge* iEdge, const BorderTrack& iBorder, ZIMFace* iPiece,
                                               ZIMFace* iFace, int iLeft, int iRight, bool& ioAssigned) {
  const bool touchesStart =
      iBorder.start && (iEdge->GetStartVertex() == iBorder.start || iEdge->GetEndVertex() == iBorder.start);
  const bool touchesEnd =
      iBorder.end && (iEdge->GetStartVertex() == iBorder.end || iEdge->GetEndVertex() == iBorder.end);
  if (before && touchesStart) {
    UpdateTrack(rib.GetNupletList(), before, iBorder.support, iEdge, kBackward);
    rib.GetNuplet(before)->SwapEndVertex(nullptr, iBorder.support, kAtEnd);
    if (ioAssigned) return;
    BlendSection(rib, before)->SetFace(iPiece, iLeft, iRight);
    for (int k = 1; k < before; ++k) BlendSection(rib, k)->SwapFace(iPiece, iFace);
    ioAssigned = true;
  } else if (after && touchesEnd) {
    UpdateTrack(rib.GetNupletList(), after, iBorder.support, iEdge, kForward);
    rib.GetNuplet(after)->SwapEndVertex(nullptr, iBorder.support, kAtStart);
    if (ioAssigned) return;
    BlendSection(rib, after)->SetFace(iPiece, iLeft, iRight);
    for (int k = after + 1; k <= rib.GetSize(); ++k) BlendSection(rib, k)->SwapFace(iPiece, iFace);
    ioAssigned = true;
  }
}

void ZIMBlendRib::Splitting::SplitTrackAtCut() {
  if (before)
    rib.SplitTrackOnNuplet(kAtEnd, before, true, false, nullptr);
  else if (after)
    rib.SplitTrackOnNuplet(kAtStart, after, true, false, nullptr);
}

void ZIMBlendRib::Splitting::CopyLocalGeometry() {
  if (!IsTwistLocal(macroTool, config)) return;
  int first = 0;
  if (before && after) {
    first = after;
  } else if (after) {
    const int previous = rib.GetAdjacentNupletIndex(kBackward, after, false);
    if (previous && rib.GetNuplet(previous)->ReadGeoNuplet() == rib.GetNuplet(after)->ReadGeoNuplet()) first = after;
  } else if (before) {
    const int next = rib.GetAdjacentNupletIndex(kForward, before, false);
    if (next && rib.GetNuplet(next)->ReadGeoNuplet() == rib.GetNuplet(before)->ReadGeoNuplet()) first = next;
  }
  if (!first) return;
  int last = first;
  auto* geometry = static_cast<ZIMBlendGeoNuplet*>(rib.SameGeometry(first, last, kForward));
  if (geometry) {
    auto* copy = new ZIMBlendGeoNuplet(geometry, false);
    ZIMGeometrySwitches switched;
    ZIMGeometrySwitches deferred;
    try {
      for (int k = first; k <= last; ++k) rib.GetNuplet(k)->SwitchToNewGeoNuplet(copy, &switched, &deferred, true);
    } catch (const ZIMError&) {
      delete copy;
      throw;
    }
    for (int k = first; k <= last; ++k) rib.GetNuplet(k)->SwitchToNewGeoNuplet(copy, &switched, &deferred, false);
  }
  if (GetCheckOption()) rib.Check();
}
