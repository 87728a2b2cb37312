// The propagation rules of the parallel ribbon: what may follow a section, and when the ribbon stops.

#include "parallel/ribbon/ZIMParallelRib.h"

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "parallel/ribbon/ZIMParallelGeoNuplet.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelNuplet.h"
#include "parallel/ribbon/ZIMParallelTool.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"

namespace {

constexpr const char* kCandidatesLabel = "ZIMParallelRib::GetSupportCandidates";

// A section's guide and the support it is offset on, and the offset's track on its geometric section.
constexpr int kGuide = ZIMParallelNuplet::kGuide;
constexpr int kRolling = ZIMParallelNuplet::kRolling;
constexpr int kParallelTrack = ZIMParallelGeoNuplet::kParallelTrack;

/// The cell of a support of the section.
ZIMCell* SupportCell(ZIMTopRibNuplet* iSection, int iSupport) { return iSection->GetSupp(iSupport)->GetSuppCell(); }

/// Whether the two vertices are one, or their points closer than the tolerance.
bool AreClose(ZIMVertex* iFirst, ZIMVertex* iSecond, double iTolerance) {
  // Two null pointers compare equal here but count as not close, so a missing vertex never matches
  // anything. The distance test below is strict: a gap equal to the tolerance fails.
  if (iFirst == iSecond) return iFirst != nullptr;
  return iFirst && iSecond && iFirst->GetMathPoint().DistanceTo(iSecond->GetMathPoint()) < iTolerance;
}

}  // namespace

ZIMParallelRib::ZIMParallelRib() { _SelectBestList = false; }

ZIMParallelRib::ZIMParallelRib(ZIMTopRibMacroTool* iMacroTool) {
  _SelectBestList = false;
  SetMacroTool(iMacroTool);
}

ZIMParallelRib::~ZIMParallelRib() {
  // Cutting is switched off on the exported edges while the list still exists, since the list goes
  // away with the ribbon.
  for (ZIMEdge* edge : _ExportedEdges) ZIMTopCutting::DesactivateCutting(edge);
  _TwistedEdges = nullptr;
}

// ---- Candidates --------------------------------------------------------------------------------------------------

bool ZIMParallelRib::AddFacesAroundBorderEdge(ZIMTopRibNuplet* iNuplet, ZIMTopRibNupletCand* ioCandidates,
                                              ZIMTopRibSupCand* ioSupportCandidates, ZIMSupContact& iContact) {
  // A section of another class, or one without its parallel tool, adds nothing and returns false.
  // In the other cases the result is true even when no cell was found, so it does not tell whether
  // a candidate was added.
  auto* section = dynamic_cast<ZIMParallelNuplet*>(iNuplet);
  ZIMParallelTool* tool = section ? section->GetParallelTool() : nullptr;
  ZIM_RETURN_IF_NULL(tool, false);
  ZIMFace* first = tool->GetCouplingFace();
  ZIMFace* second = nullptr;
  section->GetFacesAroundCell(iContact.GetBaseCell(), first, second);

  // Beyond an edge of the shell the parallel goes on over either face; on the edge itself only when the guide moves on.
  ZIMTopRibSupport* support = iNuplet->GetSupp(kRolling);
  // The new candidate is a copy of the section's rolling support with just the cell replaced, so
  // its other settings carry over. A null cell is skipped, which lets the calls below pass faces
  // that may not exist.
  const auto addOn = [&](ZIMCell* iCell) {
    if (!iCell) return;
    ZIMTopRibSupport copy(*support);
    copy.SetSuppCell(iCell);
    ioSupportCandidates->AddIfNew(copy);
  };
  addOn(second);
  addOn(first);
  // This reads the guide's candidates, so they have to be gathered before the rolling support is
  // handled; otherwise the count is zero and the link cell is left out.
  if (ioCandidates->GetNbSupportCandidates(kGuide) != 0) addOn(iContact.GetLinkCell());
  return true;
}

