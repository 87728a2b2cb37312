// The faces of a fillet ribbon: one per blend surface for each piece of sections that share one geometry.

#include <array>
#include <limits>
#include <memory>
#include <utility>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/ZIMTopRibHealer.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// At most this many splits of an extra section that is still twisted.
constexpr int kMaxTwistSplits = 8;
/// Where an extra section is split: the part kept is the 30 % next to the piece, at either end.
constexpr double kEndSplitRatio = 0.3;
constexpr double kStartSplitRatio = 0.7;
/// The debug channel of the face displays.
constexpr int kFacesChannel = 4;

}  // namespace

/// The working state of one call of CreateFaces.
class ZIMBlendRib::FaceCreation {
 public:
  FaceCreation(ZIMBlendRib& ioRib, ZIMShell* iShell, ZIMBlendGeoNuplet* iGeoNuplet, int iRefSupport, int iStart,
               int iEnd, std::array<int, 2>& ioNeighbours, const std::array<int, 2>& iNeighbourSides,
               std::array<ZIMEdge*, 2>& ioTransEdges, bool iForceNewTransEdges, ZIMQRXJournalList* iJournal,
               short iOrientation)
      : rib(ioRib),
        shell(iShell),
        geometry(iGeoNuplet),
        refSupport(iRefSupport),
        start(iStart),
        end(iEnd),
        neighbours(ioNeighbours),
        neighbourSides(iNeighbourSides),
        transEdges(ioTransEdges),
        forceNewTransEdges(iForceNewTransEdges),
        journal(iJournal),
        orientation(iOrientation) {}

  void Run(const ZIMCrvParam& iStartParam, const ZIMCrvParam& iEndParam);

 private:
  /// The call is abandoned: the face being made leaves the shell, and the ribbon internal error is thrown.
  [[noreturn]] void Abandon(ZIMFace* iFace) {
    ZIMQRXnull();
    if (iFace && shell->Contains(iFace)) shell->RemoveCell(iFace);
    ThrowRibbonInternalError();
  }

  /// The platform objects, the hermetisation and deformation of the piece's ends, its sections and end parameters.
  void Prepare(const ZIMCrvParam& iStartParam, const ZIMCrvParam& iEndParam);
  /// At an end that meets a twisted zone of the ribbon, the piece takes in the extra sections beyond it, cut short of
  /// the twist, or its tracks are split there; that end is then no longer hermetised.
  void ExtendAtTwistedEnds();
  void ExtendAtEnd(int iSide);
  /// Appends to the piece, beyond its end on iSide, the extra sections of its geometry, each one cut short of a twist.
  void TakeExtraSections(int iSide);
  /// While the extra section beyond iCurrent is twisted, it is cut short of the twist, a bounded number of times;
  /// ioExtra becomes the part kept. False when the piece goes no further: only its first extra section is cut, and
  /// beyond it the tracks of iCurrent are trimmed.
  bool CutShortOfTwist(int iSide, ZIMTopRibNuplet* iCurrent, ZIMTopRibNuplet*& ioExtra,
                       const ZIMListPtrZIMTopRibNuplet& iTaken, bool iIsFirst);
  /// In check mode, an end section whose tracks should have been split before is reported.
  void CheckEndsSplit() const;
  void InsertExactPoints();
  /// The merged curves of the sections follow the new edges; one that cannot is an error in check mode.
  void UpdateMergedCurves();
  struct Piece;

  /// Makes the face of surface iSurface of the piece: its blend surface, its transversal edges (shared with the
  /// neighbouring pieces) and the track edges of its two sides in one closed loop, then its sharpness, traces and
  /// journal.
  void MakeFace(int iSurface);
  /// The supports that border the surface, the piece's end sections and the four corners.
  void ReadPieceEnds(Piece& ioPiece) const;
  /// The blend surface with the borders that the corners ask for, within the hermetised joints when they are active.
  void ComputeBlendSurface(Piece& ioPiece);
  /// A face on the blend surface with an empty outer loop, in the shell; the journal's support slots.
  void CreateEmptyFace(Piece& ioPiece);
  /// Which end of the reference transversal curve the first corner lies nearer to, which fixes the senses of the new
  /// edges.
  void FindNearerEnd(Piece& ioPiece);
  /// Adds the transversal edge at end iEnd (0 start, 1 end) to the loop: the neighbouring piece's, or a new one.
  void AddTransversalEdge(Piece& ioPiece, int iEnd);
  /// A new transversal edge on iCurve from iSecond to iFirst, on the simplified curve that the geometry keeps.
  ZIMEdge* CreateTransversalEdge(const Piece& iPiece, int iEnd, ZIMPCurve* iCurve, ZIMVertex* iFirst,
                                 ZIMVertex* iSecond);
  /// Adds the track edges of side iSide (0 left, 1 right) to the loop, section after section as the loop runs; a
  /// degenerate side makes its corners one vertex.
  void AddTrackEdges(Piece& ioPiece, int iSide);
  /// On a degenerate side, the support's track of iSection shrinks to one vertex, which both corners of the side
  /// become; false when it does not.
  bool ShrinkSideToVertex(Piece& ioPiece, ZIMTopRibNuplet* iSection, int iSide, int iSupport);
  /// Appends the track edge to the loop with the blend's border on side iSide as its p-curve on the face.
  void AddTrackEdge(Piece& ioPiece, ZIMEdge* iEdge, ZIMTopRibSupport* iSupport, ZIMPCurve* iBorder, int iSide);
  /// The loop's uses wait until the next edit of the topology, and are then made together (ZIMFace::AddEdges); an
  /// edge that is checked, traced or shown as it joins has its use made at once.
  void AddUse(Piece& ioPiece, ZIMEdge* iEdge, short iSense, ZIMPCurve* iPCurve);
  void MakeWaitingUses(Piece& ioPiece);
  /// The support cells and bumpers of iSection that the journal records for side iSide.
  void CollectJournalSupports(Piece& ioPiece, ZIMTopRibNuplet* iSection, ZIMTopRibSupport* iSupport, int iSide);
  /// Hermetises the shared transversal edges and marks the supports on which a joint asks for healing.
  void HermetiseJoints(const Piece& iPiece);
  /// Closes the loop; a failure is the operation's too-complex error when the filtered flush takes it.
  void CloseLoop(const Piece& iPiece);
  /// Makes the transversal edges smooth between this face and the neighbouring pieces' faces, when the tracks are.
  void SmoothTransversalEdges(const Piece& iPiece);
  /// In trace mode, the analysis of the edges remembered in check mode.
  void AnalyseFaceEdges(Piece& ioPiece);
  void DumpEdge(ZIMEdge* iEdge) const;
  void ShowEdge(ZIMEdge* iEdge, ZIMFace* iFace);
  short OrientationInShell() const;
  void RecordJournal(ZIMFace* iFace, int iSurface, int iLeft, int iRight, const ZIMListPtrZIMGeometry& iSupports,
                     const ZIMListPtrZIMGeometry& iBumpers);
  ZIMGeometry* MapThroughParting(ZIMGeometry* iCell) const;

