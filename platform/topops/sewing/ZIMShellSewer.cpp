#include "topops/sewing/ZIMShellSewer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <source_location>
#include <unordered_map>

#include "base/ZIMError.h"
#include "base/ZIMFewMap.h"
#include "base/ZIMInlineVector.h"
#include "base/fault_injection.h"
#include "base/operator_errors.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVolume.h"
#include "topology/cell_surgery.h"
#include "topology/disconnection/ZIMDisconnection.h"
#include "topology/measures.h"
#include "topology/shell_uses.h"
#include "topops/sewing/face_merging.h"
#include "topops/sewing/shell_parts.h"
#include "topops/sewing/skin_crossings.h"
#include "topops/sewing/stale_cuttings.h"

namespace {

using Faces = ZIMOrderedSet<ZIMFace*>;
using EdgeSenses = ZIMOrderedMap<ZIMEdge*, short>;

constexpr int kImpossibleTrimId = 6138;

[[noreturn]] void ThrowNotClosing(std::source_location iWhere = std::source_location::current()) {
  throw MakeOperatorError(kRibbonRelimitationError, iWhere);
}

[[noreturn]] void ThrowNotSeparating(std::source_location iWhere = std::source_location::current()) {
  throw ZIMTopOpInError(kImpossibleTrimId, "TopOpInImpossibleTrim_ERR_6138", kOperatorCatalogue, iWhere);
}

/// One sewing. A *fragment* is a face of the shell once that is cut: an original one, or a piece of a complement.
class Sewing {
 public:
  Sewing(ZIMBody* ioBody, const ZIMTopData& iData, const ZIMSewingInput& iInput)
      : _Body(ioBody),
        _Input(iInput),
        _Shell(iInput.shell),
        _Skin(iInput.skin),
        _Steps(iData.GetSoftwareConfiguration()),
        _Operator(ioBody->GetFactory(), ZIMTopData(iData.GetSoftwareConfiguration(), &_Steps), ioBody),
        _WasClosed(_Shell->GetVolume(ioBody) || EnclosesSpace(_Shell)) {
    _Operator.SetEdgeReporting(true);
  }

  void Run() {
    FindBorders();
    AddComplements();
    CutOffAtCrossings();
    WithdrawStaleCuttings();
    Disconnect();
    GrowSkin();
    Classify();
    ReplaceCovered();
    MergeGrownFragments();
    CheckClosure();
    ArrangeDomains();
  }

  void Report(const ZIMTopologicalOperator& iOperator) {
    const bool reportsFaces = iOperator.GetJournalFor(kFaceDimension) != nullptr;
    const bool reportsEdges = iOperator.GetJournalFor(kEdgeDimension) != nullptr;
    if (!reportsFaces && !reportsEdges) return;
    Faces faces;
    ZIMOrderedSet<ZIMEdge*> edges;
    FindReplacedCells(reportsFaces ? &faces : nullptr, reportsEdges ? &edges : nullptr);
    if (reportsFaces) AddFacesToReport(faces);
    if (reportsEdges) AddEdgesToReport(edges);
    FindLastsToReport(faces, edges);
    if (reportsFaces) ReportFaces(iOperator, faces);
    if (reportsEdges) ReportEdges(iOperator, edges);
  }

  void TellSimplifier(ZIMShellSimplifier& ioSimplifier) const {
    for (ZIMFace* face : _SkinFaces) ioSimplifier.AddSkinFace(face);
    for (ZIMVertex* vertex : _CutVertices) ioSimplifier.AddVertex(vertex);
  }

 private:
  /// A cell has few images as a rule.
  template <class T>
  ZIMInlineVector<T*, 4> GetImages(T* iCell) const {
    ZIMListPtrZIMGeometry lasts;
    FindLasts(iCell, lasts);
    ZIMInlineVector<T*, 4> images;
    for (ZIMGeometry* last : lasts) images.push_back(static_cast<T*>(last));
    return images;
  }

