// The ribbon intersector: its operands, the walk of a range, and the two runs.

#include "ribbon/intersection/ZIMIntersectRib.h"

#include <algorithm>

#include "base/ZIMQRXOutput.h"
#include "base/debug.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// The channel of the intersector's dumps.
constexpr int kDumpChannel = 13;

ZIMQRXOutput& Out() { return ZIMQRXOutput::GetOut(); }

/// The indices on the current line, each after a blank.
void WriteIndices(const ZIMRawCollint& iIndices) {
  for (const int index : iIndices) Out() << " " << index;
}

/// The number of indices, then one line for each.
void DumpIndices(const ZIMRawCollint& iIndices) {
  Out() << "Dump              " << iIndices.Size() << std::endl;
  for (const int index : iIndices) Out() << "Dump              " << index << std::endl;
}

/// Whether the walked section's track on the support may cross the other operand: not a transition, on a face, in
/// unless out-crossings are searched, and with a track edge.
[[gnu::always_inline]] inline bool HasTrackToCross(ZIMTopRibNuplet& iSection, const ZIMTopRibSupport& iSupp,
                                                   int iSupport, bool iSearchesOut) {
  if (iSection.IsTransition() || !ZIMCast<ZIMFace>(iSupp.GetSuppCell())) return false;
  // The type is a set of bits, so a support that is out together with other flags is still turned
  // away unless out-crossings are wanted.
  if ((iSupp.GetSolType() & kSolOut) && !iSearchesOut) return false;
  return iSection.GetTrackEdge(iSupport) != nullptr;
}

/// Gives each pair found since iNbBefore its element [0] on operand 0, swapping it when operand 1 was walked, and
/// the walked section's index.
[[gnu::always_inline]] inline void TakeNewPairs(ZIMContactPairs& ioPairs, int iNbBefore, bool iWalksSecond, int iIndex,
                                                ZIMRawCollint& ioIndices) {
  // Pairs found earlier are left alone, and one index is added for each new pair so the two lists
  // stay parallel. With 3 pairs before and 5 now, pairs 4 and 5 are treated and the index goes in
  // twice.
  for (int pair = iNbBefore + 1; pair <= ioPairs.Size(); ++pair) {
    if (iWalksSecond) std::swap((*ioPairs[pair])[0], (*ioPairs[pair])[1]);
    ioIndices.Append(iIndex);
  }
}

/// The indices of both operands on one line, then one line for each.
void DumpDoubleResult(const ZIMRawCollint& iIndices0, const ZIMRawCollint& iIndices1) {
  Out() << "Dump RESU double =";
  WriteIndices(iIndices0);
  Out() << " ";
  WriteIndices(iIndices1);
  Out() << std::endl;
  DumpIndices(iIndices0);
  DumpIndices(iIndices1);
}

}  // namespace

// Fills operand 0 and leaves operand 1 blank; one of the SetVs methods must supply it before a
// run.
ZIMIntersectRib::ZIMIntersectRib(ZIMTopRib* iRibbon, int iDirection, int iStart, int iEnd, int iSupport, int iSelectDir)
    : _Rib{iRibbon, nullptr},
      _Direction{iDirection, 0},
      _Start{iStart, 0},
      _End{iEnd, 0},
      _Support{iSupport, 0},
      _SelectDir{iSelectDir, 0},
      _Debug(GetTopRibDebug(kDumpChannel) != nullptr) {
  if (!_Debug) return;
  Out() << std::endl << "dump Constructeur de " << static_cast<const void*>(this) << std::endl;
}

ZIMIntersectRib::~ZIMIntersectRib() {
  // The members are let go, not deleted: the ribbon, cells and tool belong to others.
  _Rib = {};
  _CuttingNuplet = nullptr;
  _CuttingEdge = nullptr;
  _CuttingVertex = {};
  _CuttingBase = nullptr;
  _CuttingLinkCell = {};
  _MacroTool = nullptr;
  _ConfusionEdges.RemoveAll();
}