// Decides whether a search that found nothing is worth repeating with confused faces. It needs a
// rolling support on a face with no candidate, a solution flagged as confused on it, and a guide
// on an edge.
bool ZIMParallelRib::ShouldRetryWithConfused(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet,
                                             ZIMTopRibNupletCand* iCandidates) {
  if (!ZIMCast<ZIMFace>(SupportCell(iNuplet, kRolling)) || iCandidates->GetNbSupportCandidates(kRolling) != 0)
    return false;
  if ((iNuplet->GetSolTypeOnSupport(kRolling) & kSolConfused) == 0 || !ZIMCast<ZIMEdge>(SupportCell(iNuplet, kGuide)))
    return false;
  ZIMSupContact guideContact;
  iNuplet->GetSupContact(iDir, iMode, kGuide, &guideContact);
  // The guide leaves its edge when it touches the border at a vertex. If it then has no candidate
  // of its own, the section cannot go on whatever face is found, so no retry is made. If it stays
  // on its edge, the rolling support alone blocks the way and the retry is allowed.
  const bool guideLeaves =
      ZIMCast<ZIMVertex>(guideContact.GetLinkCell()) && (guideContact.GetContactType() & kContactOnBorder) != 0;
  return !guideLeaves || iCandidates->GetNbSupportCandidates(kGuide) != 0;
}

// Fills the candidate list of each support in turn and locks it, then may run a second pass for
// the rolling support. The returned object belongs to the section, which hands out the same one
// for a given direction.
ZIMTopRibNupletCand* ZIMParallelRib::GetSupportCandidates(int iDir, ZIMTopRibPropagation iMode,
                                                          ZIMTopRibNuplet* iNuplet, bool iConfusedAllowed) {
  ZIM_RETURN_IF_NULL(iNuplet, nullptr);
  ZIMTopRibNupletCand* candidates = iNuplet->GetNupletCand(iDir);
  ZIM_RETURN_IF_NULL(candidates, nullptr);
  // Lists that are already up to date are returned untouched, so repeated calls for one direction
  // do not search again.
  if (candidates->IsUpToDate(ZIMTopRibPropagation::kNormal)) return candidates;

  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  // Below this level a transition keeps its present support on every side. From this level on it
  // keeps the rolling one, and the guide goes through the ordinary search.
  const bool hermetisation = HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, config, kCandidatesLabel);
  const bool missingSolutions = HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, config, kCandidatesLabel);
  const bool switchOnDegenerate = HasLevel(ZIMQRXVersionLevel_Parallel_SwitchOnDegenerate, config, kCandidatesLabel);
  for (int support = 1; support <= iNuplet->GetDimension(); ++support) {
    ZIMTopRibSupCand* supportCandidates = iNuplet->GetSupCand(iDir, support);
    // A transition keeps the face on which its parallel is imposed.
    if (iNuplet->IsTransition() && (!hermetisation || support == kRolling)) {
      supportCandidates->AddIfNew(*iNuplet->GetSupp(support));
      supportCandidates->Lock(ZIMTopRibPropagation::kNormal);
      continue;
    }
    ZIMSupContact contact;
    iNuplet->GetSupContact(iDir, iMode, support, &contact);
    ZIMCell* cell = SupportCell(iNuplet, support);
    // A parallel running on an edge and reaching another edge at the border takes its candidates
    // from the surrounding faces. The general search is bypassed for it, hence the lock and the
    // continue.
    if (missingSolutions && support == kRolling && ZIMCast<ZIMEdge>(cell) &&
        (contact.GetContactType() & kContactOnBorder) != 0 && ZIMCast<ZIMEdge>(contact.GetLinkCell())) {
      AddFacesAroundBorderEdge(iNuplet, candidates, supportCandidates, contact);
      supportCandidates->Lock(ZIMTopRibPropagation::kNormal);
      continue;
    }
    // Below the level, a parallel shrunk to a point does not look for another face.
    const bool hasLength = support != kRolling || switchOnDegenerate ||
                           Required(iNuplet->ReadGeoNuplet())->GetTrackDimension(kParallelTrack) > 0;
    // Without a link there is no neighbouring cell to search from, so the list stays as it is. It
    // is still locked below, which makes an empty result final for this pass.
    if (!supportCandidates->IsUpToDate(ZIMTopRibPropagation::kNormal) && contact.GetContactType() != kContactNoLink &&
        hasLength)
      ZIMTopRib::GetSupportCandidates(iDir, iMode, iNuplet, &contact, support, supportCandidates, iConfusedAllowed);
    supportCandidates->Lock(ZIMTopRibPropagation::kNormal);
  }

  // A call that did not allow confused faces may retry, once, with them.
  bool retry = iConfusedAllowed;
  ConfusedCandidateIsValidAsNext(retry);
  // The retry is considered once all supports are done, because ShouldRetryWithConfused looks at
  // the candidates of both the guide and the rolling support.
  if (retry && !candidates->HasCandidate() &&
      HasLevel(ZIMQRXVersionLevel_Parallel_ConfusedNupletFix, config, kCandidatesLabel) &&
      ShouldRetryWithConfused(iDir, iMode, iNuplet, candidates)) {
    // The loop above locked this list. It is released so that the second pass can fill it; the
    // guide's list stays locked and keeps its result.
    iNuplet->GetSupCand(iDir, kRolling)->UnLock();
    return GetSupportCandidates(iDir, iMode, iNuplet, true);
  }
  return candidates;
}

