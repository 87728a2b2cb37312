// From a choice of supports to the new sections that lie on them.

#include <optional>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/c1_cuts.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

/// How much wider the tolerance is at a singular contact.
constexpr double kSingularToleranceFactor = 10.0;
/// A section has a start and an end, and each takes at most one contact.
constexpr int kMaxIncludedContacts = 2;

// The answer depends on the common orientation, which Orient changes, so asking before and after
// it can give different results.
bool MayRunBothWays(ZIMTopRibGeoNuplet* iGeometry) {
  return iGeometry && iGeometry->GetCommonTrackOrientation() == kNoOrientation && iGeometry->EnableCloning();
}

// When the tool has no such contact, null is passed on and the end stays as it was.
void SetEndFromContact(ZIMTopRibNuplet& ioSection, int iEnd, int iContact, int iDirection) {
  ZIMSupContacts contacts(ioSection.GetDimension());
  const bool isFound = ioSection.GetTool()->GetContacts(iContact, iDirection, &ioSection, contacts);
  ioSection.SetInitOrExitVertices(iEnd, isFound ? &contacts : nullptr);
}

/// One section per geometric solution, the given one first. That one also gets the ends that the solver used.
ZIMListPtrZIMTopRibNuplet Solve(ZIMTopRibNuplet& ioSection, int iDirection) {
  ZIMListPtrZIMTopRibNuplet solutions;
  int usedInit = kNoContact;
  int usedExit = kNoContact;
  // A section that already has its geometry is not solved again; only the contacts that the
  // geometry used are read back.
  if (const ZIMTopRibGeoNuplet* geometry = ioSection.ReadGeoNuplet()) {
    const int nbExits = ioSection.GetTool()->GetNbExitContact();
    if (nbExits >= 0) usedInit = geometry->GetIndexOfUsedInit();
    // With several exits this branch leaves usedExit at kNoContact, and the exit is looked for
    // later by SetInitAndExitOnGeometry.
    if (nbExits == 1) usedExit = geometry->GetIndexOfUsedExit();
  } else {
    ioSection.ComputeSolOnNuplet(iDirection, solutions, usedInit, usedExit);
  }
  // An empty list beside an existing geometry means that the section itself is the solution.
  if (solutions.IsEmpty() && ioSection.ReadGeoNuplet()) solutions.Append(&ioSection);

  // The init lies behind the direction of travel and the exit ahead of it, hence the opposite
  // ends. Contacts above kInitContact are exits.
  if (usedInit == kInitContact) SetEndFromContact(ioSection, -iDirection, usedInit, iDirection);
  if (usedExit > kInitContact) SetEndFromContact(ioSection, iDirection, usedExit, iDirection);
  return solutions;
}

void ReserveLists(const ZIMListPtrZIMTopRibNuplet& iSolutions, ZIMArrayOfNupletsLists& ioLists) {
  int count = 0;
  // A solution that may run both ways can need a second list for its inverted clones: two
  // solutions, one of them such, reserve three. This is an upper estimate, since solutions can
  // still be dropped.
  for (const ZIMTopRibNuplet* solution : iSolutions) count += MayRunBothWays(solution->ReadGeoNuplet()) ? 2 : 1;
  if (count > 0) ioLists.AppendSize(count);
}

/// Answers whether the solution must be tried the other way round as well.
bool Orient(ZIMTopRibNuplet& ioSolution, const ZIMTopRibNuplet& iSource, int iDirection) {
  ZIMTopRibGeoNuplet* geometry = ioSolution.GetGeoNuplet();
  geometry->SetCommonTrackOrientation(ioSolution.ComputeConventionalOrientation());
  if (!MayRunBothWays(geometry)) return false;

  bool lacksInit = false;
  bool lacksExit = false;
  // The source is asked, not the solution, because Solve gave the used ends to the source.
  iSource.CheckMissingInitExits(iDirection, lacksInit, lacksExit);
  if (!lacksInit && !lacksExit) {
    // With all ends known, no second sense is tried. The common orientation is still
    // kNoOrientation here, and ComputeNuplets tests for that before it creates tracks.
    geometry->SetEnableCloning(false);
    return false;
  }
  // One sense is taken to start with; the other comes from the inverted clones that ComputeNuplets
  // makes of the cut sections.
  geometry->SetCommonTrackOrientation(1);
  return true;
}

