// The runs of the parallel ribbon and the export of its pieces as wires.

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/distance/ZIMDistanceTool.h"
#include "parallel/ribbon/ZIMParallelGeoNuplet.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelNuplet.h"
#include "parallel/ribbon/ZIMParallelRib.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/hermetisation.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMWire.h"
#include "topops/cell_measures.h"

namespace {

/// A section's guide, and the support that its parallel is laid on.
constexpr int kGuide = ZIMParallelNuplet::kGuide;
constexpr int kRolling = ZIMParallelNuplet::kRolling;

/// The parallel section's geometry, which the cleaning of a piece requires.
ZIMParallelGeoNuplet* RequiredGeometry(ZIMTopRibNuplet* iSection) {
  return Required(dynamic_cast<ZIMParallelGeoNuplet*>(iSection->ReadGeoNuplet()));
}

/// The edge tolerance recorded on a parallel section; 0 for another section.
double EdgeToleranceOf(ZIMTopRibNuplet* iSection) {
  const auto* section = dynamic_cast<const ZIMParallelNuplet*>(iSection);
  return section ? section->GetEdgeTolerance() : 0;
}

bool IsTwisted(ZIMTopRibNuplet* iSection) {
  const auto* section = dynamic_cast<const ZIMParallelNuplet*>(iSection);
  return section && section->IsTwisted();
}

}  // namespace

// ---- Runs --------------------------------------------------------------------------------------------------------

void ZIMParallelRib::Run() {
  if (_StartOfRib == 0) ThrowInternalError(kCodeBadArgument);
  ZIM_RETURN_IF_NULL(GetSize() >= 1 && _Nuplets[1]);
  _Nuplets[1]->UpdateConfusionSolTypes(kSolIn);
  const auto propagate = [this] {
    for (const int direction : {kForward, kBackward}) {
      SetDirection(direction, true);
      ContinueRibbon(direction, ZIMTopRibPropagation::kNormal);
      UnsetDirection(direction);
    }
  };
  propagate();

  // Each further piece along the wire is propagated in turn; the window then goes back to the first.
  int firstStart = 0;
  int firstEnd = 0;
  PartToExport(kBackward, firstStart, firstEnd);
  SetStartOfRib(firstEnd + 1);
  while (NextWire(0) == 1) {
    propagate();
    SetStartOfRib(_EndOfRib + 1);
  }
  SetStartOfRib(firstStart);
  SetEndOfRib(firstEnd, kForward);
}

bool ZIMParallelRib::IsInOrConfusedSection(int iIndex) const {
  return (GetNuplet(iIndex)->GetSolType(2) & (kSolIn | kSolConfused)) != 0;
}

void ZIMParallelRib::RemoveShortConnections(int iStart, int& ioEnd) {
  const ZIMTopData data(GetSoftwareConfiguration());
  int count = 1;
  double accumulated = 0;
  for (int index = iStart + 1; index < ioEnd; ++index) {
    ZIMTopRibNuplet* section = GetNuplet(index);
    ZIMParallelGeoNuplet* geometry = RequiredGeometry(section);
    if (!geometry->HasExplicitLimits()) {
      accumulated = 0;
      count = 1;
      continue;
    }
    ZIMEdge* track = section->GetTrackEdge(kRolling);
    if (!track) continue;
    const std::unique_ptr<ZIMDynMassProperties1DOnEdge> measure = ZIMDynCreateMassProperties3D(data, track);
    ZIM_RETURN_IF_NULL(measure);
    const double length = measure->GetLength();
    // The gaps that the track must bridge: those of the edges of the sections around it, and its own.
    const std::array<double, 3> tolerances = {EdgeToleranceOf(GetNuplet(index - 1)),
                                              EdgeToleranceOf(GetNuplet(index + 1)), geometry->GetEdgeTolerance()};
    accumulated += length;

    const bool wrong = HoldsCoupledSection(ioEnd);
    if (!IsShortConnection(*section, length, tolerances, wrong)) {
      count = 1;
      continue;
    }
    if (RequiredGeometry(GetNuplet(index + 1))->HasExplicitLimits()) {
      ++count;
      continue;
    }
    if (std::ranges::all_of(tolerances, [&](double iTolerance) { return accumulated >= iTolerance; }) && !wrong)
      continue;
    RemoveShortRun(index, count, ioEnd);
    index -= count - 1;
    accumulated = 0;
    count = 1;
  }
}

