// The repaired skin made final: the skin faces of the repaired zones are cut along the fills' border edges, the faces
// on the wrong side go, the fills' own faces come in, and the ribbon follows; failed zones are cut away when they can
// be.

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "fillet/untwist/ZIMTopRibUnTwistVFill.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/shell_cleaning.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// The marks of the sections when failed zones are cut away.
constexpr int kInsideLimiting = 0;
constexpr int kOutsideLimiting = 1;
constexpr int kInFailedZone = 2;

constexpr const char* kStarLine = "*****************************************************";
constexpr const char* kFailureLegend[] = {
    "*** UnTwist failure types ***************************", "*    1 = NoCircularityFound                         *",
    "*    2 = ReconfigFilletCouldNotRun                  *", "*    3 = ReconfigFilletIsTwisted                    *",
    "*    4 = ReconfigFilletDoesNotMatchExpectedEnd      *", "*    5 = PlanarRibDoesNotMatchExpectedEnd           *",
    "*    6 = ReconfigFilletIsNotPointed                 *", "*    7 = ZipFailed                                  *",
    "*    8 = FillFailed                                 *", "*    9 = FillSpecNotFullfilled                      *",
    "*   10 = InvalidInput                               *", "*   11 = InternalError                              *",
    "*   12 = TracksDoNotIntersect                       *", "*   13 = FillRequiredButNotAvailable                *",
    "*   14 = FoldingTwistNotSupportedYet                *", "*   15 = UnspecifiedTwistNotSupportedYet            *",
    "*   16 = ConfigurationNotSupportedYet               *", kStarLine};

/// A cutting edge of a skin face, taken off while the face is disconnected, to be set again on its image.
struct RemovedCutting {
  ZIMFace* face = nullptr;
  ZIMEdge* edge = nullptr;
  ZIMPCurve* curve = nullptr;
  /// The one other face on which the edge was a cutting, with the edge's curve there.
  ZIMFace* secondFace = nullptr;
  ZIMPCurve* secondCurve = nullptr;
};

/// The single image of the object in the journal: null when it has none, or without journal; several throw.
ZIMGeometry* SingleImage(ZIMQRXJournalList* iJournal, ZIMGeometry* iObject) {
  if (!iJournal || !iObject) return nullptr;
  ZIMListPtrZIMGeometry images;
  iJournal->FindLasts(iObject, images);
  if (images.Size() > 1) ThrowInternalError(kCodeImpossibleState);
  return images.IsEmpty() ? nullptr : images.First();
}

/// Moves the face from one shell to the other, with its orientation in the first.
void MoveFace(ZIMShell* iFrom, ZIMShell* iTo, ZIMFace* iFace, bool iReversed = false) {
  const short orientation = iFrom->GetCellOrientation(iFace);
  iFrom->RemoveCell(iFace);
  iTo->AddCell(iFace, iReversed ? static_cast<short>(-orientation) : orientation);
}

/// Sets the cuttings taken off again on the faces' images; from a level on, each edge is also cut to its part inside
/// the face, and the journal tells what became of it.
void RestoreCuttings(ZIMBlendRib* iRib, ZIMSoftwareConfiguration* iConfig, ZIMQRXJournalList* iJournal,
                     const std::vector<RemovedCutting>& iCuttings) {
  ZIMTopologicalOperator* cutter = iRib->GetMacroTool()->GetTopologicalOperator(nullptr, iJournal);
  ZIM_RETURN_IF_NULL(cutter);
  const bool split = HasLevel(ZIMQRXVersionLevel_Fillet_R16SP5, iConfig, "ZIMTopRibUnTwist::DisconnectAndSelect");
  // The pieces of the edge inside the face are kept; those outside go.
  auto splitOn = [&](ZIMEdge* iEdge, ZIMFace* iFace, ZIMEdgePieces& oPieces) {
    iEdge->AddRef();
    ZIMPieceSides sides;
    oPieces = cutter->SplitEdge(iEdge, iFace, &sides);
    iEdge->Release();
    ZIMListPtrZIMEdge kept;
    for (std::size_t piece = 0; piece < oPieces.size(); ++piece) {
      if (piece < sides.size() && sides[piece] == kPositionOutside) {
        cutter->DestroyEdge(oPieces[piece]);
      } else {
        kept.Append(oPieces[piece]);
      }
    }
    return kept;
  };

  for (const RemovedCutting& cutting : iCuttings) {
    auto* image = ZIMCast<ZIMFace>(SingleImage(iJournal, cutting.face));
    if (!image) continue;
    cutter->SetCutting(image, cutting.edge, cutting.curve);
    if (!split) continue;

    ZIMEdgePieces pieces;
    ZIMListPtrZIMEdge kept = splitOn(cutting.edge, image, pieces);
    if (kept.Size() == 1) {
      ZIMEdge* piece = kept.First();
      if (cutting.secondFace && cutting.secondCurve && piece != cutting.edge) {
        cutter->SetCutting(cutting.secondFace, piece, cutting.secondCurve);
        ZIMEdgePieces secondPieces;
        splitOn(piece, cutting.secondFace, secondPieces);
        if (iJournal && !secondPieces.empty() && secondPieces.front() != piece) kept.RemoveAll();
      }
      if (iJournal && !kept.IsEmpty() && piece != cutting.edge)
        iJournal->Report(ZIMQRXJournal::kModification, ZIMListPtrZIMGeometry{cutting.edge},
                         ZIMListPtrZIMGeometry{piece});
    } else if (iJournal) {
      for (ZIMEdge* piece : kept) cutter->DestroyEdge(piece);
      iJournal->ReportDeletion(cutting.edge);
    }
  }
  // The family's operator lets go of the caller's journal.
  iRib->GetMacroTool()->GetTopologicalOperator();
}