/// A solution that stops at a contact no longer leads on to its neighbour there.
void DetachFromNeighbour(ZIMTopRibGeoNuplet& ioGeometry, int iEnd) {
  const auto unlink = [](ZIMTopRibGeoNuplet& ioOwner, bool iAtEnd) {
    iAtEnd ? ioOwner.SetEndLink(nullptr, 0) : ioOwner.SetStartLink(nullptr, 0);
  };
  // iEnd is in the section's sense, the links in the geometry's. An orientation of -1 with an iEnd
  // of -1 means the geometry's end link, 1 with -1 its start link.
  const bool isAtEnd = ioGeometry.GetCommonTrackOrientation() == iEnd;
  int side = 0;
  // The neighbour and side must be read before the link is cleared.
  ZIMTopRibGeoNuplet* neighbour = isAtEnd ? ioGeometry.GetEndLink(side) : ioGeometry.GetStartLink(side);
  unlink(ioGeometry, isAtEnd);
  // The neighbour's link back goes too, or it would still lead here. An odd side means that both
  // are joined by the same end, an even one by opposite ends: from an end link, side 1 clears the
  // neighbour's end link and side 2 its start link.
  if (neighbour) unlink(*neighbour, side % 2 != 0 ? isAtEnd : !isAtEnd);
}

/// The same end, which the cutting found on a vertex of the support and the tool on an edge.
bool IsSameEndOnFinerLink(const ZIMSupContact& iFound, const ZIMSupContact& iOfTool) {
  return iFound.GetBaseCell() == iOfTool.GetBaseCell() && iFound.GetEndVertex() &&
         iFound.GetEndVertex() == iOfTool.GetEndVertex() && ZIMCast<ZIMVertex>(iFound.GetLinkCell()) &&
         ZIMCast<ZIMEdge>(iOfTool.GetLinkCell());
}

/// Turns round the supports of the section that lie on edges.
void SwitchOrientationOfEdgeSupports(ZIMTopRibNuplet& ioSection) {
  for (int support = 1; support <= ioSection.GetDimension(); ++support)
    if (ZIMCast<ZIMEdge>(ioSection.GetSupp(support)->GetSuppCell())) ioSection.GetSupp(support)->SwitchOrientation();
}

/// Checks every section of the lists. False at a null section, which it reported.
bool CheckSections(ZIMArrayOfNupletsLists& iLists) {
  for (int list = 1; list <= iLists.GetNbLists(); ++list) {
    for (ZIMTopRibNuplet* section : iLists.GetList(list)) {
      ZIM_RETURN_IF_NULL(section, false);
      section->Check();
    }
  }
  return true;
}

}  // namespace