bool ZIMParallelRib::HoldsCoupledSection(int iEnd) const {
  // A junction edge that a coupling ran on and that the ribbon still holds is a wrong one.
  bool wrong = false;
  for (int other = 2; other < iEnd; ++other) {
    if (!RequiredGeometry(GetNuplet(other))->IsCoupled()) continue;
    Trace("WXT: Wrong JE: Deleted");
    wrong = true;
  }
  return wrong;
}

bool ZIMParallelRib::IsShortConnection(ZIMTopRibNuplet& iSection, double iLength,
                                       const std::array<double, 3>& iTolerances, bool iWrong) const {
  // On a face, shorter than the gap of a neighbour's edge; on an edge, shorter than its own.
  const bool onFace = ZIMCast<ZIMFace>(iSection.GetSupp(kRolling)->GetSuppCell()) != nullptr;
  const bool onEdge = ZIMCast<ZIMEdge>(iSection.GetSupp(kRolling)->GetSuppCell()) != nullptr;
  return (onFace && (iLength < iTolerances[0] || iLength < iTolerances[1])) || (onEdge && iLength < iTolerances[2]) ||
         iWrong;
}

void ZIMParallelRib::RemoveShortRun(int iIndex, int iCount, int& ioEnd) {
  // The run of short connection sections that ends here goes, and the sections around it are joined.
  for (int removed = 0; removed < iCount; ++removed) {
    GetNuplet(iIndex - removed)->DestroyTracks(false);
    RemoveNuplet(iIndex - removed, false);
    --ioEnd;
  }
  int before = iIndex - iCount;
  int after = before + 1;
  if (HasIndex(before) && HasIndex(after))
    ConnectNuplet(_Nuplets, kForward, before, _Nuplets, kBackward, after, nullptr);
  Trace("WXT: Missing sol deleted");
}

void ZIMParallelRib::RemoveShortEndSections(int iStart, int& ioEnd) {
  const ZIMTopData data(GetSoftwareConfiguration());
  for (const bool atStart : {true, false}) {
    const int index = atStart ? iStart : ioEnd;
    if (!HasIndex(index) || GetSize() <= 1) continue;
    ZIMTopRibNuplet* section = GetNuplet(index);
    ZIMParallelGeoNuplet* geometry = RequiredGeometry(section);
    ZIMEdge* track = section->GetTrackEdge(kRolling);
    if (!geometry->HasExplicitLimits() || !track) continue;
    const std::unique_ptr<ZIMDynMassProperties1DOnEdge> measure = ZIMDynCreateMassProperties3D(data, track);
    ZIM_RETURN_IF_NULL(measure);
    if (measure->GetLength() >= geometry->GetEdgeTolerance()) continue;
    section->DestroyTracks(false);
    RemoveNuplet(index, false);
    --ioEnd;
    Trace("WXT: Missing sol deleted (edge-edge nuplet)");
  }
}