/// Moves the faces of the fills into the skin shell, and records their edges as smooth when the setting asks it.
void BringFillFacesIntoSkin(ZIMBlendRib* iRib, ZIMSoftwareConfiguration* iConfig, ZIMShell* iFillShell,
                            ZIMShell* iShell) {
  if (!iFillShell) return;
  auto* blendTool = ToBlendMacroTool(iRib->GetMacroTool());
  // With vertex blends on a chain used against its sense, the fills' faces come in reversed.
  bool reversed = false;
  ZIMBlendParams* params = iRib->GetSkinOptions(true);
  if (params && params->GetVertexBlending() && blendTool) {
    ZIMEdgeRibbon* edgeRibbon = blendTool->GetSA();
    ZIMTopPropagationEdge* chain = edgeRibbon ? edgeRibbon->GetSA() : nullptr;
    if (chain && !chain->GetOrientations().IsEmpty()) {
      const int sense = chain->GetOrientations().First();
      if (!IsADirection(sense)) ThrowInternalError(kCodeBadArgument);
      reversed = sense == -1;
    }
  }
  const ZIMListPtrZIMFace fillFaces = iFillShell->GetFaces();
  for (ZIMFace* face : fillFaces) MoveFace(iFillShell, iShell, face, reversed);

  if (!blendTool || blendTool->GetEdgeSharpness(0) != kSmoothTracks ||
      !HasLevel(ZIMQRXVersionLevel_Fillet_Sharpness_Setting_Level2, iConfig,
                "ZIMBlendRib::ExportUnTwist according to SharpnessSetting"))
    return;
  const bool adjacentByDomain = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP3, iConfig, "ZIMTopRibUnTwist::Sharpness");
  ZIMBody* body = iRib->GetCreationBody();
  ZIMListPtrZIMEdge seen;
  for (ZIMFace* face : fillFaces) {
    ZIMListPtrZIMEdge edges;
    ZIMTopTools::GetAllEdges(face, edges);
    for (ZIMEdge* edge : edges) {
      if (!seen.AppendIfAbsent(edge)) continue;
      ZIMFace* adjacent = adjacentByDomain ? GetAdjFace(edge, face, body) : GetAdjacentFace(edge, face, body);
      if (adjacent) edge->SetSharpness(face, adjacent, kSmooth, kNoConvexity, iShell);
    }
  }
}

/// Calls iVisit on each face of the section on every surface of the blend, surface by surface.
template <typename Visit>
void ForEachSectionFace(ZIMBlendMacroTool& iTool, ZIMBlendNuplet& iSection, Visit iVisit) {
  for (int surface = 1; surface <= iTool.GetNbSurface(); ++surface) {
    int left = 0, right = 0;
    iTool.GetSurfBrdr(surface, left, right);
    ZIMListPtrZIMFace sectionFaces;
    iSection.GetFaces(left, right, sectionFaces);
    for (ZIMFace* face : sectionFaces) iVisit(face);
  }
}

