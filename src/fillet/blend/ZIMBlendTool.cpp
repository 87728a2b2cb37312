/*
 * Gives a fillet ribbon its tool: access to the macro tool's chain, keep edges and connect,
 * version-dependent handling of twisted sections, cached lookup of the cells two supports share,
 * and the record of a pointed end. The connect itself is handed to the macro tool, and only an
 * index stays here, so saving must come before getting. Shared cells pass through two caches: the
 * tool's own list for each ordered pair, and below it a small ring kept in the geometry factory
 * and checked by shape stamps. Clear empties the tool's pairs but leaves the factory's ring alone.
 */
#include "fillet/blend/ZIMBlendTool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/connect/ZIMConnect.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/adjacency.h"

ZIMBlendTool::ZIMBlendTool(ZIMBlendMacroTool* iMacroTool, ZIMBody* iBody, const ZIMListPtrZIMBody& iSupportBodies,
                           const ZIMListPtrZIMDomain& iDomains)
    : ZIMTopRibTool(iMacroTool, iBody, iSupportBodies, iDomains) {}

ZIMBlendTool::ZIMBlendTool(const ZIMBlendTool& iOther)
    : ZIMTopRibTool(iOther._MacroTool, iOther._Body, iOther._SupportBodies, iOther._SupportDomains),
      _ConnectIndex(iOther._ConnectIndex),
      _Pointed(iOther._Pointed),
      _PointedDirection(iOther._PointedDirection),
      _PointedNewPoint(iOther._PointedNewPoint),
      _PointedVertex1(iOther._PointedVertex1),
      _PointedVertex2(iOther._PointedVertex2),
      _PointedEdge(iOther._PointedEdge),
      _CommonCellsKeys(iOther._CommonCellsKeys) {
  // The cached answers are copied, so that each tool deletes its own.
  _CommonCellsResults.reserve(iOther._CommonCellsResults.size());
  // Copied in order, spare lists included, so that answer i still belongs to pair i and there are
  // never fewer lists than pairs.
  for (const std::unique_ptr<ZIMListPtrZIMCell>& answer : iOther._CommonCellsResults)
    _CommonCellsResults.push_back(std::make_unique<ZIMListPtrZIMCell>(*answer));
  // Set directly, since going through SetPrevNuplet would apply its level test and could drop the
  // other's section.
  _PrevNuplet = iOther._PrevNuplet;
}

ZIMBlendTool::~ZIMBlendTool() {
  _CommonCellsResults.clear();
  PointedBlend_SetNewPoint(nullptr);
  _Pointed = false;
  _PointedDirection = 0;
}

void ZIMBlendTool::Clear() {
  // Only the pairs go. With three lists left and no pairs, the next question becomes pair 0 and
  // refills list 0, so a list obtained before Clear may change its content afterwards.
  _CommonCellsKeys.clear();
  _ConnectIndex = 0;
  _Pointed = false;
  PointedBlend_SetNewPoint(nullptr);
  ZIMTopRibTool::Clear();
}

// ---- The macro tool's answers

ZIMBlendMacroTool* ZIMBlendTool::GetBlendMacroTool() const { return static_cast<ZIMBlendMacroTool*>(GetMacroTool()); }

// Without a macro tool both outputs keep what the caller had in them.
void ZIMBlendTool::GetMacroEdge(ZIMListPtrZIMEdge& oEdges, ZIMRawCollint& oOrientations) const {
  if (const ZIMBlendMacroTool* macroTool = GetBlendMacroTool()) macroTool->GetMacroEdge(oEdges, oOrientations);
}

ZIMEdgeRibbon* ZIMBlendTool::GetSA() const {
  const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  return macroTool ? macroTool->GetSA() : nullptr;
}

// The macro tool alone writes the two flags, so without one they stay as they were and the answer
// is false.
bool ZIMBlendTool::HasKeepEdge(ZIMEdge* iEdge, bool* oIsExclusive, bool* oIsSameConvexity) const {
  const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  return macroTool && macroTool->HasKeepEdge(iEdge, oIsExclusive, oIsSameConvexity);
}

// ---- The connect

void ZIMBlendTool::SaveConnect(std::unique_ptr<ZIMConnect> iConnect) {
  // Without a macro tool the connect is destroyed with the parameter, and the index saved earlier
  // stays.
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  if (!macroTool) return;
  _ConnectIndex = macroTool->SaveConnect(std::move(iConnect));
}