int ZIMParallelRib::NextWire(int iFix) {
  const int size = GetSize();
  int start = 0;
  int end = 0;
  // The end may lie before the start: Run moves the start beyond the piece it propagated, to look for the next one.
  PartToExport(kBackward, start, end);
  if (start < 1 || start > size) return 0;

  // The piece starts at the first section that is in or confused and not a transition.
  while (start < size && (!IsInOrConfusedSection(start) || GetNuplet(start)->IsTransition())) ++start;
  end = std::max(end, start);
  while (end < size && IsInOrConfusedSection(end + 1)) ++end;
  if (!IsInOrConfusedSection(start)) return 0;

  if (iFix != 0) {
    for (int index = start + 1; index < end; ++index) {
      if (!GetNuplet(index)->IsTransition() || (GetNuplet(index + 1)->GetSolType(2) & kSolConfused) != 0) continue;
      SupressAndDeform(index);
      --end;
      int before = index - 1;
      ConnectNuplet(_Nuplets, kForward, before, _Nuplets, kBackward, index, nullptr);
    }
  }
  SetStartOfRib(start);
  SetEndOfRib(end, kForward);
  if (!HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, GetSoftwareConfiguration(), "ZIMParallelRib::NextWire"))
    return 1;

  RemoveShortConnections(start, end);
  RemoveShortEndSections(start, end);
  SetStartOfRib(start);
  SetEndOfRib(end, kForward);
  return 1;
}

int ZIMParallelRib::HasSolutions() {
  int first = 0;
  int last = 0;
  return PartToExport(kForward, first, last) ? last - first + 1 : 0;
}

// ---- Export ------------------------------------------------------------------------------------------------------

void ZIMParallelRib::ComputeDataForHermetisationNew(int iMode) {
  const int start = _StartOfRib;
  const int end = _EndOfRib;
  if (start < 1 || start > end) return;
  int from = 0;
  for (int index = start; index <= end; ++index) {
    if (from == 0) from = index;
    int to = index + 1;
    const bool wraps = index == end;
    if (wraps) {
      if (!IsClosed()) break;
      to = start;
    }
    if (GetNuplet(to)->IsVertexTrack(kRolling)) {
      // A vertex track is no end of a joint: the joint runs on to the next track edge.
      if (wraps) {
        while (to < from && (!GetNuplet(to)->GetTrack(kRolling) || GetNuplet(to)->IsVertexTrack(kRolling))) ++to;
        if (to >= from) break;
      }
      if (to != end) continue;
    }
    const ZIMRibTrackEnd before{this, from, 2, kAtEnd};
    const ZIMRibTrackEnd after{this, to, 2, kAtStart};
    if ((iMode & kJointsOnCommonSupport) &&
        ComputeHermetizationOnCommonSupport(before, after, ZIMHermetisationMode::kRecord)) {
      from = 0;
      continue;
    }
    if (iMode & kJointsOnLink) ComputeHermetizationOnLink(before, after, ZIMHermetisationMode::kRecord);
    from = 0;
  }
}

void ZIMParallelRib::FixDegeneratedTracksOfPieces() {
  const int size = GetSize();
  int first = 0;
  int last = 0;
  for (int index = 1; index <= size; ++index) {
    if (GetNuplet(index)->IsTransition()) {
      last = index - 1;
    } else {
      if (first == 0) first = index;
      if (index == size) last = index;
    }
    if (last >= first) {
      FixDegeneratedTracks(first, last, false);
      first = last = 0;
    }
  }
}

void ZIMParallelRib::ReportGuideEnd(ZIMQRXJournalList* iJournal, ZIMTopRibNuplet* iNuplet, ZIMEdge* iGuide, int iSide,
                                    int iSigma) {
  const bool first = (iSide == kAtStart) == (iSigma != -1);
  ZIMVertex* vertex = first ? iGuide->GetStartVertex() : iGuide->GetEndVertex();
  if (ZIMCell* contact = iNuplet->SupportBrdrContact(iSide, iNuplet->GetSupp(kGuide), vertex, nullptr, kGuide)) {
    iJournal->Report(ZIMQRXJournal::Type::kCreation, {contact}, {vertex});
  } else if (ZIMCell* border =
                 iNuplet->SupportBrdrContact(iSide, iNuplet->GetSupp(kRolling), vertex, nullptr, kRolling)) {
    iJournal->Report(ZIMQRXJournal::Type::kCreation, {iGuide, border}, {vertex});
  }
}

