#pragma once

#include <algorithm>
#include <functional>
#include <memory_resource>
#include <vector>

#include "base/ZIMFewMap.h"
#include "base/ZIMInlineVector.h"
#include "base/ZIMOrderedMap.h"
#include "base/ZIMPositionIndex.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/disconnection/ZIMCuttingPlan.h"
#include "topology/shell_uses.h"

struct ZIMFaceDivision;
struct ZIMFaceRegion;
struct ZIMLoopReading;
struct ZIMTracedLoop;

/// What a disconnection's report told of each cell from before it, in the order told: the images that its item gives
/// the cell, as the journal keeps them, nulls and repeats left out, none for a cell told deleted; and whether the
/// journal has an item of it at all, which it has not of a cell whose one image is itself. A cell that is not named
/// here is its own image.
struct ZIMReportedImages {
  struct Told {
    ZIMInlineVector<ZIMCell*, 4> images;
    bool hasItem = true;
  };
  ZIMFewMap<const ZIMCell*, Told> cells;

  /// Appends the cell's last images in a journal that holds nothing of it but what the report told, as
  /// ZIMQRXJournalList::FindLasts would find them there.
  void FindLasts(const ZIMGeometry* iCell, ZIMListPtrZIMGeometry& oLasts) const;
};

/// One turning of cutting records into the topology of a shell or a wire. The guest always wins: it becomes the
/// boundary cell itself, and the host, or the covered part of it, is replaced. So no frozen cell is written to.
class ZIMDisconnection {
 public:
  /// With a face, only the records that have it as their context count. The domain must be modifiable.
  ZIMDisconnection(const ZIMTopologicalOperator& iOperator, ZIMBody* ioBody, ZIMDomain* ioDomain,
                   ZIMFace* iOnlyFace = nullptr);

  /// Asked before the edges are settled when the faces will be divided: a frozen face that is to be divided is then not
  /// copied for the edits of its edges, and its division reads its loops through the replacements. The copy is made
  /// after all when the face is not divided, or when the disconnection fails.
  void PutOffCopiesOfFacesToDivide() { _PutsOffCopies = true; }
  /// Merges vertices, splits edges, and puts guest edges in the place of those that they cover.
  void SettleEdges();
  /// Then divides the faces along their guest edges. When one cannot be divided, none is.
  void DivideFaces();
  /// Makes the copies put off that no division has replaced.
  void CopyFacesPutOff();
  /// Flags the guest edges that have entered the domain.
  void FlagDisconnectors() const;
  /// One item from each old cell to its final images, for what was done so far; told to oTold in place of the journal
  /// when it is given.
  void Report(ZIMReportedImages* oTold = nullptr) const;

  /// Few cells, mostly kept without an allocation.
  using Cells = ZIMInlineVector<ZIMCell*, 4>;

  /// What has become of a cell; an edge's images come in its direction.
  Cells GetImages(ZIMCell* iCell) const;

 private:
  /// Items in the order they came, each once, few as a rule: looked for in place while they are few, through an index
  /// beyond, which takes its room a few times as it grows rather than once for each item.
  template <class T>
  class FewSet {
   public:
    bool Contains(const T& iItem) const {
      if (!_Index.IsEmpty()) [[unlikely]]
        return IsIndexed(iItem);
      return std::ranges::find(_Items, iItem) != _Items.end();
    }
    /// Answers true when the item is new.
    bool Insert(const T& iItem) {
      if (Contains(iItem)) return false;
      _Items.push_back(iItem);
      if (!_Index.IsEmpty() || _Items.size() > kFew) [[unlikely]]
        Index();
      return true;
    }
    const T* begin() const { return _Items.begin(); }
    const T* end() const { return _Items.end(); }

   private:
    /// A disconnection makes some twenty new cells.
    static constexpr std::size_t kFew = 32;

    // The few items of most disconnections are looked for in place: the index is reached out of line.
    [[gnu::noinline]] bool IsIndexed(const T& iItem) const {
      const auto isAt = [&](std::size_t iPlace) { return _Items[iPlace] == iItem; };
      return _Index.Find(std::hash<T>{}(iItem), isAt) != ZIMPositionIndex::kAbsent;
    }
    /// Enters the last item in the index, or all of them once they are more than a few. The index holds their places
    /// in the list, which keeps them in order.
    [[gnu::noinline]] void Index() {
      const auto hashAt = [this](std::size_t iPlace) { return std::hash<T>{}(_Items[iPlace]); };
      if (!_Index.IsEmpty()) return _Index.Enter(hashAt(_Items.size() - 1), _Items.size() - 1, hashAt);
      _Index.Prepare(_Items.size());
      for (std::size_t place = 0; place < _Items.size(); ++place) _Index.Enter(hashAt(place), place, hashAt);
    }

    ZIMInlineVector<T, kFew> _Items;
    ZIMPositionIndex _Index;
  };

  /// The loops of a face as its division reads them, each one's uses in the same memory as the list.
  using Readings = std::pmr::vector<ZIMLoopReading>;