ZIMConnect* ZIMBlendTool::GetConnect() const {
  // Index 0 means that nothing is saved, so it is never passed on to the macro tool.
  if (_ConnectIndex == 0 || !_MacroTool) return nullptr;
  return GetBlendMacroTool()->GetConnect(_ConnectIndex);
}

// ---- Geometric sections

ZIMBlendGeoNuplet* ZIMBlendTool::CreateGeoNuplet(ZIMConnectPiece* iPiece, ZIMGeoFactory* iFactory) {
  return new ZIMBlendGeoNuplet(iPiece, iFactory, GetNbSupports());
}

ZIMTopRibGeoNuplet* ZIMBlendTool::CloneGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) {
  return new ZIMBlendGeoNuplet(ToBlendGeoNuplet(iGeoNuplet), false);
}

// ---- How the family computes

namespace {

// Null without a macro tool; the callers hand that null to HasLevel as it is.
ZIMSoftwareConfiguration* ConfigOf(const ZIMTopRibTool& iTool) {
  ZIMTopRibMacroTool* macroTool = iTool.GetMacroTool();
  return macroTool ? macroTool->GetSoftwareConfiguration() : nullptr;
}

bool IsTwistedSection(ZIMTopRibNuplet* iSection) {
  auto* section = ToBlendNuplet(iSection);
  return section && section->IsTwisted();
}

}  // namespace

// A null section passes at any level, so the memory can always be emptied. Below the level a real
// section is ignored, and what was remembered before stays.
void ZIMBlendTool::SetPrevNuplet(ZIMTopRibNuplet* iSection) {
  if (iSection &&
      !HasLevel(ZIMQRXVersionLevel_Fillet_InitTransferAfterTwist, ConfigOf(*this), "ZIMBlendTool::SetPrevNuplet"))
    return;
  ZIMTopRibTool::SetPrevNuplet(iSection);
}

bool ZIMBlendTool::MustCreateExtraNuplet() {
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_InitTransferAfterTwist2, ConfigOf(*this),
                "ZIMBlendTool::MustCreateExtraNuplet"))
    return false;
  return IsTwistedSection(GetPrevNuplet());
}

bool ZIMBlendTool::BuildContacts(ZIMTopRibNuplet* iFrom, ZIMTopRibNuplet* iTo, int iDirection,
                                 ZIMSupContacts& ioContacts) {
  ZIMSoftwareConfiguration* config = ConfigOf(*this);
  constexpr const char* kLabel = "ZIMBlendTool::BuildContacts";
  // The refusal holds from InitTransferAfterTwist up to, but not including,
  // InitTransferAfterTwist3. Outside that range, or with no section to start from, the base
  // decides alone.
  if (iFrom && HasLevel(ZIMQRXVersionLevel_Fillet_InitTransferAfterTwist, config, kLabel) &&
      !HasLevel(ZIMQRXVersionLevel_Fillet_InitTransferAfterTwist3, config, kLabel)) {
    // A variable fillet may still start again on a keep edge after a twist.
    const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
    auto* to = ToBlendNuplet(iTo);
    // All three must hold: a variable fillet, a target that is not a blend section on a keep edge,
    // and the second level. For a twisted iFrom and a variable fillet at that second level, a
    // target on a keep edge is refused, while any other target goes on to the base.
    const bool carriesOver = macroTool && macroTool->IsVariable() && (!to || !to->IsOnKeepEdge()) &&
                             HasLevel(ZIMQRXVersionLevel_Fillet_InitTransferAfterTwist2, config, kLabel);
    if (!carriesOver && IsTwistedSection(iFrom)) return false;
  }
  return ZIMTopRibTool::BuildContacts(iFrom, iTo, iDirection, ioContacts);
}

// ---- Cells that two supports share

namespace {

/// What two cells' boundaries share, as the supports of the sections of every ribbon in the factory ask it: it reads
/// nothing but the two boundaries, so it holds while neither cell takes a new shape stamp.
struct KeptCommonBorders : ZIMFactoryState {
  /// The pairs of supports that the ribbons of a few packets roll on; a new pair takes the place of the oldest.
  static constexpr std::size_t kCapacity = 16;
  // One remembered answer. Cells and tags say which pair it is for, stamps say which shapes it was
  // computed from; a null first cell marks a free slot.
  struct Border {
    std::array<const ZIMCell*, 2> cells{};
    std::array<int, 2> tags{};
    std::array<std::uint64_t, 2> stamps{};
    ZIMListPtrZIMCell found;
  };
  std::array<Border, kCapacity> kept;
  // The slot that the next new pair takes; it runs from 0 to 15 and then starts again at 0.
  std::size_t next = 0;