void ZIMParallelRib::MoveWindowToNextPiece(int iStart, int iEnd) {
  const int size = GetSize();
  int start = iEnd + 1;
  while (start < size && !IsInOrConfusedSection(start)) ++start;
  if (start <= size && !IsInOrConfusedSection(start)) ++start;
  int end = start;
  while (end < size && IsInOrConfusedSection(end + 1)) ++end;
  end = std::min(end, size);
  if (end < start) {
    UpdateExportedPart(kForward, iStart, iEnd, false);
    return;
  }
  SetStartOfRib(start);
  SetEndOfRib(end, kForward);
}

/// What the export of one piece into a wire shares from section to section.
struct ZIMParallelRib::WireExport {
  ZIMWire* wire = nullptr;
  ZIMQRXJournalList* journal = nullptr;
  ZIMTopologicalOperator* topOp = nullptr;
  ZIMBody* shellBody = nullptr;
  short level = 0;
  bool hermetisation = false;
  /// The piece's sections.
  int start = 0;
  int end = 0;
  int count = 0;
  /// The orientation of the last track edge exported, which the guide's end reports take.
  int sigma = 0;
  int nbVertexTracks = 0;
  ZIMVertex* firstVertexTrack = nullptr;
  ZIMEdge* lastExported = nullptr;
};

int ZIMParallelRib::GetWire(ZIMQRXJournalList* iJournal, ZIMWire* ioWire, ZIMVertexInVolume* ioVertexInVolume) {
  auto* macroTool = dynamic_cast<ZIMParallelMacroTool*>(GetMacroTool());
  ZIM_RETURN_IF_NULL(ioWire && ioVertexInVolume && macroTool, 1);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  WireExport state;
  state.level = GetQRXLevel(config, "Parallel_SurfaceToCurve");
  state.hermetisation = state.level >= ZIMQRXVersionLevel_Parallel_Hermetisation;

  // The tracks are joined before they are handed out.
  const ZIMDistanceTool* distanceTool = macroTool->GetDistanceTool();
  if (distanceTool && ZIMDistanceTool::IsEuclidianKind(distanceTool->GetType()) && state.hermetisation) {
    FixDegeneratedTracksOfPieces();
    ComputeDataForHermetisationNew(kJointsOnCommonSupport | kJointsOnLink);
  }

  ZIMTopologicalOperator topologicalOperator(macroTool->GetFactory(), ZIMTopData(config));
  _TwistedEdgeLists.push_back(std::make_unique<ZIMRawCollint>());
  _TwistedEdges = _TwistedEdgeLists.back().get();
  if (!PartToExport(kBackward, state.start, state.end) || state.start < 1) return 0;

  state.wire = ioWire;
  state.journal = iJournal;
  state.topOp = &topologicalOperator;
  state.shellBody = macroTool->GetSupportBody(kRolling, 0);
  for (int index = state.start; index <= state.end; ++index)
    if (!ExportSection(state, index)) return 1;
  if (state.firstVertexTrack && state.nbVertexTracks == state.end - state.start + 1)
    ioVertexInVolume->AddCell(state.firstVertexTrack, 1);

  MoveWindowToNextPiece(state.start, state.end);
  return state.count;
}