// Treats each edge of the rolling face in turn as the one the parallel leaves by, and gathers what
// the general search finds beyond it. A rolling support that is not a face gives 0.
int ZIMParallelRib::AddEdgesOfFaceLeft(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet,
                                       ZIMSupContact& ioContact, ZIMTopRibSupCand* ioCandidates) {
  ZIMFace* face = ZIMCast<ZIMFace>(SupportCell(iNuplet, kRolling));
  if (!face) return 0;
  int count = 0;
  for (ZIMEdge* edge : face->GetEdges()) {
    // The same contact object is reused for every edge, so the link is replaced and the end vertex
    // cleared each time; a vertex kept from the previous edge would not belong to the new link. On
    // return the caller's contact still holds the last edge.
    ioContact.SetLinkCell(edge);
    ioContact.SetEndVertex(nullptr);
    // A fresh list per edge keeps the results apart until they are merged, so the count grows by
    // what the merge reports and not by what earlier edges had already given.
    ZIMTopRibSupCand found;
    ZIMTopRib::GetSupportCandidates(iDir, iMode, iNuplet, &ioContact, kRolling, &found, false);
    count += ioCandidates->AddIfNew(found.GetSupportCandidatesList(), false);
  }
  return count;
}

// Looks at the cell where the rolling support meets the border and offers the edges there as new
// rolling supports. It returns how many were added, or 0 when the contact is not on a border or
// has no link.
int ZIMParallelRib::AddJunctionEdgesAtContact(int iDir, ZIMTopRibPropagation, ZIMTopRibNuplet* iNuplet,
                                              ZIMTopRibSupCand* ioCandidates) {
  auto* section = dynamic_cast<ZIMParallelNuplet*>(iNuplet);
  ZIM_RETURN_IF_NULL(section, 0);
  ZIMSupContact contact;
  iNuplet->GetSupContact(iDir, ZIMTopRibPropagation::kNone, kRolling, &contact);
  ZIMCell* link = contact.GetLinkCell();
  if ((contact.GetContactType() & kContactOnBorder) == 0 || !link) return 0;
  ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory, 0);

  ZIMListPtrZIMEdge edges;
  // A contact on an edge gives that edge alone. A contact at a vertex gives the edges around it,
  // limited to the support body when there is one, and each is kept once even if the vertex lists
  // it several times.
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(link)) {
    edges.Append(edge);
  } else if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(link)) {
    ZIMBody* shellBody = iNuplet->GetTool()->GetMacroTool()->GetSupportBody(kRolling, 0);
    for (ZIMEdge* around : vertex->GetAllEdges()) {
      if (around && (!shellBody || around->IsInBody(shellBody))) edges.AppendIfAbsent(around);
    }
  }

  // An edge whose faces do not meet exactly: the parallel may run along it.
  int count = 0;
  const double resolution = factory->GetResolution();
  for (ZIMEdge* edge : edges) {
    const ZIMEdgeCurve* curve = edge->GetCurve();
    // A gap equal to the resolution still counts as an exact junction and is skipped, as is an
    // edge without a curve or one for which the section finds no faces around it.
    if (!curve || curve->GetGap() <= resolution || !section->GetFacesAroundCell(edge)) continue;
    const ZIMTopRibSupport support(edge, edge->GetOrientation(), kSupportRolling, kSolAny);
    ioCandidates->Add(support, true);
    ++count;
    // FindOtherCandidates tests this mark before it calls here, so junction edges are not offered
    // twice for one section. It is set only when an edge was added; a search without result leaves
    // it clear.
    section->SetOtherCandidatesDone();
  }
  return count;
}