// Operand 1

void ZIMIntersectRib::SetVsRib(ZIMTopRib* iRibbon, int iDirection, int iStart, int iEnd, int iSupport, int iSelectDir) {
  // The two ribbons are set against each other only by the Run with two lists of indices, which
  // reads this slot.
  _Rib[1] = iRibbon;
  _Direction[1] = iDirection;
  _Start[1] = iStart;
  _End[1] = iEnd;
  _Support[1] = iSupport;
  _SelectDir[1] = iSelectDir;
  if (_Debug) Out() << "dump ....VsRIB " << static_cast<const void*>(this) << std::endl;
}

void ZIMIntersectRib::SetVsEdge(ZIMEdge* iEdge, int iDirection, ZIMVertex* iStartVertex, ZIMVertex* iEndVertex,
                                ZIMFace* iFace) {
  // The direction goes both to the operand and to the cutting direction, with no correction for
  // how the edge is oriented.
  _CuttingEdge = iEdge;
  _Direction[1] = iDirection;
  _CuttingDir = iDirection;
  _CuttingVertex = {iStartVertex, iEndVertex};
  _CuttingBase = iFace;
  if (_Debug) Out() << "dump ....VsEDGE " << static_cast<const void*>(this) << std::endl;
}

void ZIMIntersectRib::SetVsEdgeOfNuplet(ZIMTopRibNuplet* iSection, int iSupport, int iDirection) {
  if (_Debug) Out() << "dump ....VsEDGEOFNUPLET " << static_cast<const void*>(this) << std::endl;
  ZIM_RETURN_IF_NULL(iSection);
  // Recorded before the support is checked, so it stays set even when a support of 0 ends the
  // call.
  _CuttingNuplet = iSection;
  ZIM_RETURN_IF_NULL(iSupport != 0);

  int orientation = 1;
  _Support[1] = iSupport;
  _CuttingEdge = ZIMCast<ZIMEdge>(iSection->GetTrack(iSupport, &orientation));
  // Two senses are kept: this one along the section as asked, and the next one along the track
  // edge. A track orientation of -1 with direction 1 gives _CuttingDir 1 and _Direction[1] -1.
  _CuttingDir = iDirection;
  _Direction[1] = orientation * iDirection;

  if (iDirection != kAllCrossings) {
    ZIMSupContact before, after;
    // With a direction, the ends are taken in the order of travel: slot 0 lies behind the section
    // and slot 1 ahead, whichever way the section is walked.
    iSection->GetSupContact(-iDirection, ZIMTopRibPropagation::kNormal, iSupport, &before);
    iSection->GetSupContact(iDirection, ZIMTopRibPropagation::kNormal, iSupport, &after);
    _CuttingVertex = {before.GetEndVertex(), after.GetEndVertex()};
    _CuttingLinkCell = {before.GetLinkCell(), after.GetLinkCell()};
    // The face comes from the contact ahead. Without a base cell there, vertices and links are
    // already set but the base face is not changed.
    ZIMCell* base = after.GetBaseCell();
    ZIM_RETURN_IF_NULL(base);
    _CuttingBase = ZIMCast<ZIMFace>(base);
    return;
  }
  const ZIMTopRibSupport* support = iSection->GetSupp(iSupport);
  ZIM_RETURN_IF_NULL(support && support->GetSuppCell());
  // For all crossings there is no direction of travel, so the face is the support's own and the
  // vertices go in start, end order. The link cells are not set on this path.
  _CuttingBase = ZIMCast<ZIMFace>(support->GetSuppCell());
  _CuttingVertex = {iSection->GetEndVertex(kAtStart, iSupport), iSection->GetEndVertex(kAtEnd, iSupport)};
}