  struct Replacement {
    Cells cells;
    short direction = 1;  ///< -1 when a covering edge runs against the covered one.
    /// One covering edge, which takes each use of the covered one with the p-curve that the covered one had there.
    bool isCover = false;
    /// A frozen face whose copy is put off: it is its own image until its division, which fills its place here.
    bool isPutOff = false;
  };

  std::vector<ZIMCutting*> GatherRecords();
  bool IsInScope(const ZIMCell* iCell) const;
  bool IsOwn(const ZIMEdge* iEdge) const;
  bool IsAffected(const ZIMEdge* iEdge) const;
  bool IsMergeable(const ZIMVertex* iVertex) const;
  /// Made since the disconnection began: a piece or a copy of a cell, which the report passes over.
  bool IsNew(const ZIMCell* iCell) const;

  void SettleVertices(const ZIMCuttingPlan& iPlan, FewSet<ZIMEdge*>& ioEdgesToChange);
  void SplitEdge(ZIMEdge* ioEdge, const ZIMCuttingPlan& iPlan);
  std::vector<ZIMCuttingPlan::Cover> PairPieces(const std::vector<ZIMCuttingPlan::Cover>& iCovers) const;
  void ApplyCover(ZIMCuttingPlan::Cover iCover);
  void CopyFacesAt(const ZIMEdge* iEdge);
  ZIMFace* MakeOwn(ZIMFace* iFace);
  bool IsPutOff(const ZIMFace* iFace) const;
  bool MayPutOffCopy(const ZIMFace* iFace) const;
  /// The copy of a face whose copy was put off, with the edits of its edges made in its loops.
  ZIMFace* CopyPutOffFace(ZIMFace* iFace);
  /// The uses that the use of an edge in a loop of the face has become through the replacements, in its place.
  void AppendCurrentUses(const ZIMFace* iFace, const ZIMCellUse& iUse, std::pmr::vector<ZIMCellUse>& ioUses) const;
  /// Each loop of the face through the replacements, in iMemory; empty when one of them does not close.
  Readings ReadLoops(const ZIMFace* iFace, std::pmr::memory_resource* iMemory) const;
  /// Those of a face whose copy was put off, which is copied now when they do not close; none for another face.
  Readings ReadLoopsPutOff(ZIMFace*& ioFace, std::pmr::memory_resource* iMemory = std::pmr::get_default_resource());
  /// The uses of the edge that this disconnection may edit: an edge has few.
  ZIMInlineVector<const ZIMCellUse*, 4> GetEditableUses(const ZIMEdge* iEdge) const;
  /// Whether it may edit that use of the edge; a confined edge is edited in the domain only.
  bool IsEditable(const ZIMCellUse* iUse, bool iIsConfined) const;
  /// Whether the edge is edited in the domain only: in a wire, when it is no guest.
  bool IsConfined(const ZIMEdge* iEdge) const;

  /// The first of the cell's images, for a face, which always has some.
  ZIMFace* GetFirstImage(ZIMFace* iFace) const;
  void AppendImages(ZIMCell* iCell, Cells& ioImages) const;
  /// Those of a replaced cell, from its replacement.
  void AppendImages(ZIMCell* iCell, const Replacement& iReplacement, Cells& ioImages) const;

  /// With the face's loops read through the replacements, for a face whose copy was put off. The lists it makes on
  /// the way take their room from iMemory.
  void Rebuild(ZIMFace* iFace, const ZIMFaceDivision& iDivision, const Readings& iLoops,
               std::pmr::memory_resource* iMemory);
  /// A new face on the face's surface, bounded by the region's loops: the face's own where it gives them, edited in
  /// place or as they are, else new loops or copies. ioLoops only lends its storage from one piece to the next.
  ZIMFace* CreatePiece(const ZIMFace* iFace, const ZIMFaceRegion& iRegion, bool iGivesLoops,
                       std::pmr::vector<std::pair<ZIMLoop*, ZIMLocation>>& ioLoops);
  void NoteReplacement(ZIMCell* iCell, Replacement iReplacement);
  static void EditInPlace(ZIMLoop* ioLoop, const ZIMTracedLoop& iTraced);

  ZIMTopologicalOperator _Operator;
  ZIMBody* _Body;
  ZIMDomain* _Domain;
  ZIMFace* _OnlyFace;
  bool _IsWire;
  /// That of the first cell made since the disconnection began. It traces no face's border, so the uses of the edges
  /// it makes have no kept traces; and the cells that stand for others in its replacements, its pieces and copies,
  /// are all made by it, and are told by their tags.
  int _FirstNewTag;
  bool _PutsOffCopies = false;

  FewSet<ZIMFace*> _CutFaces;
  FewSet<const ZIMCell*> _Guests;
  ZIMFewMap<ZIMCell*, Replacement> _Replacements;  // In the order the cells were replaced.
  std::vector<ZIMEdge*> _AppliedGuests;
  /// The uses of the edge whose faces are being made the body's own, in a list kept for every edge.
  std::vector<ZIMShellUse> _ShellUses;
};
