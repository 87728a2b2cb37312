// Cutting a relimitation ribbon at vertices on its sections, splitting it between sections, and the readers of its
// tracks that the relimitation loop and the sewing use.

#include <algorithm>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

using Records = ZIMVerticesOnNuplet::iterator;

/// The face and the track edge of support 1 of a section, which a cut along it needs; kCodeImpossibleState without.
struct TrackOnFace {
  ZIMFace* face = nullptr;
  ZIMEdge* track = nullptr;
};

TrackOnFace GetTrackOnFace(const ZIMTopRibNuplet& iNuplet) {
  ZIMCell* cell = iNuplet.GetSupp(1)->GetSuppCell();
  if (!cell) ZIMQRXnull();
  TrackOnFace onFace{ZIMCast<ZIMFace>(cell), iNuplet.GetTrackEdge(1)};
  if (!onFace.face || !onFace.track) ThrowInternalError(kCodeImpossibleState);
  return onFace;
}

/// Whether the two vertices coincide, each placed through the section's track on support 1 and its face.
bool AreConfused(const ZIMSoftwareConfiguration* iConfig, const ZIMTopRibNuplet& iNuplet, ZIMVertex* iFirst,
                 ZIMVertex* iSecond) {
  if (iFirst == iSecond) return true;
  ZIMCell* track = iNuplet.GetTrack(1);
  ZIMCell* cell = iNuplet.GetSupp(1)->GetSuppCell();
  double gap = 0, cellGap = 0;
  return ComputeGap(iConfig, iFirst, track, cell, iSecond, track, cell, gap, cellGap);
}

/// The end vertex of a section on support 1; kCodeImpossibleState without one.
ZIMVertex* RequiredEndVertex(const ZIMTopRibNuplet& iNuplet, int iEnd) {
  ZIMVertex* vertex = iNuplet.GetEndVertex(iEnd, 1);
  if (!vertex) ThrowInternalError(kCodeImpossibleState);
  return vertex;
}

/// Gives the vertex to an end of the section, on every support.
void MoveEnd(ZIMTopRibNuplet& ioNuplet, int iEnd, ZIMVertex* iVertex) {
  for (int support = 1; support <= ioNuplet.GetDimension(); ++support) ioNuplet.SwapEndVertex(iVertex, support, iEnd);
}

}  // namespace

// ---- Cutting at vertices

namespace {

/// Orders the records of one section from its end -1 to its end +1, by their parameters on the track's curve on the
/// face.
void OrderOnSection(const ZIMSoftwareConfiguration* iConfig, const ZIMTopRibNuplet& iNuplet, Records iFirst,
                    Records iLast) {
  const TrackOnFace onFace = GetTrackOnFace(iNuplet);
  ZIMCrvParam onTrack;
  if (!iNuplet.GetEndParam(kAtStart, 1, onTrack) || !iNuplet.GetEndParam(kAtEnd, 1, onTrack))
    ThrowInternalError(kCodeImpossibleState);

  short curveOrientation = 1;
  ZIMPCurve* curve = TopologicalBasic::GetGeometryOn(iConfig, onFace.track, onFace.face, &curveOrientation);
  if (!curve) ThrowInternalError(kCodeImpossibleState);
  const int factor = curveOrientation * iNuplet.GetOrientation();

  // The section's ends are placed on the same curve as the cut vertices, so that their parameters compare.
  const auto paramOnCurve = [&](ZIMVertex* iVertex) {
    ZIMCrvParam param;
    if (!iVertex || TopologicalBasic::GetGeometryOn(iConfig, iVertex, onFace.track, onFace.face, param) != curve)
      ThrowInternalError(kCodeImpossibleState);
    return param.GetValue() * factor;
  };
  for (Records record = iFirst; record != iLast; ++record) record->param = paramOnCurve(record->vertex);
  std::stable_sort(iFirst, iLast, IsBeforeByParam);

  const double atStart = paramOnCurve(RequiredEndVertex(iNuplet, kAtStart));
  const double atEnd = paramOnCurve(RequiredEndVertex(iNuplet, kAtEnd));
  if (atEnd <= atStart) std::reverse(iFirst, iLast);
}

/// Orders the records along the ribbon: by section, and along the track within a section.
void OrderAlongRibbon(const ZIMSoftwareConfiguration* iConfig, const ZIMRlmRib& iRibbon,
                      ZIMVerticesOnNuplet& ioVertices) {
  std::stable_sort(ioVertices.begin(), ioVertices.end(), IsBeforeByNupletIndex);
  for (auto first = ioVertices.begin(); first != ioVertices.end();) {
    auto last = std::find_if(first, ioVertices.end(), [&](const ZIMVertexOnNuplet& iRecord) {
      return iRecord.nupletIndex != first->nupletIndex;
    });
    if (last - first >= 2) OrderOnSection(iConfig, *iRibbon.GetNuplet(first->nupletIndex), first, last);
    first = last;
  }
}

/// The range of sections of the piece between two cuts: a cut at the end of its section leaves that section out. Two
/// cuts that coincide on one section throw kCodeImpossibleState, when that is checked.
std::pair<int, int> SectionsBetweenCuts(ZIMRlmRib& iRibbon, const ZIMSoftwareConfiguration* iConfig,
                                        const ZIMVertexOnNuplet& iFrom, const ZIMVertexOnNuplet& iTo,
                                        bool iChecksCoincidingCuts) {
  int firstIndex = iFrom.nupletIndex, lastIndex = iTo.nupletIndex;
  ZIMTopRibNuplet* fromNuplet = iRibbon.GetNuplet(firstIndex);
  if (AreConfused(iConfig, *fromNuplet, RequiredEndVertex(*fromNuplet, kAtEnd), iFrom.vertex)) ++firstIndex;
  ZIMTopRibNuplet* toNuplet = iRibbon.GetNuplet(lastIndex);
  if (AreConfused(iConfig, *toNuplet, RequiredEndVertex(*toNuplet, kAtStart), iTo.vertex)) --lastIndex;
  if (firstIndex == lastIndex && iChecksCoincidingCuts &&
      AreConfused(iConfig, *iRibbon.GetNuplet(firstIndex), iFrom.vertex, iTo.vertex))
    ThrowInternalError(kCodeImpossibleState);
  return {firstIndex, lastIndex};
}

}  // namespace