// Appends to what the caller already has, which lets a run gather the edges of its sub-runs one
// after another.
void ZIMIntersectRib::GetConfusionEdges(ZIMListPtrZIMEdge& ioEdges) const { ioEdges.Append(_ConfusionEdges); }

// The walk of a range

void ZIMIntersectRib::WalkRange(int iOperand, ZIMListPtrZIMTopRibNuplet& oSections, ZIMRawCollint& oIndices) {
  const std::size_t operand = static_cast<std::size_t>(iOperand);
  ZIMTopRib* ribbon = _Rib[operand];
  ZIM_RETURN_IF_NULL(ribbon);
  // A search for all crossings has no direction of its own, so the walk goes forward.
  const int direction = _Direction[operand] == kAllCrossings ? kForward : _Direction[operand];
  // A backward walk begins at the end of the range: 2 to 4 gives sections 4, 3, 2.
  const int first = direction == kForward ? _Start[operand] : _End[operand];
  const int last = direction == kForward ? _End[operand] : _Start[operand];
  oSections.Reserve(_End[operand] - _Start[operand] + 4);
  oIndices.Reserve(_End[operand] - _Start[operand] + 4);
  if (ribbon->IsClosed() && last > ribbon->GetEndOfRib() && last != first) ThrowInternalError(kCodeBadSectionIndex);

  // On a closed ribbon the walk wraps; it never takes more steps than the ribbon has sections.
  for (int index = first, steps = 0; index != 0 && steps <= ribbon->GetSize(); ++steps) {
    oIndices.Append(index);
    oSections.Append(ribbon->GetNuplet(index));
    // Tested after the section is taken, so the last one is included and a range of a single
    // section yields it once.
    if (index == last) break;
    index = ribbon->GetAdjacentNupletIndex(direction, index, true);
  }

  if (_Extrapol) {
    // Without a macro tool the operator is null, and the extrapolation returns without adding
    // anything.
    ZIMTopRibMacroTool* macroTool = ribbon->GetMacroTool();
    ExtrapolationInWithEdge(macroTool ? macroTool->GetTopologicalOperator() : nullptr, _Support[operand], &oSections,
                            &oIndices, direction);
  }
  // Run reads the index of each section at the same position, so no section may be without one.
  if (oIndices.Size() < oSections.Size()) ThrowRibbonInternalError();
}

void ZIMIntersectRib::ExtrapolationInWithEdge(ZIMTopologicalOperator* iOperator, int iSupport,
                                              ZIMListPtrZIMTopRibNuplet* ioSections, ZIMRawCollint* ioIndices,
                                              int iDirection) {
  ZIM_RETURN_IF_NULL(iOperator && ioSections && ioIndices);
  if (ioSections->IsEmpty()) return;
  // Created once for the call, and never emptied.
  ZIMListPtrZIMCell hosts;
  for (const bool isStartSide : {true, false}) {
    ZIMTopRibNuplet* end = isStartSide ? ioSections->First() : ioSections->Last();
    // Extra sections have no index in the range, so they borrow that of the end section they
    // extend.
    const int endIndex = isStartSide ? ioIndices->First() : ioIndices->Last();
    ZIM_RETURN_IF_NULL(end);
    // The start side lies against the walk, so a backward walk looks for its extras there in the
    // forward direction.
    const int side = isStartSide ? -iDirection : iDirection;
    for (ZIMTopRibNuplet* extra = end->NextExtraNuplet(side); extra; extra = extra->NextExtraNuplet(side)) {
      ZIM_RETURN_IF_NULL(iSupport >= 1 && iSupport <= extra->GetDimension());
      // The first extra that is not in on this support ends the side; those beyond it are not
      // looked at.
      if (!(extra->GetSolTypeOnSupport(iSupport) & kSolIn)) break;
      if (ZIMCell* track = extra->GetTrack(iSupport)) iOperator->GetAllCellSupports(track, hosts);
      if (hosts.IsEmpty()) continue;
      for (int copy = 0; copy < 2; ++copy) {
        if (isStartSide) {
          // Inserting at the front puts a farther extra ahead of a nearer one, which keeps the
          // list in walking order.
          ioSections->InsertAt(1, extra);
          ioIndices->InsertAt(1, endIndex);
        } else {
          ioSections->Append(extra);
          ioIndices->Append(endIndex);
        }
      }
    }
  }
}