void ZIMTopRibNuplet::ComputeNuplets(int iDirection, ZIMArrayOfNupletsLists& ioLists, ZIMSupportFlags* oSplitFlags) {
  ThrowIfInterrupted();
  RequireDirection(iDirection);
  if (!ComputeInitAndExitData(iDirection)) return;

  const ZIMListPtrZIMTopRibNuplet solutions = Solve(*this, iDirection);
  ZIM_RETURN_IF_NULL(!solutions.Contains(nullptr));
  // Taken before anything is added, so that the merge below touches only the lists of this call.
  const int nbListsBefore = ioLists.GetNbLists();
  ReserveLists(solutions, ioLists);

  std::optional<ZIMError> firstError;
  for (ZIMTopRibNuplet* solution : solutions) {
    // This section belongs to the caller and is not deleted here. Another solution is deleted when
    // its turn ends, unless it is released to a list.
    std::unique_ptr<ZIMTopRibNuplet> owned(solution != this ? solution : nullptr);
    // The orientation has to be settled before the contacts are included, because
    // DetachFromNeighbour reads it to choose the link.
    const bool runsBothWays = Orient(*solution, *this, iDirection);
    solution->SetInitAndExitOnGeometry(iDirection);
    if (solution->GetGeoNuplet()->GetCommonTrackOrientation() == kNoOrientation ||
        !solution->CreateRawTracks(iDirection, solutions.Size() > 1)) {
      solution->DestroyTracks(true);
      continue;
    }

    // The list is added only once the raw tracks exist, so that a dropped solution leaves no empty
    // list behind.
    ioLists.AddNextList();
    ZIMListPtrZIMTopRibNuplet& sections = ioLists.GetLastList();
    try {
      solution->CutAndSynchronize(iDirection, sections, oSplitFlags);
    } catch (const ZIMError& error) {
      // One failed cut does not stop the other solutions. Only the first error is kept, and it is
      // raised after the loop.
      if (!firstError) firstError = error;
      // The list takes over the failed solution, which would otherwise be deleted at the end of
      // this turn.
      if (owned) sections.Append(owned.release());
      continue;
    }
    if (runsBothWays) {
      ioLists.AddNextList();
      CreateInvertedCloneNuplets(sections, ioLists.GetLastList());
    }
  }
  // Raised before the merge, so on failure the caller finds the lists as they were cut.
  if (firstError) firstError->Raise();

  if (ioLists.GetNbLists() > 1) MergeC1CutNuplets(nbListsBefore, ioLists, iDirection);
  if (iDirection == kBackward) SwitchOrientationOfEdgeSupports(*this);
  // A null section ends the call here, before the two steps that read the sections again.
  if (GetCheckOption() && !CheckSections(ioLists)) return;
  InsertDegeneratesForFlatSolutions(iDirection, ioLists);
  UpdateCuttingForPropagation(iDirection, ioLists);
}

void ZIMTopRibNuplet::SetInitOrExitVertices(int iEnd, const ZIMSupContacts* iContacts) {
  if (!iContacts) return;
  for (int support = 1; support <= GetDimension(); ++support) {
    // The end must still be free on each support; a vertex already there is an error and is not
    // overwritten.
    if (GetEndVertex(iEnd, support)) ThrowInternalError(kCodeBadSectionIndex);
    const ZIMSupContact& contact = iContacts->at(support - 1);
    AddEndVertex(iEnd, contact.GetEndVertex(), support);
    SetLinkCell(iEnd, contact.GetLinkCell(), support);
    // With any type but kContactNotComputed, a normal GetSupContact answers from the cache, and so
    // gives the link cell just set instead of working it out again.
    SetContactType(iEnd, kContactNoLink, support);
  }
}

short ZIMTopRibNuplet::ComputeConventionalOrientation() {
  ZIMTopRibGeoNuplet* geometry = GetGeoNuplet();
  // The first track whose side is a direction decides for the whole section, with the opposite
  // sign: a side of 1 gives -1. If no track has one, the answer is kNoOrientation.
  for (int track = 0; track < GetDimension(); ++track)
    if (const int side = geometry->GetSide(track); IsADirection(side)) return static_cast<short>(-side);
  return kNoOrientation;
}

void ZIMTopRibNuplet::CheckMissingInitExits(int iDirection, bool& oLacksInit, bool& oLacksExit) const {
  oLacksInit = oLacksExit = false;
  for (int support = 1; support <= GetDimension(); ++support) {
    // One support without its vertex is enough for the whole end to count as missing.
    if (!GetEndVertex(-iDirection, support)) oLacksInit = true;
    if (!GetEndVertex(iDirection, support)) oLacksExit = true;
  }
}

void ZIMTopRibNuplet::SetInitAndExitOnGeometry(int iDirection) {
  ZIMTopRibTool* tool = GetTool();
  const ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory);
  bool lacksInit = false;
  bool lacksExit = false;
  CheckMissingInitExits(iDirection, lacksInit, lacksExit);
  if (!lacksInit && !lacksExit) return;

  ZIMSupContacts contacts(GetDimension());
  int nbIncluded = 0;
  for (int contact = kInitContact, last = tool->GetNbExitContact(); contact <= last; ++contact) {
    if (!tool->GetContacts(contact, iDirection, this, contacts)) continue;
    bool isTopological = false, isMathematical = false, isSingular = false, isValid = false;
    tool->GetQuality(contact, isTopological, isMathematical, isSingular, isValid);
    // A reference, so that clearing it below updates the flag of that end. Once one exit is
    // included, the later exits are passed over.
    bool& isLacking = contact == kInitContact ? lacksInit : lacksExit;
    if (!isTopological || !isValid || !isLacking) continue;

    const int end = contact == kInitContact ? -iDirection : iDirection;
    // A resolution of 0.001 becomes 0.01 at a singular contact.
    const double tolerance = factory->GetResolution() * (isSingular ? kSingularToleranceFactor : 1);
    if (!IncludeContact(end, contact, contacts, tolerance)) continue;
    if (++nbIncluded > kMaxIncludedContacts) ThrowInternalError(kCodeBadTopology);
    DetachFromNeighbour(*GetGeoNuplet(), end);
    isLacking = false;
  }
}