/// Moves those of the faces that the shell holds into a new shell of the body, and answers that shell.
ZIMShell* MoveIntoOwnShell(ZIMGeoFactory& iFactory, ZIMBody& iBody, ZIMShell& ioShell,
                           const ZIMListPtrZIMFace& iFaces) {
  ZIMShell* own = iFactory.Make<ZIMShell>();
  iBody.AddDomain(own, ZIMLocation::kFull);
  for (ZIMFace* face : iFaces) {
    if (ioShell.Contains(face)) MoveFace(&ioShell, own, face);
  }
  return own;
}

/// Moves every face of the shell back into iTo, and removes the shell from the body and the factory.
void ReturnFacesAndRemove(ZIMGeoFactory& iFactory, ZIMBody& iBody, ZIMShell* iShell, ZIMShell* iTo) {
  for (ZIMFace* face : iShell->GetFaces()) MoveFace(iShell, iTo, face);
  iBody.RemoveDomain(iShell);
  iFactory.Remove(iShell);
}

/// Takes the cuttings of the faces off, but for the edges of the borders, and tells what they were.
std::vector<RemovedCutting> TakeOffCuttings(ZIMTopologicalOperator& ioCutter, ZIMSoftwareConfiguration* iConfig,
                                            const ZIMListPtrZIMFace& iFaces, const ZIMListPtrZIMEdge (&iBorders)[2]) {
  std::vector<RemovedCutting> removed;
  for (ZIMFace* face : iFaces) {
    ZIMListPtrZIMCell cuttings;
    ioCutter.DumpCutting(face, cuttings);
    for (ZIMCell* cell : cuttings) {
      auto* edge = ZIMCast<ZIMEdge>(cell);
      if (!edge || iBorders[0].Contains(edge) || iBorders[1].Contains(edge)) continue;
      RemovedCutting cutting;
      cutting.face = face;
      cutting.edge = edge;
      cutting.curve = TopologicalBasic::GetGeometryOn(iConfig, edge, face);
      ioCutter.UnsetCutting(face, edge);
      ZIMListPtrZIMCell supports;
      ioCutter.GetAllCellSupports(edge, supports, true);
      if (supports.Size() == 1 && supports.First() && supports.First()->GetDimension() == kFaceDimension) {
        cutting.secondFace = static_cast<ZIMFace*>(supports.First());
        cutting.secondCurve = TopologicalBasic::GetGeometryOn(iConfig, edge, cutting.secondFace);
      }
      removed.push_back(cutting);
    }
  }
  return removed;
}

/// Appends the faces of the shell that the sections from iFirst to iLast, walked forwards, lie on.
void CollectFacesBetweenCrossings(ZIMBlendRib& iRib, ZIMBlendMacroTool& iTool, int iFirst, int iLast,
                                  const ZIMShell& iShell, ZIMListPtrZIMFace& ioFaces) {
  int index = iFirst;
  for (int walked = 0; index > 0 && walked < iRib.GetSize(); ++walked) {
    if (auto* section = ToBlendNuplet(iRib.HasIndex(index) ? iRib.GetNuplet(index) : nullptr)) {
      ForEachSectionFace(iTool, *section, [&](ZIMFace* iFace) {
        if (iShell.Contains(iFace)) ioFaces.AppendIfAbsent(iFace);
      });
    }
    if (index == iLast) break;
    index = iRib.GetAdjacentNupletIndex(kForward, index, true);
  }
}

/// Appends the faces of the shell on which the edge is recorded as a cutting.
void CollectFacesCarrying(ZIMTopologicalOperator& ioCutter, ZIMEdge* iEdge, const ZIMShell& iShell,
                          ZIMListPtrZIMFace& ioFaces) {
  ZIMListPtrZIMCell supports;
  ioCutter.GetAllCellSupports(iEdge, supports);
  for (ZIMCell* cell : supports) {
    ZIMFace* face = ZIMCast<ZIMFace>(cell);
    if (face && iShell.Contains(face)) ioFaces.AppendIfAbsent(face);
  }
}

/// Appends the border edges of each side of the fill to the list of their orientation: the first for +1, the second
/// for -1, which makes ioSideLists 2. A side whose orientation is unset is left out, and so is a null fill.
void GatherSidesOfFill(const ZIMTopRibUnTwistVFill* iFill, ZIMListPtrZIMEdge (&ioSides)[2], int& ioSideLists) {
  for (int side = 0; side < 2; ++side) {
    ZIMListPtrZIMEdge edges;
    const short value = iFill ? iFill->GetSideFillEdges(side, edges) : kNoOrientation;
    if (value == 1) {
      ioSides[0].AppendMissing(edges);
    } else if (value == -1) {
      ioSides[1].AppendMissing(edges);
      ioSideLists = 2;
    }
  }
}