// Running

void ZIMIntersectRib::Run(ZIMContactPairs& ioPairs, ZIMRawCollint& ioIndices) {
  try {
    WithEdge(_Rib[0], _Direction[0], _Start[0], _End[0], _Support[0], ioPairs, ioIndices, _SelectDir[0]);
  } catch (const ZIMError&) {
    // What the macro tool has recorded as its exits is its own; the rest goes.
    std::vector<const ZIMSupContacts*> exits;
    // Gathered before anything is deleted, since the pairs are recognised by address. With no
    // macro tool there is nothing to spare.
    if (_MacroTool)
      for (int exit = 1; exit <= _MacroTool->GetNbExitContact(); ++exit)
        exits.push_back(_MacroTool->GetExitContact(exit));
    // The sweep covers the whole list, including pairs the caller brought in, so no address from
    // it may be used after a failure unless the macro tool records it.
    ioPairs.RemoveIf([&](ZIMContactPair* iPair) {
      if (std::find(exits.begin(), exits.end(), iPair) != exits.end()) return false;
      delete iPair;
      return true;
    });
    // The error still reaches the caller; only the pairs are tidied here, not the indices.
    throw;
  }
  if (!_Debug) return;
  Out() << "Dump RESU simple =";
  WriteIndices(ioIndices);
  Out() << std::endl;
  DumpIndices(ioIndices);
}

void ZIMIntersectRib::Run(ZIMContactPairs& ioPairs, ZIMRawCollint& ioIndices0, ZIMRawCollint& ioIndices1) {
  if (_Debug) DumpMembers("dump ZIMIntersectRib with RIB");
  ZIM_RETURN_IF_NULL(_Rib[0] && _Rib[0]->GetMacroTool());

  // Same ribbon and same bounds. The same ribbon with different bounds is treated as two separate
  // operands.
  const bool isSameRange = _Rib[0] == _Rib[1] && _Start[0] == _Start[1] && _End[0] == _End[1];
  // Operand 0 is walked unless it wants all crossings while operand 1 has a direction. Walking the
  // one with a direction lets the loop stop at its first crossing.
  const std::size_t walked = _Direction[0] == kAllCrossings && _Direction[1] != kAllCrossings ? 1 : 0;
  const std::size_t other = 1 - walked;
  ZIM_RETURN_IF_NULL(_Rib[walked]);
  // Lets the loop address either list by operand, so one body serves both choices of the walked
  // side.
  std::array<ZIMRawCollint*, 2> indices = {&ioIndices0, &ioIndices1};

  ZIMListPtrZIMTopRibNuplet sections;
  ZIMRawCollint walkIndices;
  WalkRange(static_cast<int>(walked), sections, walkIndices);

  const int support = _Support[walked];
  bool hasCrossed = false;
  for (int position = 1; position <= sections.Size(); ++position) {
    ZIMTopRibNuplet* section = sections[position];
    ZIM_RETURN_IF_NULL(section);
    const int index = walkIndices[position];
    const ZIMTopRibSupport* supp = section->GetSupp(support);
    ZIM_RETURN_IF_NULL(supp && supp->GetSuppCell());
    if (!HasTrackToCross(*section, *supp, support, _SearchOut)) continue;
    // Within one range, a section meets only those from itself on, and the last one meets none.
    const int start = isSameRange ? index : _Start[other];
    if (isSameRange && index == walkIndices.Last()) continue;

    // Each section gets its own intersector, in which the other ribbon is operand 0 and the
    // section's track is the cutting edge.
    ZIMIntersectRib sub(_Rib[other], _Direction[other], start, _End[other], _Support[other], _SelectDir[other]);
    sub.SetVsEdgeOfNuplet(section, support, _Direction[walked]);
    HandOptionsTo(sub, isSameRange);

    // Taken just before the sub-run, because both TakeNewPairs and the test for a crossing count
    // from it.
    const int nbBefore = ioPairs.Size();
    // The sub-run writes the indices of the other operand itself; those of the walked one are
    // added by TakeNewPairs.
    sub.Run(ioPairs, *indices[other]);
    sub.GetConfusionEdges(_ConfusionEdges);
    TakeNewPairs(ioPairs, nbBefore, walked == 1, index, *indices[walked]);
    const bool hasPairs = ioPairs.Size() > nbBefore;
    // Stays true once set, so in a search for all crossings later sections also have their
    // contacts reset, even those that cross nothing.
    hasCrossed = hasCrossed || hasPairs;
    if (hasCrossed) {
      section->SetContactType(kAtStart, kContactNotComputed, support);
      section->SetContactType(kAtEnd, kContactNotComputed, support);
    }
    // With a direction, the first section that crosses along the walk is enough; a search for all
    // crossings goes through the whole range.
    if (hasPairs && _Direction[walked] != kAllCrossings) break;
  }
  if (_Debug) DumpDoubleResult(ioIndices0, ioIndices1);
}