  ZIMBlendRib& rib;
  ZIMShell* shell;
  ZIMBlendGeoNuplet* geometry;
  int refSupport;
  int start;
  int end;
  std::array<int, 2>& neighbours;
  const std::array<int, 2>& neighbourSides;
  std::array<ZIMEdge*, 2>& transEdges;
  bool forceNewTransEdges;
  ZIMQRXJournalList* journal;
  short orientation;

  ZIMSoftwareConfiguration* config = nullptr;
  ZIMBlendMacroTool* macroTool = nullptr;
  ZIMBody* body = nullptr;
  ZIMGeoFactory* factory = nullptr;
  ZIMQRXJournalList* partingJournal = nullptr;
  ZIMListPtrZIMTopRibNuplet pieceList;
  ZIMCrvParam startParam;
  ZIMCrvParam endParam;
  ZIMRibHermetisationEnd startHermetisation;
  ZIMRibHermetisationEnd endHermetisation;
  std::array<bool, 2> hermetised{};
  bool active = false;
  bool deformed = false;
  ZIMListPtrZIMGeometry debugShown;
};

void ZIMBlendRib::CreateFaces(ZIMShell* iShell, ZIMBlendGeoNuplet* iGeoNuplet, const ZIMCrvParam& iStartParam,
                              const ZIMCrvParam& iEndParam, int iRefSupport, int iStart, int iEnd,
                              std::array<int, 2>& ioNeighbours, const std::array<int, 2>& iNeighbourSides,
                              std::array<ZIMEdge*, 2>& ioTransEdges, bool iForceNewTransEdges,
                              ZIMQRXJournalList* iJournal, short iOrientation) {
  ZIM_RETURN_IF_NULL(iGeoNuplet && iShell && GetBlendMacroTool());
  FaceCreation creation(*this, iShell, iGeoNuplet, iRefSupport, iStart, iEnd, ioNeighbours, iNeighbourSides,
                        ioTransEdges, iForceNewTransEdges, iJournal, iOrientation);
  creation.Run(iStartParam, iEndParam);
}

void ZIMBlendRib::FaceCreation::Run(const ZIMCrvParam& iStartParam, const ZIMCrvParam& iEndParam) {
  Prepare(iStartParam, iEndParam);
  ExtendAtTwistedEnds();
  if (GetCheckOption()) CheckEndsSplit();
  InsertExactPoints();
  if (ZIMParting* parting = macroTool->GetPartingElement()) partingJournal = parting->GetPartingJournal();
  const int nbSurfaces = macroTool->GetNbSurface();
  for (int surface = 0; surface < nbSurfaces; ++surface) MakeFace(surface);
  UpdateMergedCurves();
}

void ZIMBlendRib::FaceCreation::Prepare(const ZIMCrvParam& iStartParam, const ZIMCrvParam& iEndParam) {
  config = rib.GetSoftwareConfiguration();
  macroTool = Required(rib.GetBlendMacroTool());
  body = Required(rib.GetCreationBody());
  factory = Required(rib.GetFactory());

  active = rib.ComputeHermetisation(geometry, start, end, startHermetisation, endHermetisation);
  hermetised = {startHermetisation.hasData, endHermetisation.hasData};
  deformed = rib.ComputeDeformation(geometry, start, end);

  for (int index = start; index <= end; ++index) pieceList.Append(rib.GetNuplet(index));
  startParam = iStartParam;
  endParam = iEndParam;
}

void ZIMBlendRib::FaceCreation::CheckEndsSplit() const {
  ZIMTopRibNuplet* first = pieceList[1];
  ZIMTopRibNuplet* last = pieceList[pieceList.Size()];
  for (int support = 1; support <= first->GetDimension(); ++support)
    if (first->IsTrackToSplit(kAtStart, support) || last->IsTrackToSplit(kAtEnd, support))
      CheckKO("Track should have been previously split.", true);
}