/// Updates with the journal each relimitation macro tool that ioResult holds, the fills' edges excepted. False, with
/// the rest left as they are, at the first null one.
bool UpdateRelimitations(ZIMRawCollPV& ioResult, ZIMQRXJournalList* iJournal, ZIMListPtrZIMEdge& ioFillEdges) {
  for (void* item : ioResult) {
    auto* relimitation = static_cast<ZIMRlmMacroTool*>(item);
    ZIM_RETURN_IF_NULL(relimitation, false);
    relimitation->UpdateWithJournal(iJournal, ioFillEdges);
  }
  return true;
}

}  // namespace

// ---- Disconnection and selection ------------------------------------------------------------------------------------

bool ZIMTopRibUnTwist::DisconnectAndSelect(ZIMQRXJournalList* iJournal, ZIMRlmBlend* iRlmBlend, ZIMRawCollPV* oResult) {
  ZIM_RETURN_IF_NULL(_Rib && _Shell, false);
  ZIMTopRibMacroTool* macroTool = _Rib->GetMacroTool();
  ZIMBody* body = _Rib->GetCreationBody();
  ZIMGeoFactory* factory = _Rib->GetFactory();
  ZIM_RETURN_IF_NULL(macroTool && body && factory, false);
  const int zones = GetNbZones();

  ZIMListPtrZIMEdge sideEdges[2];
  int sideLists = 1;
  bool anyToDisconnect = false;
  bool ok = GatherFillBorders(sideEdges, sideLists, anyToDisconnect);
  if (!anyToDisconnect) return ok;

  // The skin faces of the zones go into a shell of their own.
  ZIMListPtrZIMFace faces;
  for (int zone = 1; zone <= zones; ++zone) {
    if (!At(zone).disconnected) CollectZoneSkinFaces(zone, faces);
  }
  ZIMShell* disconnected = MoveIntoOwnShell(*factory, *body, *_Shell, faces);

  // Their cuttings, but for the fills' borders, are taken off while they are cut apart.
  ZIMTopologicalOperator* cutter = macroTool->GetTopologicalOperator();
  ZIM_RETURN_IF_NULL(cutter, false);
  const std::vector<RemovedCutting> removed = TakeOffCuttings(*cutter, _Config, faces, sideEdges);
  ZIMTopologicalOperator disconnector(factory, ZIMTopData(_Config, iJournal), body);
  if (!DisconnectSkin(disconnector, disconnected)) ok = false;

  // The fills' edges follow the journal as the ribbon and its relimitations are updated.
  ZIMListPtrZIMEdge fillEdges =
      RemoveFacesBeyondBorders(body, disconnected, sideEdges, sideLists, disconnector, iJournal);
  ReturnFacesAndRemove(*factory, *body, disconnected, _Shell);
  RestoreCuttings(_Rib, _Config, iJournal, removed);
  BringFillFacesIntoSkin(_Rib, _Config, _FillShell, _Shell);

  try {
    _Rib->UpdateWithJournal(iJournal, fillEdges,
                            HasLevel(ZIMQRXVersionLevel_Fillet_R16SP5, _Config, "ZIMTopRibUnTwist::DisconnectAndSelect")
                                ? _Shell
                                : nullptr);
    if (iRlmBlend)
      iRlmBlend->UpdateWithJournal(
          iJournal, HasLevel(ZIMQRXVersionLevel_Fillet_R16SP5, _Config, "ZIMTopRibUnTwist::DisconnectAndSelect"));
    if (oResult && !UpdateRelimitations(*oResult, iJournal, fillEdges)) return false;
    for (int zone = 1; zone <= GetNbZones(); ++zone) UpdateContactsWithJournal(zone, iJournal);
    CollapseFilledZoneTracks();
  } catch (const ZIMError& error) {
    Trace("Fillet: Internal Error in Update Of Internal Structure due to disconnect");
    ok = false;
    FilteredFlush(error);
  }

  for (int zone = 1; zone <= std::min(zones, GetNbZones()); ++zone) At(zone).disconnected = true;
  if (!ok) ok = RemoveFailedZones(iJournal);

  if (_FillShell) {
    CleanAndRemove(body, _FillShell);
    _FillShell = nullptr;
  }
  return ok;
}