bool ZIMParallelRib::FindOtherCandidates(int iDir, ZIMTopRibPropagation iMode, int iIndex) {
  // The general search comes first; the two fallbacks below run only if it finds nothing.
  if (ZIMTopRib::FindOtherCandidates(iDir, iMode, iIndex)) return true;

  ZIMTopRibNuplet* section = GetNuplet(iIndex);
  ZIMSupContact guideContact;
  section->GetSupContact(iDir, iMode, kGuide, &guideContact);
  int type = guideContact.GetContactType();
  ZIMTopRibSupCand* candidates = section->GetSupCand(iDir, kRolling);
  ZIM_RETURN_IF_NULL(candidates, false);

  // The guide leaves its edge by a border: the parallel may leave the face by any of its edges.
  int count = 0;
  // These are bit tests: the border flag must be set and the own-cell flag clear. Otherwise the
  // block is skipped and type still holds the guide's contact when the junction test reads it.
  if ((type & kContactOnBorder) != 0 && (type & kContactOwnCell) == 0) {
    ZIMSupContact contact;
    section->GetSupContact(iDir, iMode, kRolling, &contact);
    type = contact.GetContactType();
    // Only the contact object is changed, so that the search over the edges can use it. The local
    // type keeps the value read before, and the junction test further down still sees that there
    // was no link.
    if (type == kContactNoLink) contact.SetContactType(kContactOwnCell);
    if ((type & kContactOnBorder) == 0) count = AddEdgesOfFaceLeft(iDir, iMode, section, contact, candidates);
  }

  auto* parallelSection = dynamic_cast<ZIMParallelNuplet*>(section);
  if (count == 0 && type == kContactNoLink && parallelSection && !parallelSection->IsOtherCandidatesDone() &&
      HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, GetSoftwareConfiguration(),
               "ZIMParallelRib::FindOtherCandidates"))
    count = AddJunctionEdgesAtContact(iDir, iMode, section, candidates);
  return count > 0;
}

// ---- Ends --------------------------------------------------------------------------------------------------------

bool ZIMParallelRib::IsClosedWireEnd(int iDir, ZIMTopRibPropagation iMode, int iIndex, bool iAfterLevel) {
  // Applies to the end section in the given direction, with its guide on an edge of a closed wire.
  // The ribbon has ended when the guide vertices at its two extremities coincide within the
  // resolution.
  ZIMTopRibNuplet* section = GetNuplet(iIndex);
  if (!ZIMCast<ZIMEdge>(SupportCell(section, kGuide)) || iIndex != GetEndNupletIndex(iDir)) return false;
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIMDomain* wire = macroTool ? macroTool->GetSupportDomain(kGuide) : nullptr;
  const ZIMWire* wireDomain = ZIMCast<ZIMWire>(wire);
  if (!wireDomain || wireDomain->GetDimension() != kEdgeDimension || !wireDomain->IsClosed()) return false;
  // A ribbon of one section is never taken as closed here, since its start and end vertices would
  // come from the same section.
  if (_StartOfRib == _EndOfRib) return false;
  ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory, false);

  ZIMVertex* start = GetNuplet(_StartOfRib)->GetEndVertex(kAtStart, kGuide);
  ZIMVertex* end = GetNuplet(_EndOfRib)->GetEndVertex(kAtEnd, kGuide);
  if (!AreClose(start, end, factory->GetResolution())) return false;
  // The result of CheckIfClosed is not used: the vertices have already settled the answer, and the
  // call is made for its effect on the ribbon.
  if (iAfterLevel) CheckIfClosed(iMode, true, false);
  return true;
}