  /// From the steps, or from what the disconnection told in their place.
  void FindLasts(ZIMCell* iCell, ZIMListPtrZIMGeometry& oLasts) const {
    if (_Told) return _Told->FindLasts(iCell, oLasts);
    _Steps.FindLasts(iCell, oLasts);
  }

  const ZIMSewingComplement* GetComplementOf(const ZIMFace* iFragment) const {
    const auto found = _ComplementOf.find(iFragment);
    return found == _ComplementOf.end() ? nullptr : found->second;
  }

  /// In one list that serves every edge in turn: what was read of the edge before is gone.
  const std::vector<ZIMShellUse>& GetOriginalUses(const ZIMEdge* iEdge) const {
    GetUsesInShell(iEdge, _Shell, _Uses);
    if (!_ComplementOf.empty())
      std::erase_if(_Uses, [&](const ZIMShellUse& use) { return GetComplementOf(use.face) != nullptr; });
    return _Uses;
  }

  bool IsRecordedOnShell(const ZIMEdge* iEdge) const {
    return std::ranges::any_of(iEdge->GetGuestCuttings(), [&](const ZIMCutting* record) {
      return record->IsActive() && _Shell->Owns(record->GetContext());
    });
  }

  short GetSideInResult(const ZIMFace* iSkinFace) const {
    return static_cast<short>(_Skin->GetCellOrientation(iSkinFace) * (_Input.turnsSkinOver ? -1 : 1));
  }

  /// The face joins the skin: it closes the borders that it shares with it, and its other edges are borders.
  void ToggleBorders(const ZIMFace* iFace, short iSide) {
    // The uses are read where they lie, loop after loop, as the face's boundary lists them.
    for (const ZIMDomain* loop : iFace->GetBoundingDomains()) {
      for (int position = 1; position <= loop->GetNbCells(); ++position) {
        const ZIMCellUse& use = loop->GetUse(position);
        auto* edge = static_cast<ZIMEdge*>(use.cell);
        // An edge met for the first time is a border, which one search finds new.
        if (!_Borders.Insert(edge, static_cast<short>(use.orientation * iSide))) {
          _Borders.Remove(edge);
          _InnerEdges.Insert(edge);
        }
      }
    }
  }

  // Cutting the shell

  void FindBorders() {
    _Borders.RemoveAll();
    _InnerEdges = {};
    for (ZIMFace* face : _Skin->GetFaces()) {
      if (!_CutOff.Contains(face)) ToggleBorders(face, GetSideInResult(face));
    }
  }

  void AddComplements() {
    for (const ZIMSewingComplement& complement : _Input.complements) {
      const ZIMFace* initial = complement.initialFace;
      if (!complement.face || !_Shell->Owns(initial)) ThrowNotClosing();
      const int side =
          _Shell->GetCellOrientation(initial) * initial->GetOrientation() * complement.face->GetOrientation();
      _Shell->AddCell(complement.face, static_cast<short>(side));
    }
  }

  /// Where the skin goes on through the shell, what lies beyond cannot be sewn into a closed result.
  void CutOffAtCrossings() {
    if (!_WasClosed || _Input.allowsFreeBorders) return;
    // The skin's inner edges are known from its borders: without a crossing among them, no part is cut off.
    if (std::ranges::none_of(_InnerEdges, [&](const ZIMEdge* iEdge) { return IsCrossing(iEdge, _Shell); })) return;
    _CutOff.InsertAll(FindSkinPartsCutOffAtCrossings(_Skin, _Shell));
    if (!_CutOff.IsEmpty()) FindBorders();
  }

