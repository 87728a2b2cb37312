// Putting back together the pieces into which a connect cut one smooth solution.

#include "ribbon/propagation/c1_cuts.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "geometry/ZIMMacroPoint.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "math/ZIMMathPoint.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMMemVertMerger.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

// The codes of a link between pieces. The piece that holds a link joins the other by its opposite end, or by the same
// end; the other piece records the same link with the code shifted by two.
constexpr int kJoinsOppositeEnd = 0;
constexpr int kJoinsSameEnd = 1;
constexpr int kRecordedOnOther = 2;

/// The farthest apart that the ends of two pieces that meet at a cut may be.
constexpr double kMaxCutGap = 0.1;

void ClearLinks(ZIMTopRibGeoNuplet& ioGeoNuplet) {
  ioGeoNuplet.SetStartLink(nullptr, 0);
  ioGeoNuplet.SetEndLink(nullptr, 0);
}

/// One link kept between two pieces, held by the earlier one, and which of their ends meet there.
struct Junction {
  int list = 0;
  int other = 0;
  /// Whether the junction section of each is its last section.
  bool atLastOfList = false;
  bool atLastOfOther = false;
};

/// The merge of the pieces of one computation.
class PieceMerger {
 public:
  PieceMerger(ZIMArrayOfNupletsLists& ioSolutions, int iDir, ZIMGeoFactory& iFactory, ZIMSoftwareConfiguration* iConfig,
              ZIMBody* iBody)
      : _Solutions(ioSolutions), _Dir(iDir), _Data(iConfig), _Operator(&iFactory, _Data, iBody), _Merger(&_Operator) {}

  /// False when a section or a vertex is missing, which ends the merge.
  bool Run(const std::vector<ZIMTopRibGeoNuplet*>& iGeoNuplets);

 private:
  bool MergeEnds(const std::vector<ZIMTopRibGeoNuplet*>& iGeoNuplets, int iList, int iEnd);
  bool MergeVertices(ZIMTopRibNuplet& iFirst, int iFirstSide, ZIMTopRibNuplet& iSecond, int iSecondSide,
                     ZIMTopRibGeoNuplet& iSecondGeoNuplet);
  bool Concatenate(const Junction& iJunction, std::vector<int>& ioHolders);

  ZIMArrayOfNupletsLists& _Solutions;
  const int _Dir;
  ZIMTopData _Data;
  ZIMTopologicalOperator _Operator;
  ZIMMemVertMerger _Merger;
  std::vector<Junction> _Junctions;
};

bool PieceMerger::Run(const std::vector<ZIMTopRibGeoNuplet*>& iGeoNuplets) {
  const int nbLists = _Solutions.GetNbLists();
  for (int list = 1; list <= nbLists; ++list) {
    ZIMTopRibGeoNuplet* geoNuplet = iGeoNuplets[list - 1];
    int side = 0;
    if (geoNuplet->GetStartLink(side) && geoNuplet->GetEndLink(side)) {
      // Only the first piece may be linked at both ends: the middle of a chain, or of a closed one.
      ZIMQRXOutput::GetOut() << (list == 1 ? "vdkvdk : stGNup && enGNup" : "vdkvdk : i>0 && stGNup && enGNup")
                             << std::endl;
      if (list > 1) ThrowInternalError(kCodeImpossibleState);
    }
    for (const int end : kBothEnds)
      if (!MergeEnds(iGeoNuplets, list, end)) return false;
  }

  // Each list joins the one that holds the piece it meets, so a chain gathers in chain order whatever its shape.
  std::vector<int> holders(nbLists);
  for (int list = 1; list <= nbLists; ++list) holders[list - 1] = list;
  for (const Junction& junction : _Junctions)
    if (!Concatenate(junction, holders)) return false;
  return true;
}