  // Drops the answers whose cells the factory no longer finds under their tags, so that no slot
  // keeps pointers to cells that are gone.
  void OnCollect(const ZIMGeoFactory& iFactory) override {
    for (Border& border : kept) {
      if (!border.cells[0]) continue;
      if (iFactory.FindByTag(border.tags[0]) == border.cells[0] &&
          iFactory.FindByTag(border.tags[1]) == border.cells[1])
        continue;
      border = Border();
    }
  }
};

/// The common border cells of two cells of one dimension; else the one that bounds the other, or none.
const ZIMListPtrZIMCell& FindCommonBorder(ZIMCell* iCell1, ZIMCell* iCell2) {
  // The returned reference points into a slot that a later call may refill, so the caller must
  // copy the list before asking again.
  KeptCommonBorders& state = iCell1->GetFactory()->GetState<KeptCommonBorders>();
  const std::array<const ZIMCell*, 2> cells{iCell1, iCell2};
  const std::array<int, 2> tags{iCell1->GetTag(), iCell2->GetTag()};
  const std::array<std::uint64_t, 2> stamps{iCell1->GetShapeStamp(), iCell2->GetShapeStamp()};
  // Compared member by member: an array's own comparison calls the C library's for so few bytes.
  auto border = std::ranges::find_if(state.kept, [&](const KeptCommonBorders::Border& iBorder) {
    return iBorder.cells[0] == cells[0] && iBorder.cells[1] == cells[1] && iBorder.tags[0] == tags[0] &&
           iBorder.tags[1] == tags[1];
  });
  // A pair that is found with an old stamp falls through and is recomputed in its own slot,
  // without moving the ring on.
  if (border != state.kept.end() && border->stamps[0] == stamps[0] && border->stamps[1] == stamps[1])
    return border->found;

  if (border == state.kept.end()) {
    border = state.kept.begin() + static_cast<std::ptrdiff_t>(state.next);
    // Slot 15 is followed by (15 + 1) % 16 = 0, so the oldest entry is overwritten first.
    state.next = (state.next + 1) % KeptCommonBorders::kCapacity;
  }
  // The slot answers nothing until its list is complete.
  border->cells = {};
  ZIMListPtrZIMCell& found = border->found;
  found.RemoveAll();
  if (iCell1->GetDimension() == iCell2->GetDimension())
    TopologicalBasic::GetCommonBorderCells(iCell1, iCell2, 2, found);
  else if (TopologicalBasic::IsOnBorder(iCell1, iCell2))
    found.Append(iCell1);
  else if (TopologicalBasic::IsOnBorder(iCell2, iCell1))
    found.Append(iCell2);
  // Written only after the list is filled; from here on the slot can be matched.
  border->cells = cells;
  border->tags = tags;
  border->stamps = stamps;
  return found;
}

/// The cells of the answer that lie on the chain, in chain order, in place of the others; the answer stays when none
/// does, and so a single cell always stays.
void KeepChainCells(const ZIMListPtrZIMEdge* iChain, ZIMListPtrZIMCell& ioCells) {
  if (!iChain || ioCells.Size() < 2) return;
  ZIMListPtrZIMCell onChain;
  // Walking the chain rather than the answer gives the chain's order: for the chain e1, e2, e3 and
  // the answer {e3, f, e1}, the result is {e1, e3}.
  for (ZIMEdge* edge : *iChain)
    if (ioCells.Contains(static_cast<ZIMCell*>(edge))) onChain.Append(edge);
  if (!onChain.IsEmpty()) ioCells = onChain;
}

}  // namespace

