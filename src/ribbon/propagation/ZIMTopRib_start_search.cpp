// The search for initial sections over the combinations of start cells, for one choice of orientations.

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geometry/ZIMQRXFormol.h"
#include "geometry/ZIMSurface.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/initial_solutions.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/adjacency.h"

namespace {

using RibArgType = ZIMTopRib::RibArgType;

// For kCells the start holds its cell itself; for any other kind it must hold a support, and the
// cell is the support's. The cell may still be null, which OrientCandidates tests for.
ZIMCell* CellOf(const ZIMRibStart& iStart, RibArgType iKind) {
  return iKind == RibArgType::kCells ? iStart.cell : Required(iStart.support)->GetSuppCell();
}

std::string Spell(const ZIMRawCollint& iValues) {
  std::string text;
  for (const int value : iValues) text.append(std::to_string(value)).append(" ");
  return text;
}

// A combination holds the number, from 1, of one candidate of each slot.

/// Turns the combination like an odometer, the last slot fastest; false once it has gone round.
bool ConfigSuiv(ZIMRawCollint& ioCombination, const ZIMRawCollint& iCounts) {
  // A slot that passes its count falls back to 1 and carries to the slot before it. With counts 2
  // and 3, (1,3) becomes (2,1), while (2,3) falls back to (1,1) and answers false.
  for (int slot = ioCombination.Size(); slot >= 1; --slot) {
    if (++ioCombination[slot] <= iCounts[slot]) return true;
    ioCombination[slot] = 1;
  }
  return false;
}

// Steps over the combinations whose slots all hold the same number, which are left to the diagonal
// strategy. With counts 2 and 2, (1,1) leads to (1,2), then (2,1), and then (2,2) is skipped and
// the walk ends.
bool NextOffDiagonal(ZIMRawCollint& ioCombination, const ZIMRawCollint& iCounts) {
  while (ConfigSuiv(ioCombination, iCounts))
    if (std::ranges::count(ioCombination, ioCombination.First()) != ioCombination.Size()) return true;
  return false;
}

// Moves all slots on together and stops at the first that runs out of candidates, so the shortest
// slot sets the length. With counts 3 and 2, the walk visits (1,1) and (2,2). After a false answer
// the combination is out of range and must not be used.
bool NextOnDiagonal(ZIMRawCollint& ioCombination, const ZIMRawCollint& iCounts) {
  for (int slot = 1; slot <= ioCombination.Size(); ++slot)
    if (++ioCombination[slot] > iCounts[slot]) return false;
  return true;
}

// The ties count slots from 0, the combination from 1. An entry of 2 for slot 4 thus requires
// slots 4 and 3 to hold the same candidate number.
bool BreaksTies(const ZIMRawCollint& iCombination, const ZIMRibSlotTies& iTies) {
  for (int slot = 1; slot <= iCombination.Size(); ++slot)
    if (const int tie = iTies[slot - 1]; tie > 0 && iCombination[slot] != iCombination[tie + 1]) return true;
  return false;
}

/// The orientation of each candidate of a slot: the slot's, turned over for a cell that its domain holds reversed.
ZIMRawCollint OrientCandidates(ZIMTopRibMacroTool& iMacroTool, int iSlot, const ZIMRibStartList& iCandidates,
                               RibArgType iKind, int iOrientation, ZIMQRXFormol& ioFormol) {
  ZIMRawCollint orientations;
  orientations.Resize(iCandidates.Size(), iOrientation);
  // Without a domain no cell can be reversed in it, so every candidate keeps the orientation of
  // the slot.
  if (!iMacroTool.GetSupportDomain(iSlot)) return orientations;

  for (int rank = 1; rank <= iCandidates.Size(); ++rank) {
    ZIMCell* cell = CellOf(iCandidates[rank], iKind);
    if (!cell) continue;
    ioFormol.Lock(cell->GetGeometry());
    // A side of -1 turns a slot orientation of -1 into 1. Where the domain gives no side, the
    // candidate keeps the orientation of the slot.
    if (const int side = iMacroTool.GetSideInOwningDomain(iSlot, cell); side != kNoOrientation)
      orientations[rank] *= side;
  }
  return orientations;
}

// The extension asked for applies to bare cells only. A start given as a support brings its own
// loop extension and limits, and iExtension is then ignored. Any other kind throws before the
// support is touched.
void PlaceSupport(ZIMTopRibSupport& ioSupport, const ZIMRibStart& iStart, RibArgType iKind,
                  ZIMStartExtension iExtension) {
  if (iKind != RibArgType::kCells && iKind != RibArgType::kSupports) ThrowInternalError(kCodeBadArgument);
  ioSupport.SetSuppCell(CellOf(iStart, iKind));
  if (iKind == RibArgType::kCells) {
    if (iExtension == ZIMStartExtension::kUpToMaxLimits) ioSupport.ExtrapolUpToMaxLimits();
    if (iExtension == ZIMStartExtension::kOnReducedLimits) ioSupport.ExtendSurfaceOnReducedLimits();
    return;
  }
  // CellOf has already required the start's support, so it is read here without a test.
  ioSupport.SetLoopExtension(iStart.support->GetLoopExtension());
  if (const ZIMSurLimits* limits = iStart.support->GetSurExtension()) ioSupport.SetExtension(*limits);
  if (const ZIMCrvLimits* limits = iStart.support->GetCrvExtension()) ioSupport.SetExtension(*limits);
}

void TraceNoSolution(const std::vector<ZIMTopRibSupport>& iSupports) {
  if (!ZIMQRXOutput::GetOut().IsActive()) return;
  std::string cells;
  for (const ZIMTopRibSupport& support : iSupports) cells.append(support.GetString()).append(" ");
  Trace("Rib Initialisation: Filtered  In but No Solution Found ", cells);
}

}  // namespace