  void WithdrawStaleCuttings() {
    const auto liesOnShell = [&](const auto& border) {
      return IsRecordedOnShell(border.first) || _Shell->Contains(border.first);
    };
    if (std::ranges::none_of(_Borders, liesOnShell)) ThrowNotClosing();
    std::vector<ZIMCell*> wanted;
    std::size_t nbWanted = static_cast<std::size_t>(_Borders.Size()) + _Input.cuts.size();
    for (const ZIMSewingComplement& complement : _Input.complements)
      nbWanted += static_cast<std::size_t>(complement.tracks.Size());
    wanted.reserve(nbWanted);
    for (const auto& [edge, sense] : _Borders) wanted.push_back(edge);
    for (const ZIMSewingCut& cut : _Input.cuts) wanted.push_back(cut.edge);
    for (const ZIMSewingComplement& complement : _Input.complements)
      wanted.insert(wanted.end(), complement.tracks.begin(), complement.tracks.end());
    std::erase(wanted, nullptr);
    WithdrawCuttingsExcept(_Shell, wanted);
    for (const ZIMCell* cell : wanted)
      ForEachBoundingCell(cell, [&](ZIMCell* iEnd) { _CutVertices.Insert(static_cast<ZIMVertex*>(iEnd)); });
  }

  void Disconnect() {
    const std::uint64_t skinStamp = _Skin->GetShapeStamp();
    // Without complements no fragment grows, and no merge reports into the steps after the disconnection: what it would
    // report there of the faces and edges it replaces is told to the sewing alone.
    if (_Input.complements.empty()) _Told.emplace();
    _Operator.DisconnectShell(_Shell, false, _Told ? &*_Told : nullptr);
    // Those that were split have been replaced in the skin too. A skin whose stamp stands has kept its faces and their
    // loops as they were, and so its borders.
    if (_Skin->GetShapeStamp() != skinStamp) FindBorders();
    for (const auto& [edge, sense] : _Borders) {
      if (IsRecordedOnShell(edge) && !_Shell->Contains(edge)) ThrowNotSeparating();
    }
    WithdrawCuttingsExcept(_Shell, {});
    for (const ZIMEdge* edge : _Input.edgesToClean) ZIMTopCutting::UnsetAsGuest(edge);

    for (const ZIMSewingComplement& complement : _Input.complements) {
      for (ZIMFace* fragment : GetImages(complement.face)) _ComplementOf.emplace(fragment, &complement);
    }
    for (const ZIMSewingCut& cut : _Input.cuts) {
      if (!cut.edge) continue;
      for (ZIMEdge* piece : GetImages(cut.edge)) {
        const bool isReversed = piece->GetCurve() != cut.edge->GetCurve() && FindDirectionAlong(piece, cut.edge) < 0;
        _Cuts.Insert(piece, static_cast<short>(isReversed ? -cut.keptSense : cut.keptSense));
      }
    }
  }

  // Choosing the fragments

  /// The piece of a complement that goes on from a border which no original fragment closes, or null. A prolonged edge
  /// cuts two complements, and the way then leads from one into the other.
  ZIMFace* FindGrowth(ZIMEdge* iBorder, short iSense) const {
    GetUsesInShell(iBorder, _Shell, _Uses);
    const std::vector<ZIMShellUse>& uses = _Uses;
    const auto grown = std::ranges::find_if(uses, [&](const ZIMShellUse& use) { return _Grown.Contains(use.face); });
    const ZIMSewingComplement* behind = grown == uses.end() ? nullptr : GetComplementOf(grown->face);
    if (behind && _Cuts.Contains(iBorder)) return nullptr;
    ZIMFace* growth = nullptr;
    for (const ZIMShellUse& use : uses) {
      if (use.sense == iSense) continue;
      if (!GetComplementOf(use.face)) return nullptr;
      if (!growth || GetComplementOf(growth) == behind) growth = use.face;
    }
    const bool isOnOuterBox = behind && uses.size() == 1;
    if (isOnOuterBox) ThrowNotClosing();
    return growth;
  }