bool ZIMParallelRib::ExportSection(WireExport& ioState, int iIndex) {
  ZIMTopRibNuplet* section = GetNuplet(iIndex);
  ZIMCell* track = section->GetTrack(kRolling);
  ZIM_RETURN_IF_NULL(track, false);
  ZIMEdge* trackEdge = ZIMCast<ZIMEdge>(track);
  // Two sections that share a track edge give one edge of the wire.
  if (ioState.hermetisation && trackEdge && trackEdge == ioState.lastExported) return true;
  if (trackEdge) {
    AddTrackEdge(ioState, *section, trackEdge, iIndex);
  } else if (auto* vertex = ZIMCast<ZIMVertex>(track)) {
    ++ioState.nbVertexTracks;
    if (!ioState.firstVertexTrack) ioState.firstVertexTrack = vertex;
  }
  ReclassifyFacesUnder(ioState, *section, track);
  if (ZIMCell* guideTrack = section->GetTrack(kGuide)) ZIMTopCutting::DesactivateCutting(guideTrack);

  ZIMCell* guide = section->GetSupp(kGuide)->GetSuppCell();
  ZIM_RETURN_IF_NULL(guide, false);
  // Edges of this modeler need no finishing once laid: boxes and tolerances are computed when asked, so the guide's
  // junction edges call for nothing more here.
  ZIMEdge* guideEdge = ZIMCast<ZIMEdge>(guide);
  if (guideEdge && iIndex == ioState.start && ioState.level >= ZIMQRXVersionLevel_Parallel_SurfaceToCurve)
    ioState.sigma = section->GetOrientation();
  if (ioState.journal) {
    ioState.journal->Report(ZIMQRXJournal::Type::kCreation, {guide}, {track});
    if (guideEdge && iIndex == ioState.start)
      ReportGuideEnd(ioState.journal, section, guideEdge, kAtStart, ioState.sigma);
    if (guideEdge && iIndex == ioState.end) ReportGuideEnd(ioState.journal, section, guideEdge, kAtEnd, ioState.sigma);
  }
  return true;
}

void ZIMParallelRib::AddTrackEdge(WireExport& ioState, ZIMTopRibNuplet& iSection, ZIMEdge* iTrack, int iIndex) {
  _ExportedEdges.Append(iTrack);
  ioState.sigma = iSection.GetOrientation();
  ioState.wire->AddCell(iTrack, static_cast<short>(ioState.sigma));
  ++ioState.count;
  ioState.lastExported = iTrack;
  if (IsTwisted(&iSection)) {
    // The twisted edges are counted in the wire, without the vertex tracks from that level on.
    const int position = iIndex - ioState.start + 1;
    _TwistedEdges->Append(ioState.level >= ZIMQRXVersionLevel_Parallel_Degen_Twist ? position - ioState.nbVertexTracks
                                                                                   : position);
  }
}

void ZIMParallelRib::ReclassifyFacesUnder(WireExport& ioState, ZIMTopRibNuplet& iSection, ZIMCell* iTrack) {
  // The faces that the parallel lies on are to be classified again: its own, and those across its link edges.
  ZIMFace* face = ZIMCast<ZIMFace>(ioState.topOp->GetCellSupport(iTrack));
  ZIMTopCutting::DesactivateCutting(iTrack);
  if (!face) return;
  ioState.topOp->RecalculateTouched(ioState.shellBody, face);
  for (const int side : kBothEnds) {
    ZIMEdge* link = ZIMCast<ZIMEdge>(iSection.GetLinkCell(side, kRolling));
    if (!link) continue;
    std::array<ZIMFace*, 2> faces{};
    ZIMTopTools::GetBnddFacesOnShell(link, nullptr, ioState.shellBody, faces.data(), 2);
    for (ZIMFace* other : faces)
      if (other && other != face) ioState.topOp->RecalculateTouched(ioState.shellBody, other);
  }
}

void ZIMParallelRib::InsertOutSide(ZIMBody* ioBody) {
  if (!ioBody) return;
  int start = 0;
  int end = 0;
  PartToExport(kBackward, start, end);
  if (start <= 0) return;
  for (int index = std::max(_OutsideStart, 1); index < start; ++index) {
    ZIMTopRibNuplet* section = GetNuplet(index);
    ZIMCell* track = section->GetTrack(kRolling);
    ZIM_RETURN_IF_NULL(track);
    ZIMEdge* edge = ZIMCast<ZIMEdge>(track);
    if (!edge) continue;
    ZIMWire* wire = ioBody->CreateWire();
    wire->AddCell(edge, static_cast<short>(section->GetOrientation()));
    ioBody->AddDomain(wire, ZIMLocation::kFull);
    _ExportedEdges.Append(edge);
  }
  _OutsideStart = end + 1;
}