void ZIMBlendRib::FaceCreation::UpdateMergedCurves() {
  for (ZIMTopRibNuplet* section : pieceList) {
    if (!section->UpdateMergedCurves() && GetCheckOption()) {
      ZIMQRXOutput::GetOut() << "ZIMBlendRib::CreateFaces : Une MergedCurve n'a pas pu etre mise a jour!" << std::endl;
      ThrowInternalError(kCodeBadArgument);
    }
  }
}

// ---- Ends lying in twisted zones
// -------------------------------------------------------------------------------------

void ZIMBlendRib::FaceCreation::ExtendAtTwistedEnds() {
  if (!rib._UnTwist) return;
  try {
    ExtendAtEnd(kAtEnd);
    ExtendAtEnd(kAtStart);
  } catch (const ZIMError&) {
    ZIMQRXOutput::GetOut() << "Fillet: Internal Error in Nuplet Extrapolation Management of ZIMBlendRib::CreateFaces"
                           << std::endl;
  }
}

void ZIMBlendRib::FaceCreation::ExtendAtEnd(int iSide) {
  int next = iSide == kAtEnd ? end + 1 : start - 1;
  if (next > rib.GetEndOfRib() || next < rib.GetStartOfRib()) {
    if (!rib.IsClosed()) return;
    next = iSide == kAtEnd ? rib.GetStartOfRib() : rib.GetEndOfRib();
  }
  int kind = 0;
  const int zone = rib._UnTwist->IsNupletInTwist(next, &kind);
  if (zone == 0) return;
  ZIMSupContact* contact = nullptr;
  rib._UnTwist->GetTwistKindAndContact(zone, kind, contact);

  if (kind <= 0)
    rib.SplitTrackOnNuplet(iSide, iSide == kAtEnd ? end : start, true, false, nullptr);
  else
    TakeExtraSections(iSide);
  const int slot = iSide == kAtStart ? 0 : 1;
  hermetised[slot] = false;
  if (!hermetised[1 - slot]) active = false;
}

void ZIMBlendRib::FaceCreation::TakeExtraSections(int iSide) {
  const bool aroundTwist = HasLevel(ZIMQRXVersionLevel_Fillet_Extrapol_Around_Twist, config);
  ZIMTopRibNuplet* current = pieceList[iSide == kAtEnd ? pieceList.Size() : 1];
  ZIMListPtrZIMTopRibNuplet taken;
  bool isFirst = true;
  while (ZIMTopRibNuplet* extra = current->NextExtraNuplet(iSide)) {
    if (Required(extra->ReadGeoNuplet()) != geometry) break;
    if (aroundTwist && !CutShortOfTwist(iSide, current, extra, taken, isFirst)) break;
    if (isFirst) extra->TrimTracks(-iSide);
    isFirst = false;
    int support = 0;
    extra->GetEndParam(iSide, iSide == kAtEnd ? endParam : startParam, &support);
    if (iSide == kAtEnd) {
      pieceList.Append(extra);
      taken.Append(extra);
    } else {
      pieceList.InsertAt(1, extra);
      taken.InsertAt(1, extra);
    }
    neighbours[iSide == kAtStart ? 0 : 1] = 0;
    current = extra;
    if (support != refSupport) ThrowInternalError(kCodeBadArgument);
  }
  if (taken.Size() > 0 && ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R18SP1, config,
                                                "ZIMBlendRib::CreateFaces according to Fillet_R18SP1"))
    taken[iSide == kAtEnd ? taken.Size() : 1]->TrimTracks(iSide);
}

bool ZIMBlendRib::FaceCreation::CutShortOfTwist(int iSide, ZIMTopRibNuplet* iCurrent, ZIMTopRibNuplet*& ioExtra,
                                                const ZIMListPtrZIMTopRibNuplet& iTaken, bool iIsFirst) {
  for (int attempts = kMaxTwistSplits; attempts > 0 && AsBlend(ioExtra)->IsTwisted(); --attempts) {
    while (ZIMTopRibNuplet* beyond = ioExtra->ExtractExtraNuplet(iSide)) delete beyond;
    if (!iIsFirst) {
      ZIMListPtrZIMTopRibNuplet others;
      for (ZIMTopRibNuplet* each : iTaken)
        if (each != iCurrent) others.Append(each);
      iCurrent->TrimTracks(iSide, &others);
      return false;
    }
    if (iSide == kAtStart) ioExtra->RemoveExtraNuplets();
    ZIMCrvParam low;
    ZIMCrvParam high;
    int support = 0;
    ioExtra->GetEndParam(kAtStart, low, &support);
    ioExtra->GetEndParam(kAtEnd, high, &support);
    const ZIMCrvParam splitAt(iSide == kAtEnd ? kEndSplitRatio : kStartSplitRatio, low, high);
    ZIMTopRibNuplet* second = nullptr;
    ioExtra->SplitAtParam(splitAt, support, second);
    if (!second) break;
    if (iSide == kAtEnd) {
      delete second;
      ioExtra->TrimTracks(kAtEnd);
      continue;
    }
    // The part next to the piece is the second one: it takes the place of the extra section.
    second->TrimTracks(kAtStart);
    delete iCurrent->ExtractExtraNuplet(kAtStart);
    if (!second->GetTrack(1)) {
      delete second;
      return false;
    }
    iCurrent->SetExtraNuplet(kAtStart, second);
    ioExtra = second;
  }
  return true;
}