bool ZIMTopRibUnTwist::GatherFillBorders(ZIMListPtrZIMEdge (&oSides)[2], int& oSideLists, bool& oAnyToDisconnect) {
  bool ok = true;
  bool anyFailed = false;
  for (int zone = 1; zone <= GetNbZones(); ++zone) {
    if (At(zone).disconnected) continue;
    oAnyToDisconnect = true;
    const int failure = GetFailureType(zone);
    if (failure == ZIMTopRibUnTwistVFill::kSuccess) {
      GatherSidesOfFill(At(zone).fill.get(), oSides, oSideLists);
    } else {
      ok = false;
      anyFailed = true;
      Trace(kStarLine);
      Trace("*   UnTwist ", zone, " failed with failure type ", failure);
    }
  }
  if (anyFailed) {
    for (const char* line : kFailureLegend) Trace(line);
  }
  return ok;
}

bool ZIMTopRibUnTwist::DisconnectSkin(ZIMTopologicalOperator& ioDisconnector, ZIMShell* iSkin) {
  ioDisconnector.SetEdgeReporting(true);
  ioDisconnector.SetFaceReporting(true);
  ioDisconnector.SetVertexReporting(true);
  try {
    ioDisconnector.DisconnectShell(iSkin, true);
  } catch (const ZIMError& error) {
    Trace("Fillet: Internal Error in Disconnect of Twisted Skin ZIMBlendRib::UnTwist");
    FilteredFlush(error);
    return false;
  }
  return true;
}

ZIMListPtrZIMEdge ZIMTopRibUnTwist::RemoveFacesBeyondBorders(ZIMBody* iBody, ZIMShell* iSkin,
                                                             const ZIMListPtrZIMEdge (&iSides)[2], int iSideLists,
                                                             ZIMTopologicalOperator& ioDisconnector,
                                                             ZIMQRXJournalList* iJournal) {
  ZIMListPtrZIMEdge fillEdges;
  for (int zone = 1; zone <= GetNbZones(); ++zone) {
    if (!At(zone).fill) continue;
    ZIMListPtrZIMCell cells;
    At(zone).fill->GetFillEdgesForRlm(fillEdges, cells, nullptr);
  }
  const ZIMCuttingEdges cuttingEdges[2] = {{&iSides[0], kSideLeft, nullptr}, {&iSides[1], kSideRight, nullptr}};
  ZIMBadFaceRemoval removal;
  removal.journal = iJournal;
  removal.edgesToKeep = &fillEdges;
  removal.disconnector = &ioDisconnector;
  removal.reportEdges = true;
  RemoveBadFaces(iBody, _Config, iSkin, std::span<const ZIMCuttingEdges>(cuttingEdges, iSideLists), removal);
  return fillEdges;
}

bool ZIMTopRibUnTwist::RemoveFailedZones(ZIMQRXJournalList* iJournal) {
  bool ok = RemoveFailedUnTwistOutsideLimiting(iJournal);
  if (!ok && HasLevel(ZIMQRXVersionLevel_Fillet_FlatTwist, _Config, "ZIMTopRibUnTwist::DisconnectAndSelect") &&
      (!_Rib->IsClosed() ||
       !HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR16SP1, _Config, "ZIMTopRibUnTwist::DisconnectAndSelect"))) {
    for (const int direction : {kForward, kBackward}) {
      if (ok) break;
      const int lastIn = _Rib->GetLastIn(direction);
      const int beyond = _Rib->HasIndex(lastIn) ? _Rib->GetAdjacentNupletIndex(direction, lastIn, true) : 0;
      if (_Rib->HasIndex(beyond)) ok = RemoveFailedUntwistAtEnd(direction, beyond, iJournal);
    }
  }
  return ok;
}

// ---- The zones' faces, contacts and tracks --------------------------------------------------------------------------