  void GrowSkin() {
    // Only the pieces of complements grow.
    if (_ComplementOf.empty()) return;
    // Taken in the order found; those found while growing go at the end.
    std::vector<ZIMEdge*> pending;
    pending.reserve(static_cast<std::size_t>(_Borders.Size()));
    for (const auto& [edge, sense] : _Borders) pending.push_back(edge);
    for (std::size_t next = 0; next < pending.size(); ++next) {
      const short* sense = _Borders.Find(pending[next]);
      ZIMFace* fragment = sense ? FindGrowth(pending[next], *sense) : nullptr;
      if (!fragment || !_Grown.Insert(fragment)) continue;
      ToggleBorders(fragment, _Shell->GetCellOrientation(fragment));
      for (ZIMEdge* edge : fragment->GetEdges()) pending.push_back(edge);
    }
  }

  bool IsTrimmingCut(ZIMEdge* iEdge) const {
    return _Cuts.Contains(iEdge) && !_Borders.Contains(iEdge) && !_InnerEdges.Contains(iEdge);
  }

  void Classify() {
    const auto sortAt = [&](const ZIMEdge* edge, int keptSense) {
      for (const ZIMShellUse& use : GetOriginalUses(edge)) (use.sense == keptSense ? _Kept : _Covered).Insert(use.face);
    };
    for (const auto& [edge, sense] : _Borders) sortAt(edge, -sense);
    for (const auto& [edge, keptSense] : _Cuts) {
      if (IsTrimmingCut(edge)) sortAt(edge, keptSense);
    }
    for (ZIMFace* face : _Input.coveredFaces) {
      for (ZIMFace* fragment : GetImages(face)) {
        if (_Shell->Owns(fragment) && !GetComplementOf(fragment) && !_Kept.Contains(fragment))
          _Covered.Insert(fragment);
      }
    }
    // The edges of a covered face are read from its loops where they lie: an edge met again, as a seam is, adds
    // nothing more, and the face itself, covered already, is not offered again. Of the covered edges only those from
    // before the sewing are reported, so the pieces that its disconnection made are not noted.
    const auto coverAcross = [&](ZIMEdge* iEdge, const ZIMFace* iFace) {
      if (IsOld(iEdge)) _CoveredEdges.Insert(iEdge);
      if (_Borders.Contains(iEdge) || IsTrimmingCut(iEdge)) return;
      for (const ZIMShellUse& use : GetOriginalUses(iEdge)) {
        if (use.face != iFace) _Covered.Insert(use.face);
      }
    };
    for (ZIMFace* face : _Covered) {
      if (_Kept.Contains(face)) ThrowNotSeparating();
      for (const ZIMDomain* loop : face->GetBoundingDomains()) {
        for (int position = 1; position <= loop->GetNbCells(); ++position)
          coverAcross(static_cast<ZIMEdge*>(loop->GetUse(position).cell), face);
      }
    }
  }

  // Making the result

  /// A covered fragment on the face's surface and with its edges, used in the same senses; or null.
  ZIMFace* FindIdenticalFragment(const ZIMFace* iSkinFace) const {
    const std::vector<ZIMCellIterator::Entry> boundary = iSkinFace->GetBoundary();
    if (boundary.empty()) return nullptr;
    for (const ZIMShellUse& use : GetOriginalUses(static_cast<const ZIMEdge*>(boundary.front().cell))) {
      const auto isShared = [&](const ZIMCellIterator::Entry& entry) {
        const short side = static_cast<const ZIMEdge*>(entry.cell)->GetSideOnFace(use.face);
        return side * _Shell->GetCellOrientation(use.face) == entry.side * GetSideInResult(iSkinFace);
      };
      if (_Covered.Contains(use.face) && use.face->GetSurface()->HasSameGeometry(iSkinFace->GetSurface()) &&
          use.face->GetBoundary().size() == boundary.size() && std::ranges::all_of(boundary, isShared)) {
        return use.face;
      }
    }
    return nullptr;
  }