ZIMListPtrZIMCell* ZIMBlendTool::GetCommonCells(ZIMCell* iCell1, ZIMCell* iCell2, ZIMBody* iBody1, ZIMDomain* iDomain1,
                                                ZIMBody* iBody2, ZIMDomain* iDomain2) {
  ZIMListPtrZIMCell* answer = nullptr;
  const std::pair<ZIMCell*, ZIMCell*> key{iCell1, iCell2};
  // A plain search over the pairs asked since the last Clear; it stops at the first match.
  for (std::size_t position = 0; position < _CommonCellsKeys.size() && !answer; ++position)
    if (_CommonCellsKeys[position] == key) answer = _CommonCellsResults[position].get();

  if (!answer) {
    _CommonCellsKeys.push_back(key);
    // A list is added only when no spare one is left from before a Clear. Each list is allocated
    // on its own, so growing the vector does not move the lists that callers already hold.
    if (_CommonCellsResults.size() < _CommonCellsKeys.size())
      _CommonCellsResults.push_back(std::make_unique<ZIMListPtrZIMCell>());
    answer = _CommonCellsResults[_CommonCellsKeys.size() - 1].get();
    answer->RemoveAll();

    // Copies the factory's answer into the tool's list. With a null cell the list stays empty.
    if (iCell1 && iCell2) answer->Append(FindCommonBorder(iCell1, iCell2));

    if (answer->IsEmpty() && (iDomain1 || iDomain2)) {
      // A neighbouring face on the same surface stands in for a face, and the first one decides.
      ZIMSoftwareConfiguration* config = ConfigOf(*this);
      // A side is replaced only when its own body and domain are both given and its cell is a
      // face.
      ZIMFace* face1 = iBody1 && iDomain1 ? ZIMCast<ZIMFace>(iCell1) : nullptr;
      ZIMFace* face2 = iBody2 && iDomain2 ? ZIMCast<ZIMFace>(iCell2) : nullptr;
      if (face1) {
        ZIMListPtrZIMFace neighbours;
        GetAllAdjacentFaces(config, face1, iBody1, iDomain1, neighbours, kAcrossSmoothEdges);
        // The nested call passes no bodies or domains, so the search stops at direct neighbours
        // and cannot recurse further. It has already applied the chain filter to the list it
        // returns.
        for (ZIMFace* neighbour : neighbours)
          if (neighbour->GetSurface() == face1->GetSurface())
            if (ZIMListPtrZIMCell* other = GetCommonCells(neighbour, iCell2)) return other;
      }
      // Reached only when the first side offered no neighbour on its surface.
      if (face2) {
        ZIMListPtrZIMFace neighbours;
        GetAllAdjacentFaces(config, face2, iBody2, iDomain2, neighbours, kAcrossSmoothEdges);
        for (ZIMFace* neighbour : neighbours)
          if (neighbour->GetSurface() == face2->GetSurface())
            if (ZIMListPtrZIMCell* other = GetCommonCells(iCell1, neighbour)) return other;
      }
    }
  }

  // Also runs on a cached answer, and narrows the stored list in place; repeating it with the same
  // chain changes nothing.
  if (ZIMEdgeRibbon* chain = GetSA()) KeepChainCells(chain->GetMacroEdge(false), *answer);
  return answer;
}

// ---- A fillet that ends in a point

void ZIMBlendTool::PointedBlend_SetNewPoint(const ZIMConnectPoint* iPoint, ZIMVertex* iVertex1, ZIMVertex* iVertex2,
                                            ZIMEdge* iEdge) {
  // The vertices and the edge have no meaning without the point, so all four go together, whatever
  // else was passed.
  if (!iPoint) {
    _PointedNewPoint.reset();
    _PointedVertex1 = nullptr;
    _PointedVertex2 = nullptr;
    _PointedEdge = nullptr;
    return;
  }
  _PointedNewPoint = *iPoint;
  _PointedVertex1 = iVertex1;
  _PointedVertex2 = iVertex2;
  _PointedEdge = iEdge;
}

const ZIMConnectPoint* ZIMBlendTool::PointedBlend_GetNewPoint(ZIMVertex** oVertex1, ZIMVertex** oVertex2,
                                                              ZIMEdge** oEdge) const {
  if (!_PointedNewPoint) return nullptr;
  // With one output missing none is written, and without a point the outputs are not touched
  // either.
  if (oVertex1 && oVertex2 && oEdge) {
    *oVertex1 = _PointedVertex1;
    *oVertex2 = _PointedVertex2;
    *oEdge = _PointedEdge;
  }
  // Points to the tool's own copy: a later set overwrites it, and clearing the point, Clear or the
  // tool's end makes the pointer invalid.
  return &*_PointedNewPoint;
}