void ZIMTopRibUnTwist::CollectZoneSkinFaces(int iZone, ZIMListPtrZIMFace& ioFaces) {
  ZIM_RETURN_IF_NULL(_Rib && _Shell);
  if (GetFailureType(iZone) != ZIMTopRibUnTwistVFill::kSuccess) return;
  const Zone& zone = At(iZone);
  auto* blendTool = ToBlendMacroTool(_Rib->GetMacroTool());
  if (zone.beforeCrossing > 0 && zone.afterCrossing > 0 && blendTool)
    CollectFacesBetweenCrossings(*_Rib, *blendTool, zone.beforeCrossing, zone.afterCrossing, *_Shell, ioFaces);
  // The skin faces that carry the fill's border edges.
  ZIMTopRibUnTwistVFill* fill = zone.fill.get();
  ZIMTopologicalOperator* cutter = _Rib->GetMacroTool() ? _Rib->GetMacroTool()->GetTopologicalOperator() : nullptr;
  if (!fill || !cutter) return;
  for (int side = 0; side < 2; ++side) {
    ZIMListPtrZIMEdge edges;
    fill->GetSideFillEdges(side, edges);
    for (ZIMEdge* edge : edges) CollectFacesCarrying(*cutter, edge, *_Shell, ioFaces);
  }
}

void ZIMTopRibUnTwist::UpdateContactsWithJournal(int iZone, ZIMQRXJournalList* iJournal) {
  if (!iJournal) return;
  Zone& zone = At(iZone);
  if (!zone.contacts) return;
  for (int end = 0; end < 2; ++end) {
    ZIMSupContact& contact = zone.contacts[end];
    if (ZIMCell* base = contact.GetBaseCell()) {
      auto* image = ZIMCast<ZIMCell>(SingleImage(iJournal, base));
      if (image && image != base) contact.SetBaseCell(image);
    }
    if (ZIMCell* link = contact.GetLinkCell()) {
      auto* image = ZIMCast<ZIMCell>(SingleImage(iJournal, link));
      if (image != link) contact.SetLinkCell(image);
    }
    if (ZIMVertex* vertex = contact.GetEndVertex()) {
      auto* image = ZIMCast<ZIMVertex>(SingleImage(iJournal, vertex));
      if (image != vertex) contact.SetEndVertex(image);
    }
    if (ZIMCell* track = contact.GetTrackCell()) {
      auto* image = ZIMCast<ZIMCell>(SingleImage(iJournal, track));
      if (image != track) contact.SetTrackCell(image);
    }
  }
}

void ZIMTopRibUnTwist::CollapseFilledZoneTracks() {
  ZIM_RETURN_IF_NULL(_Rib);
  for (int iZone = 1; iZone <= GetNbZones(); ++iZone) {
    const Zone& zone = At(iZone);
    if (zone.disconnected || !zone.contacts || !zone.fill) continue;
    ZIMVertex* crossing = zone.contacts[0].GetEndVertex();
    const int support = OtherSupport(iZone);
    int index = zone.first;
    for (int walked = 0; index > 0 && walked < _Rib->GetSize(); ++walked) {
      if (ZIMTopRibNuplet* section = _Rib->HasIndex(index) ? _Rib->GetNuplet(index) : nullptr)
        section->SwapTrack(support, crossing, nullptr, false);
      if (index == zone.last) break;
      index = _Rib->GetAdjacentNupletIndex(kForward, index, true);
    }
  }
}

// ---- Failed zones ---------------------------------------------------------------------------------------------------

namespace {

/// A section lies inside the limiting element when it stands in on a rolling support that the parting keeps.
void MarkInsideLimiting(ZIMTopRib& iRib, int iStart, int iEnd, std::vector<int>& ioMarks) {
  for (int index = iStart; index <= iEnd; ++index) {
    ZIMTopRibNuplet* section = iRib.GetNuplet(index);
    for (int support = 1; section && support <= section->GetDimension(); ++support) {
      if ((section->GetSupp(support)->GetSupportType() & kSupportRolling) &&
          !(section->GetTypeVsParting(support) & kPartingOut) && (section->GetSolTypeOnSupport(support) & kSolIn)) {
        ioMarks[static_cast<std::size_t>(index)] = kInsideLimiting;
        break;
      }
    }
  }
}

/// Only the runs of outside sections that failed zones or the ribbon's ends bound go: those next to an inside section
/// stay, the whole run before it and the one section after it.
void KeepRunsNextToInside(int iStart, int iEnd, std::vector<int>& ioMarks) {
  auto mark = [&](int iIndex) -> int& { return ioMarks[static_cast<std::size_t>(iIndex)]; };
  for (int index = iStart; index <= iEnd; ++index) {
    if (mark(index) != kInsideLimiting) continue;
    for (int before = index - 1; before >= iStart && mark(before) == kOutsideLimiting; --before)
      mark(before) = kInsideLimiting;
    if (index + 1 <= iEnd && mark(index + 1) == kOutsideLimiting) mark(index + 1) = kInsideLimiting;
  }
}

}  // namespace