// Tries one candidate per slot at a time and gathers the solutions of every combination, without
// stopping at the first that succeeds. The diagonal strategy takes candidates of equal number and
// the other strategies take the rest, so the two walks never try the same combination. Results are
// appended to what the arrays already hold.
void ZIMTopRib::FindInitialNupletHi(RibArgType iKind, const ZIMRibStartSlots& iSlots,
                                    const ZIMRawCollint& iOrientations, ZIMStartExtension iExtension,
                                    ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts, ZIMRawCollint& ioEnds,
                                    StartStrategy iStrategy, const ZIMRibSlotTies* iTies) {
  const int nbSlots = iSlots.Size();
  if (nbSlots > kMaxNbSupports) ThrowInternalError(kCodeImpossibleState);
  const bool onDiagonal = iStrategy == StartStrategy::kDiagonal;
  // A single slot has only diagonal combinations, so the other strategies need at least two slots.
  if (nbSlots < (onDiagonal ? 1 : 2)) return;
  ZIM_RETURN_IF_NULL(_MacroTool);
  if (!_Formol) _Formol = std::make_unique<ZIMQRXFormol>();

  ZIMList<ZIMRawCollint> orientationsOfSlot;
  ZIMRawCollint counts;
  for (int slot = 1; slot <= nbSlots; ++slot) {
    // Orientations depend on the slot and the candidate, not on the combination, so they are
    // worked out once before the walk.
    orientationsOfSlot.Append(OrientCandidates(*_MacroTool, slot, iSlots[slot], iKind, iOrientations[slot], *_Formol));
    counts.Append(iSlots[slot].Size());
  }
  // This must come before the walk, whose first combination takes candidate 1 of each slot.
  if (counts.Contains(0)) {
    Trace("ZIMTopRib:FindInitialNupletHi : Warning : une liste de supports est vide");
    return;
  }

  const auto advance = onDiagonal ? NextOnDiagonal : NextOffDiagonal;
  ZIMRawCollint combination;
  combination.Resize(nbSlots, 1);
  // The walk starts from all ones, which is on the diagonal, so the other strategies must move
  // before the first try. With one candidate in each slot there is nothing to move to.
  if (!onDiagonal && !advance(combination, counts)) return;
  const bool traces = GetTraceOption(kStartSearchTrace);
  if (traces)
    Trace("ZIMTopRib:FindInitialNupletHi : Strategie = ", static_cast<int>(iStrategy), " NbSupports = ", Spell(counts));

  do {
    // In this loop, continue still runs the advance in the condition, so a rejected combination is
    // not tried again. Diagonal combinations need no test, since equal numbers cannot break a tie.
    if (!onDiagonal && iTies && BreaksTies(combination, *iTies)) continue;
    ZIMRibStartList starts;
    ZIMRawCollint orientations;
    for (int slot = 1; slot <= nbSlots; ++slot) {
      starts.Append(iSlots[slot][combination[slot]]);
      orientations.Append(orientationsOfSlot[slot][combination[slot]]);
    }
    if (traces)
      Trace("ZIMTopRib:FindInitialNupletHi :   combi  ", Spell(combination), " : orient ", Spell(orientations));
    const int nbFound = AppendInitialSolutions(iKind, starts, orientations, iExtension, ioSolutions, ioStarts, ioEnds);
    if (traces) Trace("ZIMTopRib:FindInitialNupletHi :   nb sol= ", nbFound);
  } while (advance(combination, counts));
}