void ZIMBlendRib::FaceCreation::InsertExactPoints() {
  for (const int side : kBothEnds) {
    ZIMTopRibNuplet* section = pieceList[side == kAtStart ? 1 : pieceList.Size()];
    if (section->GetVertexIsOnExactInterpol(side)) continue;
    ZIMCrvParam param;
    int support = 0;
    section->GetEndParam(side, param, &support);
    geometry->InsertConnectExactPoint(param, support - 1);
    section->SetVertexIsOnExactInterpol(true, side);
  }
}

// ---- One face
// --------------------------------------------------------------------------------------------------------

short ZIMBlendRib::FaceCreation::OrientationInShell() const {
  short result = orientation;
  ZIMRibTopOp* ribOp = macroTool->ReadRibTopOp();
  ZIMBlendTopOp* blendOp = ribOp ? ribOp->GetAsBlendTopOp() : nullptr;
  ZIMEdgeRibbon* chain = macroTool->GetSA();
  if (!blendOp || !blendOp->GetVertexBlending() || !chain || !chain->GetSA()) return result;
  const short convexity = chain->GetSA()->GetSharpness().convexity;
  if (convexity == kConvexEdge)
    result = static_cast<short>(-result);
  else if (convexity != kConcaveEdge)
    ThrowInternalError(kCodeBadArgument);
  return result;
}

ZIMGeometry* ZIMBlendRib::FaceCreation::MapThroughParting(ZIMGeometry* iCell) const {
  if (!partingJournal || !journal || partingJournal == journal || !iCell) return iCell;
  ZIMListPtrZIMGeometry origins;
  partingJournal->FindFirsts(iCell, origins, ZIMQRXJournalRequest::kImages);
  if (origins.Size() != 1) ThrowInternalError(kCodeBadArgument);
  return origins[1] ? origins[1] : iCell;
}

/// What the making of one face gathers as it goes, from its surface to its closed loop.
struct ZIMBlendRib::FaceCreation::Piece {
  int surface = 0;
  /// The supports that border the surface, on its left and its right.
  int left = 0;
  int right = 0;
  ZIMTopRibNuplet* startSection = nullptr;
  ZIMTopRibNuplet* endSection = nullptr;
  /// [0] start on the left, [1] start on the right, [2] end on the left, [3] end on the right.
  std::array<ZIMVertex*, 4> corners{};
  ZIMBlendSurface blend;
  std::array<ZIMSurParam, 4> hermeticCorners{};
  ZIMLoop* loop = nullptr;
  ZIMFace* face = nullptr;
  /// The support cells and bumpers that the journal records, with a third support when the macro tool names one.
  int otherSupport = 0;
  ZIMListPtrZIMGeometry supports;
  ZIMListPtrZIMGeometry bumpers;
  /// Which end of the reference transversal curve the first corner lies nearer to, and the senses this gives the new
  /// edges.
  int nearerEnd = 0;
  short pcurveSense = 1;
  short curveSense = -1;
  ZIMListPtrZIMEdge loopEdges;
  /// The uses of the loop not made yet, in the loop's order.
  ZIMInlineVector<ZIMOrientedCell, 8> waitingUses;
  /// What the trace analysis of the face looks at, remembered in check mode.
  std::array<ZIMEdge*, 2> tracedTransEdges{};
  std::array<ZIMEdge*, 2> tracedSupportEdges{};
  std::array<std::array<ZIMSurface*, 2>, 2> tracedSupportSurfaces{};
};

void ZIMBlendRib::FaceCreation::MakeFace(int iSurface) {
  Piece piece;
  piece.surface = iSurface;
  ReadPieceEnds(piece);
  ComputeBlendSurface(piece);
  CreateEmptyFace(piece);
  FindNearerEnd(piece);
  try {
    for (int k = 0; k < 2; ++k) {
      if (forceNewTransEdges) transEdges[k] = nullptr;
      AddTransversalEdge(piece, k);
      AddTrackEdges(piece, k);
    }
  } catch (...) {
    // The face is left with the uses of the edges that joined before the failure, as if each had been made at once.
    MakeWaitingUses(piece);
    throw;
  }
  MakeWaitingUses(piece);
  HermetiseJoints(piece);
  piece.startSection->CleanDebug(&debugShown);
  CloseLoop(piece);
  SmoothTransversalEdges(piece);
  if (GetCheckOption() > 2) piece.face->Check();
  AnalyseFaceEdges(piece);
  if (ZIMVY_NQRX::GetDebug("ExportSkinBlend")) ZIMVY_NQRX::Save("ExportSkinBlend", piece.face);

  if (journal) RecordJournal(piece.face, iSurface, piece.left, piece.right, piece.supports, piece.bumpers);
}

void ZIMBlendRib::FaceCreation::ReadPieceEnds(Piece& ioPiece) const {
  macroTool->GetSurfBrdr(ioPiece.surface + 1, ioPiece.left, ioPiece.right);
  ioPiece.startSection = pieceList[1];
  ioPiece.endSection = pieceList[pieceList.Size()];
  ioPiece.corners = {ioPiece.startSection->GetEndVertex(kAtStart, ioPiece.left),
                     ioPiece.startSection->GetEndVertex(kAtStart, ioPiece.right),
                     ioPiece.endSection->GetEndVertex(kAtEnd, ioPiece.left),
                     ioPiece.endSection->GetEndVertex(kAtEnd, ioPiece.right)};
}