/// The junction of the piece of iList at its end iEnd, if it has a link there: the end vertices that meet are merged.
bool PieceMerger::MergeEnds(const std::vector<ZIMTopRibGeoNuplet*>& iGeoNuplets, int iList, int iEnd) {
  ZIMTopRibGeoNuplet* geoNuplet = iGeoNuplets[iList - 1];
  int code = 0;
  ZIMTopRibGeoNuplet* linked = iEnd == kAtStart ? geoNuplet->GetStartLink(code) : geoNuplet->GetEndLink(code);
  if (!linked) return true;

  const auto found = std::ranges::find(iGeoNuplets, linked);
  if (found == iGeoNuplets.end()) ThrowInternalError(kCodeImpossibleState);
  const int other = static_cast<int>(found - iGeoNuplets.begin()) + 1;
  const short orientation = geoNuplet->GetCommonTrackOrientation();
  const short otherOrientation = linked->GetCommonTrackOrientation();
  if (!IsADirection(orientation) || !IsADirection(otherOrientation)) ThrowInternalError(kCodeImpossibleState);

  // Whether each piece meets the other at the end of its common direction.
  const bool atEnd = (iEnd == kAtEnd) == (orientation == 1);
  const bool joinsSameEnd = code != kJoinsOppositeEnd;
  const bool otherAtEnd = (iEnd == kAtStart ? !joinsSameEnd : joinsSameEnd) == (otherOrientation == 1);

  const auto junctionOf = [&](int iOfList, bool iAtEnd) {
    const ZIMListPtrZIMTopRibNuplet& sections = _Solutions.GetList(iOfList);
    const bool isLast = iAtEnd == (_Dir == kForward);
    return std::pair{isLast ? sections.Last() : sections.First(), isLast};
  };
  const auto [section, isLast] = junctionOf(iList, atEnd);
  const auto [otherSection, otherIsLast] = junctionOf(other, otherAtEnd);
  ZIM_RETURN_IF_NULL(section && otherSection, false);

  if (isLast == otherIsLast) {
    ZIMQRXOutput::GetOut() << "vdkvdk : pb de nuplets tete-beche" << std::endl;
    if (iEnd == kAtStart)
      geoNuplet->SetStartLink(nullptr, 0);
    else
      geoNuplet->SetEndLink(nullptr, 0);
    return true;
  }
  _Junctions.push_back({iList, other, isLast, otherIsLast});
  return MergeVertices(*section, atEnd ? kAtEnd : kAtStart, *otherSection, otherAtEnd ? kAtEnd : kAtStart, *linked);
}

bool PieceMerger::MergeVertices(ZIMTopRibNuplet& iFirst, int iFirstSide, ZIMTopRibNuplet& iSecond, int iSecondSide,
                                ZIMTopRibGeoNuplet& iSecondGeoNuplet) {
  for (int support = 1; support <= iFirst.GetDimension(); ++support) {
    ZIMVertex* kept = iFirst.GetEndVertex(iFirstSide, support);
    ZIMVertex* removed = iSecond.GetEndVertex(iSecondSide, support);
    ZIM_RETURN_IF_NULL(kept && removed, false);
    if (kept->GetMathPoint().DistanceTo(removed->GetMathPoint()) > kMaxCutGap) {
      if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kCuttingChannel)) {
        const std::string label = "Support " + std::to_string(support);
        debug->Show(iFirst.GetTrack(support), ZIMTopDbgAttribut{15, 0, 0}, label);
        debug->Show(iSecond.GetTrack(support), ZIMTopDbgAttribut{0, 0, 15}, label);
        debug->CheckPoint("Pb C1CutNuplet");
      }
      ThrowInternalError(kCodeImpossibleState);
    }
    // A point track of the second piece that stands at the removed vertex goes with it.
    const bool movesPointTrack =
        HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, iSecond.GetSoftwareConfiguration(), "MergeC1CutNuplets2") &&
        iSecondGeoNuplet.GetTrack(support - 1) == removed->GetMacroPoint();
    _Merger.Merge(kept, removed);
    if (movesPointTrack) iSecondGeoNuplet.SetTrack(support - 1, _Merger.GetSurvivor(kept)->GetMacroPoint());
  }
  return true;
}