  void ReplaceCovered() {
    ZIMListPtrZIMCell leaving, skinFaces;
    _Skin->GetAllCells(kFaceDimension, skinFaces);
    for (ZIMFace* face : CellsAs<ZIMFace>(skinFaces)) {
      if (_CutOff.Contains(face)) {
        for (ZIMEdge* edge : face->GetEdges()) _CoveredEdges.Insert(edge);
        leaving.Append(face);
      } else if (ZIMFace* identical = _Input.dropsIdenticalFaces ? FindIdenticalFragment(face) : nullptr) {
        _Covered.Remove(identical);
        _Kept.Insert(identical);
        _Dropped.Insert(face);
        leaving.Append(face);
      } else {
        _Shell->AddCell(face, GetSideInResult(face));
        _SkinFaces.Insert(face);
      }
    }
    for (ZIMFace* face : _Covered) leaving.Append(face);
    for (const ZIMSewingComplement& complement : _Input.complements) {
      for (ZIMFace* fragment : GetImages(complement.face)) {
        if (!_Grown.Contains(fragment)) leaving.Append(fragment);
      }
    }
    _Shell->RemoveCells(leaving);
    if (_Skin->IsModifiable()) _Skin->RemoveCells(skinFaces);
    _Body->RemoveDomain(_Skin);
    for (ZIMCell* face : leaving) {
      if (face->IsOwnedBy(_Body)) _Body->GetFactory()->Remove(face, ZIMRemoveMode::kWithDependencies);
    }
  }

  /// Returns the face that holds both, or null when they cannot be one.
  ZIMFace* Merge(ZIMFace* iKept, ZIMFace* iAbsorbed) {
    const ZIMListPtrZIMEdge common = FindEdgesToMergeAcross(_Shell, iKept, iAbsorbed);
    if (common.IsEmpty()) return nullptr;
    ZIMFace* kept = MakeFaceOwn(_Body, _Shell, iKept);
    _Operator.ReportImages(iKept, {kept});
    for (ZIMEdge* edge : common) {
      _CoveredEdges.Insert(edge);
      for (const short side : {kSideStart, kSideEnd}) _CutVertices.Insert(edge->GetVertex(side));
    }
    MergeFaces(_Body, _Shell, kept, iAbsorbed, common);
    _Operator.ReportImages(iAbsorbed, {kept});
    _Kept.Insert(kept);
    return kept;
  }

  bool ComesFrom(ZIMFace* iFragment, ZIMFace* iInitial) const {
    const ZIMSewingComplement* complement = GetComplementOf(iFragment);
    return complement ? complement->initialFace == iInitial : std::ranges::count(GetImages(iInitial), iFragment) > 0;
  }

  void MergeGrownFragments() {
    for (ZIMFace* fragment : _Grown) {
      if (!_Shell->Owns(fragment)) continue;
      ZIMFace* whole = fragment;
      for (const ZIMEdge* edge : fragment->GetEdges()) {
        GetUsesInShell(edge, _Shell, _Uses);
        const std::vector<ZIMShellUse>& uses = _Uses;
        if (uses.size() != 2) continue;
        ZIMFace* neighbour = uses[uses[0].face == whole ? 1 : 0].face;
        if (!ComesFrom(neighbour, GetComplementOf(fragment)->initialFace)) continue;
        ZIMFace* merged = GetComplementOf(whole) ? Merge(neighbour, whole) : Merge(whole, neighbour);
        if (merged) whole = merged;
      }
    }
  }

  ZIMListPtrZIMCell GetChangedFaces() const {
    ZIMListPtrZIMCell faces;
    for (const Faces* group : {&_SkinFaces, &_Grown, &_Kept}) {
      for (ZIMFace* face : *group) {
        if (_Shell->Owns(face)) faces.Append(face);
      }
    }
    return faces;
  }

  void CheckClosure() {
    // A shell that does not close fails here, once the skin has been sewn into it.
    if (ZIM_FAULT_ANSWER()) ThrowNotClosing();
    _ChangedFaces = GetChangedFaces();
    for (const ZIMCell* face : _ChangedFaces) {
      // The face's own side is asked once, not at each of its edges.
      const short side = _Shell->GetCellOrientation(face);
      for (const ZIMDomain* loop : face->GetBoundingDomains()) {
        for (int position = 1; position <= loop->GetNbCells(); ++position)
          CheckClosureAt(static_cast<const ZIMEdge*>(loop->GetUse(position).cell), loop, face, side);
      }
    }
  }