void ZIMBlendRib::FaceCreation::ComputeBlendSurface(Piece& ioPiece) {
  const std::array<ZIMVertex*, 4>& corners = ioPiece.corners;
  auto* startBlend = AsBlend(ioPiece.startSection);
  auto* endBlend = AsBlend(ioPiece.endSection);

  // The borders asked of the surface, as the ribbon sees them.
  int mask = 0;
  if (corners[0] != corners[1]) mask |= ZIMBlendGeoNuplet::kStartBorder;
  if (corners[2] != corners[3]) mask |= ZIMBlendGeoNuplet::kEndBorder;
  if (corners[0] != corners[2]) mask |= ZIMBlendGeoNuplet::kLeftBorder;
  if (corners[1] != corners[3]) mask |= ZIMBlendGeoNuplet::kRightBorder;
  const int nbSurfaces = macroTool->GetNbSurface();
  if (nbSurfaces > 1) mask = ZIMBlendGeoNuplet::kAllBorders;

  ZIMCrvParam surfaceStart = startParam;
  ZIMCrvParam surfaceEnd = endParam;
  if (active)
    rib.InitForHermetisation(startHermetisation, endHermetisation, ioPiece.left, ioPiece.right, refSupport, geometry,
                             startBlend, endBlend, surfaceStart, surfaceEnd);
  ioPiece.blend =
      geometry->ComputeSurface(surfaceStart, surfaceEnd, refSupport - 1, mask, ioPiece.left - 1, ioPiece.right - 1);
  if (nbSurfaces > 1)
    for (const int border : {ZIMBlendSurface::kStart, ZIMBlendSurface::kEnd})
      if (!ZIMCast<ZIMPCurve>(ioPiece.blend.borders[border])) ioPiece.blend.borders[border] = nullptr;

  if (active)
    active = rib.UpdateAfterHermetisation(factory, startHermetisation, endHermetisation, ioPiece.left, ioPiece.right,
                                          startBlend, endBlend, ioPiece.blend.borders, ioPiece.hermeticCorners);
  if (GetCheckOption()) geometry->Check();
}

void ZIMBlendRib::FaceCreation::CreateEmptyFace(Piece& ioPiece) {
  ioPiece.loop = body->CreateLoop(ZIMLocation::kOuter);
  ioPiece.face = body->CreateFace();
  shell->AddCell(ioPiece.face, OrientationInShell());
  ioPiece.face->AddLoop(ioPiece.loop, ZIMLocation::kNoLocation);
  ioPiece.face->SetSurface(ioPiece.blend.surface, ioPiece.blend.orientation == -1 ? 1 : -1);

  ioPiece.otherSupport = macroTool->GetOtherSupportIndexForJournal(ioPiece.left, ioPiece.right);
  for (int k = 0; k < (ioPiece.otherSupport ? 3 : 2); ++k) ioPiece.supports.Append(nullptr);
}

void ZIMBlendRib::FaceCreation::FindNearerEnd(Piece& ioPiece) {
  const ZIMBlendSurface& blend = ioPiece.blend;
  int reference = -1;
  if (ioPiece.surface == 0 && ZIMCast<ZIMCurve>(blend.borders[ZIMBlendSurface::kStart]))
    reference = ZIMBlendSurface::kStart;
  else if (ZIMCast<ZIMCurve>(blend.borders[ZIMBlendSurface::kEnd]))
    reference = ZIMBlendSurface::kEnd;
  if (reference < 0) return;

  ZIMVertex* vertex = reference == ZIMBlendSurface::kStart ? ioPiece.corners[0] : ioPiece.corners[2];
  ZIMMacroPoint* point = vertex ? vertex->GetMacroPoint() : nullptr;
  if (!point) Abandon(ioPiece.face);
  auto* curve = static_cast<ZIMCurve*>(blend.borders[reference]);
  const ZIMMathPoint low = curve->EvalPoint(blend.limits[reference].GetLow());
  const ZIMMathPoint high = curve->EvalPoint(blend.limits[reference].GetHigh());
  double best = std::numeric_limits<double>::infinity();
  for (ZIMPoint* each : point->ViewPoints()) {
    const ZIMMathPoint position = each->GetMathPoint();
    if (const double d = position.DistanceTo(low); d < best) {
      best = d;
      ioPiece.nearerEnd = 0;
    }
    if (const double d = position.DistanceTo(high); d < best) {
      best = d;
      ioPiece.nearerEnd = 1;
    }
  }
  if (ioPiece.nearerEnd == 1) {
    ioPiece.pcurveSense = -1;
    ioPiece.curveSense = 1;
  }
}

void ZIMBlendRib::FaceCreation::DumpEdge(ZIMEdge* iEdge) const {
  if (GetTraceOption(kBlendTraceChannel)) DumpFamily(iEdge, ZIMQRXOutput::GetOut(), 0);
}

void ZIMBlendRib::FaceCreation::ShowEdge(ZIMEdge* iEdge, ZIMFace* iFace) {
  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kFacesChannel)) {
    ShowEdgeOnFace(config, factory, iEdge, iFace, kNoBreak, kKeepShown, kColourDefault, iEdge->GetStartVertex(),
                   iEdge->GetEndVertex(), &debugShown, nullptr, 0, nullptr);
    debug->CheckPoint("ZIMBlendRib::CreateFaces");
  }
}