// Handles a guide reduced to a vertex with the parallel on a face. The macro tool may hold a
// starting or an ending point for that face, and the ribbon ends when the section's rolling vertex
// falls on it.
bool ZIMParallelRib::IsPointWireEnd(int iDir, int iIndex, bool iStartingPoint) {
  ZIMTopRibNuplet* section = GetNuplet(iIndex);
  ZIMFace* face = ZIMCast<ZIMFace>(SupportCell(section, kRolling));
  auto* macroTool = dynamic_cast<ZIMParallelMacroTool*>(GetMacroTool());
  if (!ZIMCast<ZIMVertex>(SupportCell(section, kGuide)) || !face || !macroTool) return false;
  ZIMSurParam point;
  const bool known =
      iStartingPoint ? macroTool->GetStartingPointOfFace(face, point) : macroTool->GetEndingPointOfFace(face, point);
  if (!known || iIndex != GetEndNupletIndex(iDir)) return false;
  ZIMVertex* vertex = section->GetEndVertex(iDir, kRolling);
  ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(vertex && factory && face->GetSurface(), false);
  // The stored point is a pair of surface parameters, so it is evaluated on the face's surface
  // first and the distance is measured in space.
  return vertex->GetMathPoint().DistanceTo(face->GetSurface()->EvalPoint(point)) < factory->GetResolution();
}

bool ZIMParallelRib::CheckIfEnded(int iDir, ZIMTopRibPropagation iMode, int& ioIndex, bool, bool) {
  const bool smallEdges =
      HasLevel(ZIMQRXVersionLevel_Parallel_LogicForSmallEdge, GetSoftwareConfiguration(), "Parallel_LogicForSmallEdge");
  ZIMTopRibNuplet* section = GetNuplet(ioIndex);
  // Below the level the closure check runs for every section. From the level on it runs here only
  // with the guide on a vertex; with the guide on an edge, IsClosedWireEnd calls it after
  // comparing the end vertices.
  if ((ZIMCast<ZIMVertex>(SupportCell(section, kGuide)) || !smallEdges) && CheckIfClosed(iMode, true, false))
    return true;
  if (IsClosedWireEnd(iDir, iMode, ioIndex, smallEdges)) return true;
  if (IsPointWireEnd(iDir, ioIndex, false)) return true;
  return HasLevel(ZIMQRXVersionLevel_Parallel_StopPropagationOnInit, GetSoftwareConfiguration(),
                  "Parallel_LogicForSmallEdge") &&
         IsPointWireEnd(iDir, ioIndex, true);
}

// ---- Taking sections in ------------------------------------------------------------------------------------------

bool ZIMParallelRib::CheckIfNupletConfusedWithRibbon(ZIMTopRibPropagation, ZIMListPtrZIMTopRibNuplet&, int, int, int) {
  return false;
}

void ZIMParallelRib::IncludeNextNupletInRibbon(int iDir, ZIMTopRibNuplet*& ioReference, int& ioIndex, int& ioNewIndex,
                                               bool iForce) {
  // The neighbour is taken from the index received, before ioIndex is overwritten with the
  // ribbon's end. With ioIndex 4 and iDir 1, next is 5 even if the end turns out to be another
  // section.
  const int next = ioIndex + iDir;
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  // On this early return the reference, both indices and the rearrange flag keep their values.
  if (!HasIndex(next) || !macroTool || macroTool->GetDefaultTypeSol() == kSolAny) return;
  const bool relimitedByGeometry = HasLevel(ZIMQRXVersionLevel_Corner_NupletRelimitedByGeometryFix,
                                            GetSoftwareConfiguration(), "ZIMParallelRib::IncludeNextNupletInRibbon");
  ioIndex = GetEndNupletIndex(iDir);
  ioReference = HasIndex(ioIndex) ? GetNuplet(ioIndex) : nullptr;
  ZIMTopRibNuplet* end = ioReference;

  // An end of undetermined type takes nothing in, unless forced.
  const bool mayTake = end && (iForce || (end->GetSolType() & kSolAny) == 0);
  // Forcing lifts the condition on the end's type only; the neighbour must still be accepted by
  // IsSolOk against the end.
  if (mayTake && GetNuplet(next)->IsSolOk(*end, false, ZIMTopRibPropagation::kNormal, nullptr)) {
    TransferComplementData(iDir, end, GetNuplet(next));
    SetEndOfRib(next, iDir);
    UpdateLocation(iDir, next);
    ioNewIndex = next;
  } else if (relimitedByGeometry && next != GetSize() && end && !end->GetContactLinkCell(iDir, kRolling) &&
             GetNeedToRearrange() && mayTake) {
    // The last section, which the geometry relimited, still continues the end.
    const int last = GetSize();
    // Sections are numbered from 1, so GetSize() is the index of the last one. It has to pass the
    // same IsSolOk test as a direct neighbour.
    if (GetNuplet(last)->IsSolOk(*end, false, ZIMTopRibPropagation::kNormal, nullptr)) {
      TransferComplementData(iDir, end, GetNuplet(last));
      SetEndOfRib(last - 1, iDir);
      UpdateLocation(iDir, last);
      ioNewIndex = last - 1;
    }
  }
  // The request to rearrange is dropped whether or not a section was taken in, so it does not
  // carry over to the next call.
  if (relimitedByGeometry && GetNeedToRearrange()) SetNeedToRearrange(false);
}