  /// The edge of a changed face closes the shell when two of its faces use it in opposite senses; it is a free border
  /// when one does, and it has length. The edge was met in iLoop, a loop of the face.
  void CheckClosureAt(const ZIMEdge* iEdge, const ZIMDomain* iLoop, const ZIMCell* iFace, short iSideOfFace) {
    int nbUses = 0;
    std::array<short, 2> senses{};
    for (const ZIMCellUse* use : iEdge->GetUses()) {
      short side = iSideOfFace;
      if (use->domain != iLoop) {
        const ZIMLoop* loop = ZIMCast<ZIMLoop>(use->domain);
        const ZIMFace* face = loop ? loop->GetFace() : nullptr;
        if (face != iFace) side = _Shell->GetCellOrientation(face);
      }
      if (side == 0) continue;
      if (nbUses < 2) senses[static_cast<std::size_t>(nbUses)] = static_cast<short>(side * use->orientation);
      ++nbUses;
    }
    if (nbUses == 2 && senses[0] != senses[1]) return;
    if (nbUses != 1) ThrowNotClosing();
    const bool isAtPole = iEdge->GetLength() <= _Body->GetFactory()->GetResolution();
    if (isAtPole) return;
    if (_WasClosed && !_Input.allowsFreeBorders) ThrowNotClosing();
    _HasFreeBorder = true;
  }

  void ArrangeDomains() {
    // Whatever stays reaches a changed face, so the rest of the shell need not be walked when those hold together. The
    // closure check changed none.
    _Parts = AreConnected(_ChangedFaces) ? ZIMListPtrZIMShell{_Shell} : SplitIntoConnectedShells(_Body, _Shell);
    const bool isSolid = _Shell->GetVolume(_Body) != nullptr;
    if (_Parts.Size() > 1 || isSolid == _HasFreeBorder) ArrangeIntoLumps(_Body, _Parts);
  }

  // Reporting

  /// Adds the faces and the edges that existed before and that were replaced, each to its set when it is given, in the
  /// order the steps name them: one visit of the steps serves both.
  void FindReplacedCells(Faces* ioFaces, ZIMOrderedSet<ZIMEdge*>* ioEdges) const {
    const auto add = [&](ZIMGeometry* iSource) {
      if (ZIMFace* face = ioFaces ? ZIMCast<ZIMFace>(iSource) : nullptr) {
        if (IsOld(face)) ioFaces->Insert(face);
      } else if (ZIMEdge* edge = ioEdges ? ZIMCast<ZIMEdge>(iSource) : nullptr; edge && IsOld(edge)) {
        ioEdges->Insert(edge);
      }
    };
    // What the disconnection told stands for its items, which come after those of its vertices in the steps.
    _Steps.ForEachItem([&](const ZIMQRXJournalItem* iItem) {
      for (ZIMGeometry* source : iItem->GetFirstObjs()) add(source);
    });
    if (!_Told) return;
    for (const auto& [cell, told] : _Told->cells) {
      if (told.hasItem) add(const_cast<ZIMCell*>(cell));
    }
  }

  bool IsInResult(const ZIMCell* iCell) const {
    return std::ranges::any_of(_Parts, [&](const ZIMShell* part) { return part->Contains(iCell); });
  }

  bool IsOld(const ZIMCell* iCell) const { return iCell->GetTag() <= _LastOldTag; }