void ZIMBlendRib::FaceCreation::AddTransversalEdge(Piece& ioPiece, int iEnd) {
  const int k = iEnd;
  const int transversal = k == 0 ? ZIMBlendSurface::kStart : ZIMBlendSurface::kEnd;
  ZIMPCurve* border = ioPiece.blend.borders[transversal];
  if (!border) return;
  ZIMVertex*& first = ioPiece.corners[k == 0 ? 0 : 2];
  ZIMVertex*& second = ioPiece.corners[k == 0 ? 1 : 3];
  const short loopSense = k == 0 ? 1 : -1;

  // The neighbouring piece's edge is shared, so that consecutive faces meet on one edge.
  if (neighbours[k] != 0 && !transEdges[k]) {
    auto* neighbour = AsBlend(rib.GetNuplet(neighbours[k]));
    neighbour->GetTransEdge(neighbourSides[k], ioPiece.left, ioPiece.right, transEdges[k], first, second);
  }
  ZIMPCurve* curve = border;
  if (active) {
    MakeWaitingUses(ioPiece);
    ZIMPLine* line = nullptr;
    rib.GetTransEdgeHermetisation(factory, ioPiece.blend.surface, ioPiece.hermeticCorners, k, hermetised,
                                  ioPiece.nearerEnd, line, ioPiece.blend.limits);
    if (line) curve = line;
  }
  if (!ZIMCast<ZIMCurve>(curve)) {
    shell->RemoveCell(ioPiece.face);
    ThrowInternalError(kCodeBadArgument);
  }
  if (!transEdges[k]) {
    transEdges[k] = CreateTransversalEdge(ioPiece, k, curve, first, second);
  } else {
    // A curve made by CreateSimCurve counts as a merged curve here: any edge curve takes one more component.
    // The new curve runs on the edge curve with pcurveSense, reversed when the edge runs with its curve.
    short edgeOrientation = 1;
    if (!transEdges[k]->GetCurve(&edgeOrientation)) ThrowRibbonInternalError();
    const short onEdgeCurve = static_cast<short>(edgeOrientation == 1 ? -ioPiece.pcurveSense : ioPiece.pcurveSense);
    transEdges[k]->AddPCurve(curve, static_cast<short>(onEdgeCurve * edgeOrientation));
  }
  ioPiece.loopEdges.Append(transEdges[k]);
  AddUse(ioPiece, transEdges[k], loopSense, curve);
  if (GetCheckOption() && transEdges[k]->GetDimension() == kEdgeDimension) ioPiece.tracedTransEdges[k] = transEdges[k];
  DumpEdge(transEdges[k]);
  ShowEdge(transEdges[k], ioPiece.face);
}

ZIMEdge* ZIMBlendRib::FaceCreation::CreateTransversalEdge(const Piece& iPiece, int iEnd, ZIMPCurve* iCurve,
                                                          ZIMVertex* iFirst, ZIMVertex* iSecond) {
  ZIMEdge* edge = body->CreateEdge();
  ZIMSimCurve* simCurve = geometry->GetLocSimCurve(iEnd, iCurve);
  if (!simCurve) {
    simCurve = factory->CreateSimCurve(iCurve);
    geometry->SetLocSimCurve(iEnd, simCurve);
  }
  edge->SetCurve(simCurve, iPiece.curveSense);
  const ZIMCrvLimits& limits = iPiece.blend.limits[iEnd == 0 ? ZIMBlendSurface::kStart : ZIMBlendSurface::kEnd];
  const ZIMCrvParam firstParam = iPiece.nearerEnd == 0 ? limits.GetLow() : limits.GetHigh();
  const ZIMCrvParam secondParam = iPiece.nearerEnd == 0 ? limits.GetHigh() : limits.GetLow();
  // The edge runs from the second vertex to the first, as the loop walks it: the first vertex bounds its end.
  for (const auto& [vertex, param, side] :
       {std::tuple{iFirst, firstParam, kSideEnd}, std::tuple{iSecond, secondParam, kSideStart}}) {
    ZIMPointOnEdgeCurve* point = factory->CreatePointOnEdgeCurve(iCurve, param, simCurve);
    if (vertex && vertex->GetMacroPoint()) vertex->GetMacroPoint()->AddPoint(point);
    edge->SetVertex(vertex, side, point);
  }
  if (GetCheckOption() > 1) edge->Check();
  return edge;
}

void ZIMBlendRib::FaceCreation::AddTrackEdges(Piece& ioPiece, int iSide) {
  const int sideSupport = iSide == 0 ? ioPiece.left : ioPiece.right;
  ZIMFace* face = ioPiece.face;

  // The track edges of the support on this side, walked as the loop runs.
  ZIMCell* previous = transEdges[iSide];
  ZIMPCurve* borderCurve = ioPiece.blend.borders[iSide == 0 ? ZIMBlendSurface::kLeft : ZIMBlendSurface::kRight];
  const int size = pieceList.Size();
  for (int n = 1; n <= size; ++n) {
    ZIMTopRibNuplet* section = pieceList[iSide == 0 ? n : size + 1 - n];
    if (!section) Abandon(face);
    AsBlend(section)->SetFace(face, ioPiece.left, ioPiece.right);
    ZIMTopRibSupport* support = section->GetSupp(sideSupport);
    if (journal) CollectJournalSupports(ioPiece, section, support, iSide);
    ZIMCell* track = section->GetTrack(sideSupport);
    if (!track) Abandon(face);
    auto* trackEdge = ZIMCast<ZIMEdge>(track);
    if (!trackEdge || track == previous) continue;
    if (!borderCurve) ThrowInternalError(kCodeBadArgument);
    if (!ZIMCast<ZIMCurve>(borderCurve)) {
      MakeWaitingUses(ioPiece);
      previous = ShrinkSideToVertex(ioPiece, section, iSide, sideSupport) ? nullptr : track;
      continue;
    }
    AddTrackEdge(ioPiece, trackEdge, support, borderCurve, iSide);
    previous = track;
  }
}