// A sub-run knows just what is passed on here, so an option added to the class has to be added
// here to reach the sections.
void ZIMIntersectRib::HandOptionsTo(ZIMIntersectRib& ioSub, bool iIsSameRange) const {
  // The first three options are switched on when set here and otherwise left at the sub-run's own
  // default.
  if (_Extrapol) ioSub.SetExtrapol(true);
  if (_SearchOut) ioSub.SearchForOutIntersections();
  if (_SearchTangent) ioSub.SearchForTangentIntersections();
  ioSub.SetSameRib(iIsSameRange);
  ioSub.SetSameRibToRelimit(_SameRibToRelimit);
  ioSub.SetMacroTool(_MacroTool);
  ioSub.SetOnlySameSupport(_OnlySameSupport);
  ioSub.SetConfusionManagement(_ConfusionManagement);
  ioSub.SetDefaultVertexMerge(_DefaultVertexMerge);
}

void ZIMIntersectRib::DumpMembers(const char* iTitle) const {
  ZIMQRXOutput& out = Out();
  out << iTitle << " " << static_cast<const void*>(this) << std::endl;
  out << "dump _Support[0] " << _Support[0] << std::endl;
  out << "dump _Support[1] " << _Support[1] << std::endl;
  out << "dump _Direction[0] " << _Direction[0] << std::endl;
  out << "dump _Direction[1] " << _Direction[1] << std::endl;
  out << "dump _CuttingNuplet " << static_cast<const void*>(_CuttingNuplet) << std::endl;
  out << "dump _CuttingDir " << _CuttingDir << std::endl;
  out << "dump _Extrapol " << _Extrapol << std::endl;
  const auto dumpCell = [&](const char* iName, const ZIMCell* iCell) {
    // Cells that are not set leave no line in the dump.
    if (iCell) out << iName << static_cast<unsigned>(iCell->GetTag()) << std::endl;
  };
  dumpCell("dump _CuttingEdge ", _CuttingEdge);
  dumpCell("dump _CuttingVertex[0] ", _CuttingVertex[0]);
  dumpCell("dump _CuttingVertex[1] ", _CuttingVertex[1]);
  dumpCell("dump _CuttingLinkCell[0] ", _CuttingLinkCell[0]);
  dumpCell("dump _CuttingLinkCell[1] ", _CuttingLinkCell[1]);
  dumpCell("dump _CuttingBase ", _CuttingBase);
}