/// Answers how many solutions the combination adds. An error adds none.
int ZIMTopRib::AppendInitialSolutions(RibArgType iKind, const ZIMRibStartList& iStarts,
                                      const ZIMRawCollint& iOrientations, ZIMStartExtension iExtension,
                                      ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts,
                                      ZIMRawCollint& ioEnds) {
  // The search fills local arrays, so an error in this combination leaves the caller's arrays with
  // just the solutions of earlier ones.
  ZIMArrayOfNupletsLists solutions;
  ZIMRawCollint starts, ends;
  try {
    FindInitialNupletLow(iKind, iStarts, iOrientations, iExtension, solutions, starts, ends);
  } catch (const ZIMError&) {
    // Sections found before the error have not been handed over yet, so they are deleted here
    // before the error goes on to the caller.
    solutions.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
    throw;
  }

  const int nbSolutions = solutions.GetNbLists();
  if (nbSolutions == 0) return 0;
  ioSolutions.AppendSize(nbSolutions);
  ioSolutions.AppendNupletsLists(solutions, 1, nbSolutions, true);
  // Starts and ends are appended in the same order as the lists, behind those of earlier
  // combinations, to keep the three arrays in step.
  ioStarts.Append(starts);
  ioEnds.Append(ends);
  return nbSolutions;
}

// Searches one combination: it builds a support per slot, gives the edges their faces, then lets
// the macro tool's tool for these supports compute the sections. The output must come in empty,
// with one orientation per start, or it throws. An undetermined edge, a missing tool or boxes that
// do not intersect leave the output empty without an error.
void ZIMTopRib::FindInitialNupletLow(RibArgType iKind, const ZIMRibStartList& iStarts,
                                     const ZIMRawCollint& iOrientations, ZIMStartExtension iExtension,
                                     ZIMArrayOfNupletsLists& oSolutions, ZIMRawCollint& oStarts, ZIMRawCollint& oEnds) {
  const int nbSlots = iStarts.Size();
  if (!oSolutions.IsEmpty() || iOrientations.Size() != nbSlots) ThrowInternalError(kCodeImpossibleState);
  ZIM_RETURN_IF_NULL(_MacroTool);

  std::vector<ZIMTopRibSupport> supports;
  supports.reserve(static_cast<std::size_t>(nbSlots));
  bool isDetermined = true;
  for (int slot = 1; slot <= nbSlots; ++slot) {
    ZIMTopRibSupport& support =
        supports.emplace_back(nullptr, iOrientations[slot], _MacroTool->GetSupportType(slot), kSolIn);
    PlaceSupport(support, iStarts[slot], iKind, iExtension);
    // An undetermined edge does not end the loop: the remaining slots are still placed and traced,
    // and the combination is dropped afterwards.
    if (ZIMCast<ZIMEdge>(support.GetSuppCell()) && !AddBumpers(slot, support, iStarts, iKind)) isDetermined = false;
    if (GetTraceOption(kStartSearchTrace))
      Trace("ZIMTopRib:FindInitialNupletLow :     support[", slot, "] ", support.GetString(), " ",
            support.GetDimension());
  }
  if (!isDetermined) return;

  ZIMListPtrZIMTopRibSupport combination;
  // The combination points into the vector, so it is filled once all supports are in place. Adding
  // a support later could move them and leave these pointers dangling.
  for (ZIMTopRibSupport& support : supports) combination.Append(&support);
  ZIMTopRibTool* tool = _MacroTool->GetTool(combination);
  ZIM_RETURN_IF_NULL(tool);
  // Supports whose boxes do not intersect are dropped before any section is computed.
  if (!tool->DoBoxesIntersect(combination)) return;

  CreateResultingNuplets(kForward, tool, combination, oSolutions, oStarts, oEnds, nullptr, PropagateConfusedInit());
  if (oSolutions.GetNbLists() == 0) TraceNoSolution(supports);
}