std::vector<std::unique_ptr<ZIMRlmRib>> ZIMRlmRib::CutRib(ZIMVerticesOnNuplet& ioVertices) {
  ZIM_RETURN_IF_NULL(!ioVertices.empty(), {});
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  OrderAlongRibbon(config, *this, ioVertices);

  // The ends of the effective part.
  int endIndex = 0;
  ZIMTopRibNuplet* endNuplet = GetLastNupletInList(kForward, &endIndex);
  ZIMTopRibNuplet* startNuplet = GetLastNupletInList(kBackward);
  if (!endNuplet || !startNuplet) ThrowInternalError(kCodeImpossibleState);
  ZIMVertex* ribEnd = RequiredEndVertex(*endNuplet, kAtEnd);
  ZIMVertex* ribStart = RequiredEndVertex(*startNuplet, kAtStart);

  const ZIMVertexOnNuplet& first = ioVertices.front();
  const ZIMVertexOnNuplet& last = ioVertices.back();
  const bool isAtStart = first.nupletIndex == 1 && AreConfused(config, *GetNuplet(1), ribStart, first.vertex);
  const bool isAtEnd = last.nupletIndex == endIndex && AreConfused(config, *endNuplet, ribEnd, last.vertex);
  const int nbPieces = static_cast<int>(ioVertices.size()) + 1 - (isAtStart ? 1 : 0) - (isAtEnd ? 1 : 0);
  ZIM_RETURN_IF_NULL(nbPieces >= 1, {});

  // A platform error deletes the pieces made so far with the vector that owns them.
  std::vector<std::unique_ptr<ZIMRlmRib>> pieces;
  pieces.reserve(static_cast<std::size_t>(nbPieces));
  const auto addPiece = [&](int iFirst, int iLast, ZIMVertex* iStartVertex, ZIMVertex* iEndVertex) {
    std::unique_ptr<ZIMRlmRib> piece = CloneRlmRib(iFirst, iLast);
    ZIMTopRibNuplet* pieceStart = piece ? piece->GetLastNupletInList(kBackward) : nullptr;
    ZIMTopRibNuplet* pieceEnd = piece ? piece->GetLastNupletInList(kForward) : nullptr;
    ZIM_RETURN_IF_NULL(pieceStart && pieceEnd, false);
    if (iStartVertex) MoveEnd(*pieceStart, kAtStart, iStartVertex);
    if (iEndVertex) MoveEnd(*pieceEnd, kAtEnd, iEndVertex);
    pieces.push_back(std::move(piece));
    return true;
  };

  if (!isAtStart && !addPiece(1, first.nupletIndex, nullptr, first.vertex)) return {};

  const bool checksCoincidingCuts =
      HasLevel(ZIMQRXVersionLevel_Fillet_FaceFaceMultiSolEnhancement, config, "RemoveUselessRibsFromBlendRlm");
  for (std::size_t k = 0; k + 1 < ioVertices.size(); ++k) {
    const ZIMVertexOnNuplet& from = ioVertices[k];
    const ZIMVertexOnNuplet& to = ioVertices[k + 1];
    const auto [firstIndex, lastIndex] = SectionsBetweenCuts(*this, config, from, to, checksCoincidingCuts);
    if (!addPiece(firstIndex, lastIndex, from.vertex, to.vertex)) return {};
  }

  if (!isAtEnd && !addPiece(last.nupletIndex, endIndex, last.vertex, nullptr)) return {};
  return pieces;
}

// ---- Splitting between sections