bool ZIMBlendRib::FaceCreation::ShrinkSideToVertex(Piece& ioPiece, ZIMTopRibNuplet* iSection, int iSide, int iSupport) {
  const int index = rib.GetNupletIndex(iSection);
  if (index == 0) return false;
  ZIMVertex* vertex = rib.ReplaceEdgeByVertex(iSide == 0 ? kForward : kBackward, index, iSupport, false);
  if (!vertex) return false;
  (iSide == 0 ? ioPiece.corners[0] : ioPiece.corners[1]) = vertex;
  (iSide == 0 ? ioPiece.corners[2] : ioPiece.corners[3]) = vertex;
  return true;
}

void ZIMBlendRib::FaceCreation::AddTrackEdge(Piece& ioPiece, ZIMEdge* iEdge, ZIMTopRibSupport* iSupport,
                                             ZIMPCurve* iBorder, int iSide) {
  const short loopSense = iSide == 0 ? 1 : -1;
  ZIMFace* face = ioPiece.face;
  ioPiece.loopEdges.Append(iEdge);
  AddUse(ioPiece, iEdge, loopSense, iBorder);
  DumpEdge(iEdge);
  if (GetCheckOption() > 1) iEdge->Check();
  if (GetCheckOption() && deformed) {
    auto* supportFace = ZIMCast<ZIMFace>(iSupport->GetSuppCell());
    ioPiece.tracedSupportEdges[iSide] = iEdge;
    ioPiece.tracedSupportSurfaces[iSide] = {face->GetSurface(), supportFace ? supportFace->GetSurface() : nullptr};
  }
  ShowEdge(iEdge, face);
}

void ZIMBlendRib::FaceCreation::AddUse(Piece& ioPiece, ZIMEdge* iEdge, short iSense, ZIMPCurve* iPCurve) {
  ioPiece.waitingUses.push_back({iEdge, iSense, iPCurve});
  if (GetCheckOption() > 1 || GetTraceOption(kBlendTraceChannel) || GetTopRibDebug(kFacesChannel))
    MakeWaitingUses(ioPiece);
}

void ZIMBlendRib::FaceCreation::MakeWaitingUses(Piece& ioPiece) {
  if (ioPiece.waitingUses.empty()) return;
  const ZIMInlineVector<ZIMOrientedCell, 8> uses = std::move(ioPiece.waitingUses);
  ioPiece.face->AddEdges(ioPiece.loop, {uses.data(), uses.size()});
}

void ZIMBlendRib::FaceCreation::CollectJournalSupports(Piece& ioPiece, ZIMTopRibNuplet* iSection,
                                                       ZIMTopRibSupport* iSupport, int iSide) {
  ZIMListPtrZIMGeometry& supports = ioPiece.supports;
  const auto collectBumpers = [&](ZIMTopRibSupport* iFrom) {
    if (macroTool->GetBlendType() == kBothSidesDraftBlend && iFrom->GetNumberOfBumpers() == 2) {
      ioPiece.bumpers.Append(iFrom->GetBumper(1));
      ioPiece.bumpers.Append(iFrom->GetBumper(2));
    }
  };
  if (!supports[iSide + 1]) supports[iSide + 1] = iSupport->GetSuppCell();
  collectBumpers(iSupport);
  if (HasLevel(ZIMQRXVersionLevel_NewJournalForFilletWithLimiting, config))
    supports[iSide + 1] = MapThroughParting(supports[iSide + 1]);
  if (iSide == 1 && ioPiece.otherSupport) {
    ZIMTopRibSupport* other = iSection->GetSupp(ioPiece.otherSupport);
    if (!supports[3]) supports[3] = other->GetSuppCell();
    collectBumpers(other);
    supports[3] = MapThroughParting(supports[3]);
  }
}

void ZIMBlendRib::FaceCreation::HermetiseJoints(const Piece& iPiece) {
  const int left = iPiece.left;
  const int right = iPiece.right;
  if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_2, config)) {
    for (int k = 0; k < 2; ++k)
      if (neighbours[k] != 0 && hermetised[k] && transEdges[k])
        rib.HermetiseTransversalEdge(factory, neighbours[k], neighbourSides[k], k == 0 ? start : end,
                                     k == 0 ? kAtStart : kAtEnd, left, right, transEdges[k]);
  }
  if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_4, config)) {
    // Only the supports on which the joint asks for healing are marked.
    const auto asksHealing = [](const ZIMRibHermetisationEnd& iEnd, int iSupport) {
      return iSupport >= 1 && iSupport <= kMaxNbSupports && iEnd.healingSupports[iSupport - 1];
    };
    for (const int support : {left, right})
      if (asksHealing(startHermetisation, support))
        rib.AddHealingAttribute(iPiece.startSection, kAtStart, support, journal,
                                support == left ? iPiece.corners[0] : iPiece.corners[1]);
    for (const int support : {left, right})
      if (asksHealing(endHermetisation, support))
        rib.AddHealingAttribute(iPiece.endSection, kAtEnd, support, journal, nullptr);
  }
}