bool PieceMerger::Concatenate(const Junction& iJunction, std::vector<int>& ioHolders) {
  const int from = ioHolders[iJunction.list - 1], to = ioHolders[iJunction.other - 1];
  // The link that closes a closed chain joins nothing more.
  if (from == to) return true;
  ZIMListPtrZIMTopRibNuplet& source = _Solutions.GetList(from);
  ZIMListPtrZIMTopRibNuplet& target = _Solutions.GetList(to);
  if (source.Contains(nullptr) || target.Contains(nullptr)) {
    ZIMQRXnull();
    return false;
  }
  if (iJunction.atLastOfList) {
    source.Append(target);
    target = std::move(source);
  } else {
    target.Append(source);
  }
  source.RemoveAll();
  for (int& holder : ioHolders)
    if (holder == from) holder = to;
  return true;
}

/// Links the geometry of the piece at that end to the other piece that the cut joins there, each recording how the
/// other joins it; false when the cut is ambiguous, both the start and the end of other pieces.
bool LinkAcrossCut(int iPiece, int iPieceEnd, ZIMLONG32 iCut, const ZIMRawCollZIMLONG32& iStartCuts,
                   const ZIMRawCollZIMLONG32& iEndCuts, const std::vector<ZIMTopRibGeoNuplet*>& iGeoNuplets) {
  const int asStart = iStartCuts.Locate(iCut), asEnd = iEndCuts.Locate(iCut);
  if (asStart != 0 && asEnd != 0) return false;
  const int other = asStart != 0 ? asStart : asEnd;
  if (other == 0) return true;

  // At the start of this piece the other joins by its end (0) or by its start (1); and the other way round.
  const ZIMLONG32 opposite = iPieceEnd == kAtStart ? iEndCuts[other] : iStartCuts[other];
  const ZIMLONG32 same = iPieceEnd == kAtStart ? iStartCuts[other] : iEndCuts[other];
  const int code = opposite == iCut ? kJoinsOppositeEnd : same == iCut ? kJoinsSameEnd : -1;
  if (code < 0) ThrowInternalError(kCodeImpossibleState);
  ZIMTopRibGeoNuplet* here = iGeoNuplets[iPiece - 1];
  ZIMTopRibGeoNuplet* there = iGeoNuplets[other - 1];
  const int otherEnd = code == kJoinsOppositeEnd ? -iPieceEnd : iPieceEnd;
  if (iPieceEnd == kAtStart)
    here->SetStartLink(there, code);
  else
    here->SetEndLink(there, code);
  if (otherEnd == kAtStart)
    there->SetStartLink(here, code + kRecordedOnOther);
  else
    there->SetEndLink(here, code + kRecordedOnOther);
  return true;
}

}  // namespace

void GetGeometryCuttingInfoFromConnect(ZIMConnect* iConnect, ZIMRawCollZIMLONG32& ioStartCuts,
                                       ZIMRawCollZIMLONG32& ioEndCuts) {
  ZIM_RETURN_IF_NULL(iConnect);
  iConnect->BeginningPiece();
  while (iConnect->NextPiece()) {
    const ZIMConnectPiece* piece = iConnect->GetPiece();
    ZIM_RETURN_IF_NULL(piece);
    const std::array<int, 2> cuts = piece->GetCutIdentifiers();
    ioStartCuts.Append(cuts[0]);
    ioEndCuts.Append(cuts[1]);
  }
}