bool ZIMTopRibUnTwist::RemoveFailedUnTwistOutsideLimiting(ZIMQRXJournalList* iJournal) {
  ZIM_RETURN_IF_NULL(_Rib, true);
  ZIMTopRibMacroTool* macroTool = _Rib->GetMacroTool();
  ZIMBody* body = _Rib->GetCreationBody();
  ZIM_RETURN_IF_NULL(macroTool && body, true);
  const int start = _Rib->GetStartOfRib();
  const int end = _Rib->GetEndOfRib();
  if (!_Rib->HasIndex(start) || !_Rib->HasIndex(end)) return true;
  std::vector<int> marks(static_cast<std::size_t>(_Rib->GetSize() + 1), kOutsideLimiting);

  bool result = true;
  bool anyFailed = false;
  for (int iZone = 1; iZone <= GetNbZones(); ++iZone) {
    if (At(iZone).disconnected && GetFailureType(iZone) == ZIMTopRibUnTwistVFill::kSuccess) continue;
    if (!anyFailed) {
      anyFailed = true;
      macroTool->UpdatePartingTypesOfNuplets(_Rib, nullptr);
      MarkInsideLimiting(*_Rib, start, end, marks);
    }
    if (!MarkFailedZone(At(iZone), marks)) result = false;
  }
  if (!anyFailed) return result;

  KeepRunsNextToInside(start, end, marks);
  if (auto* blendTool = ToBlendMacroTool(macroTool)) RemoveOutsideFaces(*blendTool, start, end, marks, iJournal);
  ZIMTopologicalOperator destroyer(_Rib->GetFactory(), ZIMTopData(_Config, iJournal), body);
  for (int index = start; index <= end; ++index) {
    if (marks[static_cast<std::size_t>(index)] != kInFailedZone) continue;
    ZIMTopRibNuplet* section = _Rib->GetNuplet(index);
    for (int support = 1; section && support <= section->GetDimension(); ++support) {
      if (ZIMEdge* track = section->GetTrackEdge(support)) destroyer.DestroyEdge(track);
    }
  }
  return result;
}

bool ZIMTopRibUnTwist::MarkFailedZone(const Zone& iZone, std::vector<int>& ioMarks) {
  // The zone's outside sections are marked as failed; an inside one makes the removal fail.
  bool isOutside = true;
  int index = iZone.first;
  for (int walked = 0; _Rib->HasIndex(index) && walked < _Rib->GetSize(); ++walked) {
    int& mark = ioMarks[static_cast<std::size_t>(index)];
    if (mark == kOutsideLimiting)
      mark = kInFailedZone;
    else if (mark == kInsideLimiting)
      isOutside = false;
    if (index == iZone.last) break;
    index = _Rib->GetAdjacentNupletIndex(kForward, index, true);
  }
  return isOutside;
}

void ZIMTopRibUnTwist::RemoveOutsideFaces(ZIMBlendMacroTool& iBlendTool, int iStart, int iEnd,
                                          const std::vector<int>& iMarks, ZIMQRXJournalList* iJournal) {
  ZIMBody* body = _Rib->GetCreationBody();
  ZIMListPtrZIMFace destroyed;
  for (int index = iStart; index <= iEnd; ++index) {
    if (iMarks[static_cast<std::size_t>(index)] != kOutsideLimiting) continue;
    auto* section = ToBlendNuplet(_Rib->GetNuplet(index));
    if (!section) continue;
    ForEachSectionFace(iBlendTool, *section, [&](ZIMFace* iFace) {
      section->SwapFace(nullptr, iFace);
      if (!destroyed.AppendIfAbsent(iFace)) return;
      if (_Shell && _Shell->Contains(iFace)) {
        _Shell->RemoveCell(iFace);
      } else if (_FillShell && _FillShell->Contains(iFace)) {
        _FillShell->RemoveCell(iFace);
      }
      CleanAndRemove(body, _Config, iFace, nullptr, nullptr, iJournal, false,
                     HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP1, _Config, "ZIMTopRibUnTwist::RemoveFailed"));
    });
  }
}