/// Gives an edge support its faces. False when the ribbon could cover either, and nothing tells which.
bool ZIMTopRib::AddBumpers(int iSupport, ZIMTopRibSupport& ioSupport, const ZIMRibStartList& iStarts,
                           RibArgType iKind) {
  std::array<ZIMCell*, ZIMTopRibSupport::kMaxNbBumpers> bumpers{};
  std::array<int, ZIMTopRibSupport::kMaxNbBumpers> orientations{}, covered{};
  const int nbBumpers = ComputeBumpers(iSupport, ioSupport.GetSuppCell(), bumpers, orientations, covered);

  int nbCovered = 0;
  for (int i = 0; i < nbBumpers; ++i) {
    if (orientations[i] == kNoOrientation) ThrowInternalError(kCodeBadOrientation);
    // The support numbers its bumpers itself, and SetCoveredBumper takes that number, not the
    // index i.
    const int bumper = ioSupport.AddBumper(bumpers[i], orientations[i], covered[i]);
    if (covered[i] != 1) continue;
    ioSupport.SetCoveredBumper(bumper);
    ++nbCovered;
  }
  // With no covered bumper or just one there is nothing to choose. With two or more, the start
  // faces must decide, and if they cannot, FindInitialNupletLow gives up the combination.
  return nbCovered <= 1 || ChoseBestCoveredBumperForSupport(iSupport, &ioSupport, iStarts, iKind);
}

/// Of the bumpers that could be covered, takes the only one that is next to a start face.
bool ZIMTopRib::ChoseBestCoveredBumperForSupport(int iSupport, ZIMTopRibSupport* ioSupport,
                                                 const ZIMRibStartList& iStarts, RibArgType iKind) {
  ZIM_RETURN_IF_NULL(ioSupport && GetCreationBody(), false);
  // Starts on edges are left out here, so the edge being settled does not count as its own
  // neighbour.
  ZIMListPtrZIMFace startFaces;
  for (const ZIMRibStart& start : iStarts)
    if (ZIMFace* face = ZIMCast<ZIMFace>(CellOf(start, iKind))) startFaces.Append(face);

  ZIMListPtrZIMFace nextToStart;
  int chosen = 0;
  for (int bumper = 1; bumper <= ioSupport->GetNumberOfBumpers(); ++bumper) {
    ZIMFace* face = ZIMCast<ZIMFace>(ioSupport->GetBumper(bumper));
    if (!face || !ioSupport->IsCoveredBumper(bumper)) continue;
    ZIMListPtrZIMFace neighbours;
    GetAllAdjacentFaces(GetSoftwareConfiguration(), face, GetCreationBody(), _MacroTool->GetSupportDomain(iSupport),
                        neighbours);
    if (ZIMListPtrZIMFace::Intersection(neighbours, startFaces).IsEmpty()) continue;
    // Distinct faces are counted, not bumpers: two bumpers on the same face still leave one
    // choice, and the later bumper is taken.
    nextToStart.AppendIfAbsent(face);
    chosen = bumper;
  }
  // No face next to a start, or two different ones, leaves the choice open, and the covered
  // bumpers stay as they were.
  if (nextToStart.Size() != 1) return false;
  ioSupport->SetCoveredBumper(chosen);
  return true;
}

// True when each start on a face lies on a plane or a cylinder. Starts on other cells are passed
// over, so a list of edges alone, or an empty list, also answers true.
bool ZIMTopRib::AllSupportsAreCanonic(const ZIMRibStartList& iStarts, RibArgType iKind) {
  return std::ranges::all_of(iStarts, [&](const ZIMRibStart& start) {
    const ZIMFace* face = ZIMCast<ZIMFace>(CellOf(start, iKind));
    if (!face) return true;
    // The type is tested on the basic surface, not on the face's own. A face that yields no basic
    // surface makes the answer false.
    const ZIMSurface* surface = face->GetSurface() ? face->GetSurface()->GetBasicSurface() : nullptr;
    return surface && (surface->IsATypeOf(kPlaneType) || surface->IsATypeOf(kCylinderType));
  });
}