void ManageConnexity(ZIMRawCollZIMLONG32& ioStartCuts, ZIMRawCollZIMLONG32& ioEndCuts,
                     const ZIMListPtrZIMTopRibNuplet* iPieces) {
  ZIM_RETURN_IF_NULL(iPieces);
  const int nbPieces = iPieces->Size();
  if (ioStartCuts.Size() != nbPieces || ioEndCuts.Size() != nbPieces || nbPieces < 2) return;

  std::vector<ZIMTopRibGeoNuplet*> geoNuplets;
  for (const ZIMTopRibNuplet* piece : *iPieces) {
    ZIM_RETURN_IF_NULL(piece && piece->ReadGeoNuplet());
    geoNuplets.push_back(piece->ReadGeoNuplet());
  }
  const auto clearAll = [&] {
    for (ZIMTopRibGeoNuplet* geoNuplet : geoNuplets) ClearLinks(*geoNuplet);
  };

  ZIMRawCollZIMLONG32 handled;
  bool isAmbiguous = false;
  for (int piece = 1; piece <= nbPieces; ++piece) {
    const ZIMLONG32 start = ioStartCuts[piece], end = ioEndCuts[piece];
    if (start == 0 || end == 0) continue;
    if (start == end) {
      clearAll();
      return;
    }
    // Used up, so that the search below finds the other piece at each cut.
    ioStartCuts[piece] = ioEndCuts[piece] = -1;

    for (const int pieceEnd : kBothEnds) {
      const ZIMLONG32 cut = pieceEnd == kAtStart ? start : end;
      if (!handled.AppendIfAbsent(cut)) continue;
      if (!LinkAcrossCut(piece, pieceEnd, cut, ioStartCuts, ioEndCuts, geoNuplets)) isAmbiguous = true;
    }
  }
  if (isAmbiguous) clearAll();
}

void MergeC1CutNuplets2(ZIMArrayOfNupletsLists& ioSolutions, int iDir) {
  ZIM_RETURN_IF_NULL(!ioSolutions.IsEmpty());
  std::vector<ZIMTopRibGeoNuplet*> geoNuplets;
  for (int list = 1; list <= ioSolutions.GetNbLists(); ++list) {
    const ZIMListPtrZIMTopRibNuplet& sections = ioSolutions.GetList(list);
    if (sections.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
    ZIM_RETURN_IF_NULL(sections.First());
    geoNuplets.push_back(sections.First()->GetGeoNuplet());
  }
  ZIMTopRibNuplet* first = ioSolutions.GetList(1).First();
  ZIM_RETURN_IF_NULL(first->HasTool());
  ZIMSoftwareConfiguration* config =
      first->GetTool()->GetMacroTool() ? first->GetTool()->GetMacroTool()->GetSoftwareConfiguration() : nullptr;
  ZIMBody* body = first->GetTool()->GetCreationBody();
  ZIM_RETURN_IF_NULL(config && body && body->GetContainer());

  // Each junction is held once, by the earlier of its two pieces.
  for (ZIMTopRibGeoNuplet* geoNuplet : geoNuplets) {
    int code = 0;
    if (geoNuplet->GetStartLink(code) && code >= kRecordedOnOther) geoNuplet->SetStartLink(nullptr, 0);
    if (geoNuplet->GetEndLink(code) && code >= kRecordedOnOther) geoNuplet->SetEndLink(nullptr, 0);
  }
  PieceMerger(ioSolutions, iDir, *body->GetContainer(), config, body).Run(geoNuplets);
}

void DestroyGeoLinks(ZIMArrayOfNupletsLists& ioSolutions) {
  ZIM_RETURN_IF_NULL(!ioSolutions.IsEmpty());
  ZIMListPtrZIMTopRibGeoNuplet geoNuplets;
  for (int list = 1; list <= ioSolutions.GetNbLists(); ++list) {
    for (const ZIMTopRibNuplet* section : ioSolutions.GetList(list)) {
      ZIM_RETURN_IF_NULL(section);
      geoNuplets.AppendIfAbsent(section->GetGeoNuplet());
    }
  }
  for (ZIMTopRibGeoNuplet* geoNuplet : geoNuplets) ClearLinks(*geoNuplet);
}