  /// The last images in the steps of the cells that the report asks about, asked at once: each question alone would
  /// pass over the steps again. The faces whose fragments grew, and those that the skin replaces, may be asked too.
  void FindLastsToReport(const Faces& iFaces, const ZIMOrderedSet<ZIMEdge*>& iEdges) {
    // What the disconnection told answers each question alone at the cost of a look for the cell.
    if (_Told) return;
    std::vector<ZIMGeometry*> cells(iFaces.begin(), iFaces.end());
    cells.insert(cells.end(), iEdges.begin(), iEdges.end());
    for (const ZIMSewingComplement& complement : _Input.complements) cells.push_back(complement.initialFace);
    cells.insert(cells.end(), _Input.replacedFaces.begin(), _Input.replacedFaces.end());
    std::erase(cells, nullptr);
    std::ranges::sort(cells);
    cells.erase(std::ranges::unique(cells).begin(), cells.end());
    _ReportedLasts.clear();
    _Steps.FindLastsOfEach(cells, _ReportedLasts);
    _ReportedCells = std::move(cells);
  }

  /// Appends the cell's last images as FindLasts finds them, taken from those found at once for the report when the
  /// cell is one of its cells.
  void FindReportedLasts(ZIMCell* iCell, ZIMListPtrZIMGeometry& oLasts) const {
    const ZIMGeometry* cell = iCell;
    const auto found = std::ranges::lower_bound(_ReportedCells, cell);
    if (found == _ReportedCells.end() || *found != cell) return FindLasts(iCell, oLasts);
    oLasts.Append(_ReportedLasts[static_cast<std::size_t>(found - _ReportedCells.begin())]);
  }

  /// In one list that serves every cell in turn: the images of the cell asked before are gone.
  const std::vector<ZIMCell*>& GetImagesInResult(ZIMCell* iCell) const {
    ZIMListPtrZIMGeometry lasts;
    FindReportedLasts(iCell, lasts);
    _Images.clear();
    for (ZIMGeometry* last : lasts) {
      auto* image = static_cast<ZIMCell*>(last);
      if (IsInResult(image)) _Images.push_back(image);
    }
    return _Images;
  }

  static void ReportFate(const ZIMTopologicalOperator& iOperator, ZIMCell* iCell,
                         const std::vector<ZIMCell*>& iImages) {
    if (iImages.empty()) iOperator.GetJournal()->ReportDeletion(iCell);
    iOperator.ReportImages(iCell, iImages);
  }

  /// Besides the faces replaced.
  void AddFacesToReport(Faces& ioFaces) const {
    for (const Faces* group : {&_Covered, &_Dropped, &_CutOff}) {
      for (ZIMFace* face : *group) {
        if (IsOld(face)) ioFaces.Insert(face);
      }
    }
    for (const ZIMSewingComplement& complement : _Input.complements) ioFaces.Remove(complement.face);
  }

  void ReportFaces(const ZIMTopologicalOperator& iOperator, const Faces& iFaces) const {
    // Only the fragments that grew, and the one skin face that replaces faces, add images to the faces reported:
    // without them each face is reported with its own images in the result, which its last images list once each.
    const bool addsImages =
        !_Grown.IsEmpty() ||
        (_SkinFaces.Size() == 1 &&
         std::ranges::any_of(_Input.replacedFaces, [](const ZIMFace* iFace) { return iFace != nullptr; }));
    if (!addsImages) {
      for (ZIMFace* face : iFaces) ReportFate(iOperator, face, GetImagesInResult(face));
      return;
    }
    // A face has few images as a rule, each listed once.
    using Images = ZIMInlineVector<ZIMCell*, 4>;
    const auto addOnce = [](Images& ioImages, ZIMCell* iImage) {
      if (std::ranges::find(ioImages, iImage) == ioImages.end()) ioImages.push_back(iImage);
    };
    // Few faces as a rule, looked for in place.
    ZIMFewMap<ZIMFace*, Images> images;
    const auto addImagesInResult = [&](ZIMFace* face) {
      Images& listed = images[face];
      for (ZIMCell* image : GetImagesInResult(face)) addOnce(listed, image);
    };
    for (ZIMFace* face : iFaces) addImagesInResult(face);
    const auto addImage = [&](ZIMFace* face, ZIMFace* image) {
      if (!images.Contains(face)) addImagesInResult(face);
      addOnce(images[face], image);
    };
    for (ZIMFace* fragment : _Grown) {
      if (IsInResult(fragment)) addImage(GetComplementOf(fragment)->initialFace, fragment);
    }
    for (ZIMFace* face : _Input.replacedFaces) {
      if (face && _SkinFaces.Size() == 1) addImage(face, *_SkinFaces.begin());
    }
    for (const auto& [face, cells] : images) {
      _Images.assign(cells.begin(), cells.end());
      ReportFate(iOperator, face, _Images);
    }
  }