void ZIMRlmRib::SplitRibbonAtIndex(int iIndex, std::unique_ptr<ZIMRlmRib>& oSecond) {
  oSecond = CloneRlmRib();
  ZIM_RETURN_IF_NULL(oSecond);

  const int firstExported = LastExported(kBackward), lastExported = LastExported(kForward);
  UpdateExportedPart(kForward, firstExported, iIndex, false);
  oSecond->UpdateExportedPart(kBackward, iIndex + 1, lastExported, false);

  int last = iIndex;
  RemoveFrom(last, kForward, false);
  int first = iIndex + 1;
  oSecond->RemoveFrom(first, kBackward, false);

  // The two inner ends are joined to each other.
  UnsetFreeDir(kForward);
  oSecond->UnsetFreeDir(kBackward);

  if (_RibToRelimit &&
      HasLevel(ZIMQRXVersionLevel_Fillet_R18SP1, GetSoftwareConfiguration(), "ZIMRlmRib::SplitRibbonAtIndex"))
    _RibToRelimit->UpdateWithReplacedRlmRib(this, oSecond.get());
}

void ZIMRlmRib::MultiSplitRibbonAtIndex(ZIMRawCollint& ioIndices, std::vector<std::unique_ptr<ZIMRlmRib>>& oPieces) {
  ZIMRlmRib* current = this;
  for (int position = 1; position < ioIndices.Size(); position += 2) {
    const int index = ioIndices[position];
    std::unique_ptr<ZIMRlmRib> piece;
    current->SplitRibbonAtIndex(index, piece);
    ZIM_RETURN_IF_NULL(piece);
    // The later indices now count in the new piece.
    for (int later = position + 1; later <= ioIndices.Size(); ++later) ioIndices[later] -= index;
    current = piece.get();
    oPieces.push_back(std::move(piece));
  }
}

// ---- Undoing a step that only cut the last section

void ZIMRlmRib::RemoveSplitUpNuplets(int iDir, int iSizeBefore, ZIMRlmNuplet* iLastBefore, int& ioLastIndex,
                                     int& ioNewLastIndex) {
  if (ioNewLastIndex == 0) return;
  ZIM_RETURN_IF_NULL(iLastBefore);
  // Sections added towards the start went in front of the former end section.
  if (iDir == kBackward) ioLastIndex += GetSize() - iSizeBefore;

  if (iLastBefore->GetRlmType() != ZIMRlmNuplet::kRlmOut) return;
  if (!iLastBefore->QueryEdgeExtrapolationDone(iDir, iLastBefore->GetRlmIndex())) return;

  ZIMEdge* reference = iLastBefore->GetTrackEdge(1);
  if (!reference) return;
  ZIMEdgeCurve* curve = reference->GetCurve();
  ZIMCell* cells[2] = {iLastBefore->GetSupp(1)->GetSuppCell(), iLastBefore->GetSupp(2)->GetSuppCell()};

  for (int index = ioLastIndex + iDir; iDir == kForward ? index <= ioNewLastIndex : index >= ioNewLastIndex;
       index += iDir) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    ZIMCell* track = nuplet->GetTrack(1);
    ZIM_RETURN_IF_NULL(track);
    auto* edge = ZIMCast<ZIMEdge>(track);
    if (!edge || edge->GetCurve() != curve) return;
    if (nuplet->GetSupp(1)->GetSuppCell() != cells[0] || nuplet->GetSupp(2)->GetSuppCell() != cells[1]) return;
  }

  // The step only cut the last section into pieces of the same track.
  if (iDir == kForward)
    SetEndOfRib(ioLastIndex, kForward);
  else
    SetStartOfRib(ioLastIndex);
  ioNewLastIndex = 0;
}

// ---- Tracks for the sewing and for wires

void ZIMRlmRib::GetSplittingCell(int iSupport, ZIMListPtrZIMCell& ioCells, ZIMRawCollint& ioOrientations) {
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  if (GetStartOfRib() < 1) return;
  const int sideToKeep = macroTool->GetSideToKeep(iSupport);
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    int orientation = 1;
    ZIMCell* track = nuplet->GetTrack(iSupport, &orientation);
    if (!ZIMCast<ZIMEdge>(track) || !ZIMCast<ZIMFace>(nuplet->GetSupp(iSupport)->GetSuppCell())) continue;
    ioCells.Append(track);
    ioOrientations.Append(sideToKeep * orientation);
  }
}

void ZIMRlmRib::PutEdgesInWire(ZIMDomain* ioWire) {
  if (!ioWire) ThrowInternalError(kCodeMissingWire);
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int skin = macroTool->GetSkinToRlm();
  if (!IsFirstOrSecondSupport(skin)) ThrowInternalError(kCodeBadSupport);

  for (int index = 1; index <= GetSize(); ++index) {
    ZIMRlmNuplet* nuplet = GetRlmNuplet(index);
    if (!nuplet || nuplet->GetSolType(ZIMTopRibNuplet::kAllSupports, nullptr) != nuplet->GetRlmType()) continue;
    if (ZIMEdge* track = nuplet->GetTrackEdge(3 - skin)) ioWire->AddCell(track);
  }
}