// Reorders the sections of a parallel turning about a guide vertex on a face so that the one at
// iPosition comes first. It returns false, with the list unchanged, when the sections do not fit
// that case.
bool ZIMParallelRib::RearrangeNupletsInsideList(ZIMListPtrZIMTopRibNuplet& ioList, int iDir, int iPosition) {
  const int size = ioList.Size();
  ZIMGeoFactory* factory = GetFactory();
  if (size < 1 || !factory) return false;
  ZIMTopRibNuplet* first = ioList.First();
  ZIMTopRibNuplet* last = ioList.Last();
  if (!first || !last || !ZIMCast<ZIMVertex>(SupportCell(first, kGuide)) ||
      !ZIMCast<ZIMFace>(SupportCell(first, kRolling)))
    return false;
  ZIMVertex* start = first->GetEndVertex(-iDir, kRolling);
  ZIMVertex* end = last->GetEndVertex(iDir, kRolling);
  if (!start || !end) return false;

  // A circle about a point: the list closes on itself, and may start anywhere.
  if (start == end || start->GetMathPoint().DistanceTo(end->GetMathPoint()) > factory->GetResolution()) {
    // The track of the first section must lie on a closed curve for the list to be accepted on
    // this path.
    ZIMEdge* track = first->GetTrackEdge(kRolling);
    const ZIMEdgeCurve* curve = track ? track->GetCurve() : nullptr;
    if (!curve || !curve->IsClosed()) return false;
  }
  if (start != end) {
    ZIMTopologicalOperator merger(factory, ZIMTopData(GetSoftwareConfiguration()), GetCreationBody());
    // The ends are two distinct vertices, so they are merged into one to make the loop share a
    // single vertex. This changes the topology, and therefore comes after all the tests that can
    // refuse the list.
    merger.MergeVertices(start, end);
  }
  const int turns = size - iPosition + 1;
  // iPosition counts from 1. With 5 sections and position 2, turns is 4 and the rotation starts at
  // offset 1, so the order becomes 2, 3, 4, 5, 1. Position 1 gives 5 turns and offset 0, which
  // leaves the order alone. Position 6 gives 0 turns and skips the rotation.
  if (turns >= 1) std::rotate(ioList.begin(), ioList.begin() + (size - turns % size) % size, ioList.end());
  return true;
}

bool ZIMParallelRib::GetCandid(ZIMTopRibNuplet* iNuplet) {
  if (!iNuplet ||
      !HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, GetSoftwareConfiguration(), "ZIMParallelRib::GetCandid"))
    return false;
  auto* section = dynamic_cast<ZIMParallelNuplet*>(iNuplet);
  const ZIMParallelGeoNuplet* geometry = section ? section->GetParallelGeoNuplet() : nullptr;
  // True for a parallel section whose rolling support is an edge and whose geometry has explicit
  // limits; a null section, another class or missing geometry gives false.
  return geometry && ZIMCast<ZIMEdge>(SupportCell(iNuplet, kRolling)) && geometry->HasExplicitLimits();
}