void ZIMTopRibNuplet::MergeC1CutNuplets(int iNbListsBefore, ZIMArrayOfNupletsLists& ioLists, int iDirection) {
  // With 2 lists before and 5 now, 3 are new, and they are taken from list 3 onwards.
  const int nbNew = ioLists.GetNbLists() - iNbListsBefore;
  if (nbNew < 0) ThrowInternalError(kCodeImpossibleState);
  if (nbNew == 0) return;

  ZIMArrayOfNupletsLists added;
  added.AppendSize(nbNew);
  added.AppendNupletsLists(ioLists, iNbListsBefore + 1, nbNew, false);
  try {
    // The merge works on a separate array, and ioLists is replaced only when it succeeds. The
    // geometric links are destroyed on both paths.
    MergeC1CutNuplets2(added, iDirection);
  } catch (const ZIMError&) {
    DestroyGeoLinks(added);
    throw;
  }
  DestroyGeoLinks(added);
  ioLists.ReplaceNupletsLists(iNbListsBefore + 1, added);
}

void ZIMTopRibNuplet::UpdateCuttingForPropagation(int iDirection, ZIMArrayOfNupletsLists& ioLists) {
  ZIMTopRibTool* tool = GetTool();
  // Only an edge support reads the tool's contacts: they are built at the first one, before anything else is asked.
  std::vector<ZIMSupContacts> ofTool;
  const auto buildToolContacts = [&] {
    if (!ofTool.empty()) return;
    // Indexed by the tool's contact number from 0, so two exits make three entries. Being no
    // longer empty marks the contacts as built.
    ofTool.assign(tool->GetNbExitContact() + 1, ZIMSupContacts(GetDimension()));
    for (int contact = 0; contact < std::ssize(ofTool); ++contact)
      tool->GetContacts(contact, iDirection, this, ofTool[contact]);
  };

  const auto visitEnd = [&](ZIMTopRibNuplet* iSection, int iEnd) {
    if (!iSection) ThrowInternalError(kCodeBadTopology);
    for (int support = 1; support <= GetDimension(); ++support) {
      if (!ZIMCast<ZIMEdge>(iSection->GetSupp(support)->GetSuppCell())) continue;
      buildToolContacts();
      const ZIMSupContact found = iSection->GetSupContact(iEnd, support);
      if (!ZIMCast<ZIMEdge>(found.GetBaseCell())) continue;
      for (int contact = 0; contact < std::ssize(ofTool); ++contact) {
        if (!IsSameEndOnFinerLink(found, ofTool[contact][support - 1])) continue;
        ZIMTopRibNuplet* previous = contact == kInitContact ? tool->GetPrevNuplet() : nullptr;
        // Only the init contact, with a section before it, may match. A match on an exit, or
        // without a previous section, is an inconsistent topology.
        if (!previous) ThrowInternalError(kCodeBadTopology);
        // This empties the previous section's cached contact on the side facing this one, so that
        // its next reading works out the link again, now that the cutting found a vertex there.
        previous->SetContactType(iDirection, kContactNotComputed, support);
      }
    }
  };
  for (int list = 1; list <= ioLists.GetNbLists(); ++list) {
    const ZIMListPtrZIMTopRibNuplet& sections = ioLists.GetList(list);
    // Only the first section is also read at its rear end: a list of three sections gives four
    // visits.
    if (!sections.IsEmpty()) visitEnd(sections.First(), -iDirection);
    for (ZIMTopRibNuplet* section : sections) visitEnd(section, iDirection);
  }
}