void ZIMBlendRib::FaceCreation::CloseLoop(const Piece& iPiece) {
  try {
    iPiece.loop->Close();
  } catch (const ZIMError& error) {
    ZIMRibTopOp* ribOp = macroTool->ReadRibTopOp();
    if (ribOp && ribOp->GetPrevisu() != ZIMTopOpPrevisualization{}) {
      shell->RemoveCell(iPiece.face);
      AddEdgesInsideBody(iPiece.loopEdges, body, ribOp);
    }
    if (FilteredFlush(error)) throw ZIMTopOpInError("TopOpInTooComplexOperation_ERR_6139", "ZIMVovodadezudOdizuduve");
    throw;
  }
}

void ZIMBlendRib::FaceCreation::SmoothTransversalEdges(const Piece& iPiece) {
  if (!ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_Sharpness_Setting_Level2, config,
                             "ZIMBlendRib::CreateFaces according to SharpnessSetting") ||
      macroTool->GetEdgeSharpness(0) != kSmoothTracks)
    return;
  for (int k = 0; k < 2; ++k) {
    try {
      if (!transEdges[k] || neighbours[k] == 0) continue;
      auto* neighbour = AsBlend(rib.GetNuplet(neighbours[k]));
      if (ZIMFace* other = neighbour->GetFace(iPiece.left, iPiece.right, nullptr))
        transEdges[k]->SetSharpness(iPiece.face, other, kSmooth, kNoConvexity, shell);
    } catch (const ZIMError&) {
    }
  }
}

void ZIMBlendRib::FaceCreation::AnalyseFaceEdges(Piece& ioPiece) {
  if (!GetTraceOption(kBlendTraceChannel)) return;
  ZIMQRXOutput::GetOut() << "===== ZIMBlendRib::CreateFaces : analysis of the face edges =====" << std::endl;
  for (int k = 0; k < 2; ++k) {
    if (!ioPiece.tracedTransEdges[k]) continue;
    ZIMQRXOutput::GetOut() << " Transversal edge " << k << std::endl;
    rib.AnalyseTransversalEdge(ioPiece.tracedTransEdges[k], true, nullptr, std::nullopt, std::nullopt);
  }
  for (int k = 0; k < 2; ++k) {
    if (!ioPiece.tracedSupportEdges[k]) continue;
    ZIMQRXOutput::GetOut() << " Support edge " << k << std::endl;
    rib.AnalyseTransversalEdge(ioPiece.tracedSupportEdges[k], true, &ioPiece.tracedSupportSurfaces[k], std::nullopt,
                               std::nullopt);
  }
}

void ZIMBlendRib::FaceCreation::RecordJournal(ZIMFace* iFace, int iSurface, int iLeft, int iRight,
                                              const ZIMListPtrZIMGeometry& iSupports,
                                              const ZIMListPtrZIMGeometry& iBumpers) {
  if (macroTool->GetOtherSupportIndexForJournal(iLeft, iRight) == 0) {
    journal->ReportCreation(iSupports, iFace);
    return;
  }
  const int nbSurfaces = macroTool->GetNbSurface();
  if (macroTool->GetBlendType() == kBothSidesDraftBlend && iBumpers.Size() == 4 && nbSurfaces == 2 &&
      iSupports[2 - iSurface]) {
    ZIMListPtrZIMGeometry sources;
    for (ZIMGeometry* bumper : iBumpers)
      if (!sources.Locate(bumper)) sources.Append(bumper);
    sources.Append(iSupports[2 - iSurface]);
    journal->ReportCreation(sources, iFace, ZIMQRXJournalInfo(iSurface + 1));
    return;
  }
  journal->ReportCreation(iSupports, iFace, ZIMQRXJournalInfo(iSurface + 1));
}

// ---- Healing marks
// ---------------------------------------------------------------------------------------------------

bool ZIMBlendRib::AddHealingAttribute(ZIMTopRibNuplet* iNuplet, int iSide, int iSupport, ZIMQRXJournalList* iJournal,
                                      ZIMVertex* iVertex) {
  ZIM_RETURN_IF_NULL(iNuplet && iJournal, false);
  if (iVertex) {
    ZIMTopRibHealer::SetHealingAttr(iVertex);
    ZIMBody* body = GetCreationBody();
    if (body && !ZIMTopRibHealer::IsHealingAttrSet(body, false)) ZIMTopRibHealer::SetHealingAttr(body);
  }
  ZIMCell* link = iNuplet->GetLinkCell(iSide, iSupport);
  bool isContact = false;
  if (!link) {
    link = iNuplet->GetContactLinkCell(iSide, iSupport, _PropagationMode);
    isContact = true;
  }
  if (!ZIMCast<ZIMEdge>(link)) return false;
  ZIMCell* cell = iNuplet->GetSupp(iSupport)->GetSuppCell();
  ZIM_RETURN_IF_NULL(cell, false);
  auto* face = ZIMCast<ZIMFace>(cell);
  if (!face) return false;
  if (!isContact) {
    face->PutAttribute(std::make_unique<ZIMTopRibHealerAttr>(false, link->GetTag()));
    return true;
  }
  ZIMListPtrZIMGeometry origins;
  iJournal->FindFirsts(face, origins, ZIMQRXJournalRequest::kReplacements);
  for (ZIMGeometry* origin : origins)
    if (auto* originFace = ZIMCast<ZIMFace>(origin))
      originFace->PutAttribute(std::make_unique<ZIMTopRibHealerAttr>(false, link->GetTag()));
  return true;
}