  /// Besides the edges replaced.
  void AddEdgesToReport(ZIMOrderedSet<ZIMEdge*>& ioEdges) const {
    for (ZIMEdge* edge : _CoveredEdges) {
      if (IsOld(edge)) ioEdges.Insert(edge);
    }
  }

  void ReportEdges(const ZIMTopologicalOperator& iOperator, const ZIMOrderedSet<ZIMEdge*>& iEdges) const {
    for (ZIMEdge* edge : iEdges) ReportFate(iOperator, edge, GetImagesInResult(edge));
  }

  ZIMBody* _Body;
  const ZIMSewingInput& _Input;
  ZIMShell* _Shell;
  ZIMShell* _Skin;
  ZIMQRXJournalList _Steps;  // Every replacement, those that the result does not keep included.
  ZIMTopologicalOperator _Operator;
  const bool _WasClosed;
  const int _LastOldTag = _Body->GetFactory()->GetLastTag();

  /// The uses of an edge, read into one list for every edge.
  mutable std::vector<ZIMShellUse> _Uses;
  EdgeSenses _Borders;  // Of the skin with what has grown onto it, as it will be in the result.
  ZIMOrderedSet<const ZIMEdge*> _InnerEdges;
  ZIMFewMap<ZIMEdge*, short> _Cuts;  // Few, as a rule.
  std::unordered_map<const ZIMFace*, const ZIMSewingComplement*> _ComplementOf;
  Faces _Grown;
  Faces _Kept;
  Faces _Covered;
  Faces _SkinFaces;
  Faces _Dropped;
  Faces _CutOff;                    // Skin faces beyond the crossings.
  ZIMListPtrZIMCell _ChangedFaces;  // In the shell once it is sewn.
  ZIMListPtrZIMShell _Parts;
  mutable std::vector<ZIMCell*> _Images;  // Of the cell whose images in the result were asked last.
  /// The cells that the report asks about, in the order of their addresses, and their last images in the steps.
  std::vector<ZIMGeometry*> _ReportedCells;
  std::vector<ZIMListPtrZIMGeometry> _ReportedLasts;
  /// What the disconnection told the sewing of the faces and edges it replaced, in place of the steps, when no merge
  /// reports into them after it: the steps then hold nothing else of those cells.
  std::optional<ZIMReportedImages> _Told;
  ZIMOrderedSet<ZIMEdge*> _CoveredEdges;
  ZIMOrderedSet<ZIMVertex*> _CutVertices;
  bool _HasFreeBorder = false;
};

}  // namespace

ZIMLump* ZIMShellSewer::Sew(const ZIMSewingInput& iInput) {
  if (ZIM_FAULT_ANSWER()) ThrowNotClosing();
  if (!_Body || !iInput.skin || !iInput.shell || iInput.skin == iInput.shell || !iInput.shell->IsModifiable())
    ThrowNotClosing();
  Sewing sewing(_Body, _Data, iInput);
  sewing.Run();

  ZIMTopologicalOperator reporter(_Body->GetFactory(), _Data, _Body);
  reporter.SetEdgeReporting(iInput.reportsEdges);
  sewing.Report(reporter);
  sewing.TellSimplifier(_Simplifier);
  _Simplifier.SetEdgeReporting(iInput.reportsEdges);
  const ZIMVolume* volume = iInput.shell->GetVolume(_Body);
  return volume ? volume->GetLump(_Body) : nullptr;
}
