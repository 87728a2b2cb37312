/*
 * Finds the edges along which two faces created by an operation meet at a slight angle although
 * the supports of those faces meet smoothly, and passes them to a generic healing operator. The
 * journal supplies the created faces and their supports; the shared edges are then filtered by
 * position, angle and supports into a list of scar edges, with the shell to heal and the faces to
 * keep frozen. Run and AnalyseBodyToHeal both begin with this analysis, which rebuilds those
 * members, so the draft settings must be in place before either is called.
 */
#include "ribbon/utilities/ZIMTopRibGenHealer.h"

#include <algorithm>
#include <cmath>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "frame/ZIMGenericHealing.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/analysis/ZIMEdgeCurveQuality.h"
#include "math/constants.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topops/cell_measures.h"

namespace {

constexpr const char* kLevelLabel = "ZIMTopRibGenHealer::IsG1HealingNeeded()";

ZIMQRXOutput& Trace() { return ZIMQRXOutput::GetOut(); }

/// Writes the tags of the cells after the label, five to a line.
template <class Cell>
void TraceTags(const char* iLabel, const char* iListLabel, const char* iPrefix, const ZIMList<Cell*>& iCells) {
  Trace() << iLabel << iCells.Size() << iListLabel;
  for (int pos = 1; pos <= iCells.Size(); ++pos) {
    Trace() << iPrefix << iCells[pos]->GetTag();
    // Seven cells give a line of five and a line of two. With exactly five, both conditions hold
    // at the same position and one newline is written.
    if (pos % 5 == 0 || pos == iCells.Size()) Trace() << "\n";
  }
  // The loop does not run on an empty list, so the label's line is ended here.
  if (iCells.IsEmpty()) Trace() << "\n";
}

/// The faces and edges that a created face comes from, in the journal's order.
ZIMListPtrZIMCell GetSupports(ZIMQRXJournalList& iJournal, ZIMFace* iFace) {
  ZIMListPtrZIMGeometry origins;
  iJournal.FindFirsts(iFace, origins, ZIMQRXJournalRequest::kCreations);
  ZIMListPtrZIMCell supports;
  // Origins of other kinds are left out, so the sizes that CompleteSupportCounts compares count
  // faces and edges alone.
  for (ZIMGeometry* origin : origins)
    if (ZIMCast<ZIMFace>(origin) || ZIMCast<ZIMEdge>(origin)) supports.Append(ZIMCast<ZIMCell>(origin));
  return supports;
}

/// A support on both sides says nothing about the edge: it leaves both lists.
void DropSupportsOfBothSides(ZIMListPtrZIMCell& ioFirst, ZIMListPtrZIMCell& ioSecond) {
  // The position advances only when nothing is removed, since a removal brings the next support to
  // the same place. With {A, B, C} and {B, D}, A stays, B leaves both lists, C is then tested at
  // position 2, and {A, C} and {D} remain. A match removes one entry from each side, so a support
  // listed twice on one side keeps its second entry.
  for (int a = 1; a <= ioFirst.Size();) {
    const int b = ioSecond.Locate(ioFirst[a]);
    if (b == 0) {
      ++a;
      continue;
    }
    ioSecond.RemovePosition(b);
    ioFirst.RemovePosition(a);
  }
}

/// How a support of one side meets one of the other: only two faces, across an edge, or two edges, at a vertex, are
/// compared.
enum class SupportMeeting { kNotCompared, kSharp, kJoined, kApart };

/// Where the two supports share a bounding cell, whether it is sharp between them (traced against iEdge, the sharp
/// edge judged).
SupportMeeting MeetingOfSupports(const ZIMEdge* iEdge, ZIMCell* iFirst, ZIMCell* iSecond) {
  ZIMListPtrZIMCell shared;
  auto* face1 = ZIMCast<ZIMFace>(iFirst);
  auto* face2 = ZIMCast<ZIMFace>(iSecond);
  auto* edge1 = ZIMCast<ZIMEdge>(iFirst);
  auto* edge2 = ZIMCast<ZIMEdge>(iSecond);
  if (face1 && face2) {
    TopologicalBasic::GetCommonBorderCells(face1, face2, 1, shared);
    // One sharp edge among those shared is enough; the others are then not looked at.
    for (ZIMCell* cell : shared) {
      auto* edge = ZIMCast<ZIMEdge>(cell);
      if (edge && edge->GetSharpness(face1, face2, nullptr, nullptr, ZIMTopRibGenHealer::kSharpAngle).kind == kSharp) {
        Trace() << "TZO_GenHealer_2 : SharpEdge = " << iEdge->GetTag() << " : SupportSharpEdge = " << edge->GetTag()
                << "\n";
        return SupportMeeting::kSharp;
      }
    }
  } else if (edge1 && edge2) {
    TopologicalBasic::GetCommonBorderCells(edge1, edge2, 1, shared);
    for (ZIMCell* cell : shared) {
      auto* vertex = ZIMCast<ZIMVertex>(cell);
      if (vertex && vertex->EvalSharpness(edge1, edge2, nullptr, nullptr, ZIMTopRibGenHealer::kSharpAngle) == kSharp) {
        Trace() << "TZO_GenHealer_2 : SharpEdge = " << iEdge->GetTag() << " : SupportSharpVertex = " << vertex->GetTag()
                << "\n";
        return SupportMeeting::kSharp;
      }
    }
  } else {
    // A face against an edge gives no verdict: IsDefectOfOperation neither strikes the pair out
    // nor rejects the edge because of it.
    return SupportMeeting::kNotCompared;
  }
  // No shared cell was found sharp, so sharing at least one means a smooth join.
  return shared.IsEmpty() ? SupportMeeting::kApart : SupportMeeting::kJoined;
}

}  // namespace

ZIMTopRibGenHealer::ZIMTopRibGenHealer(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMBody* iBodyToHeal,
                                       ZIMGenericHealing* iHealing)
    : _Factory(iFactory), _Data(iData), _BodyToHeal(iBodyToHeal), _Healing(iHealing) {}

std::unique_ptr<ZIMGenericHealing> ZIMTopRibGenHealer::CreateGenericHealer(ZIMGeoFactory* iFactory, ZIMTopData* iData) {
  // The base healing cannot be asked for without the operation's data.
  if (!iData) ThrowRibbonInternalError();
  std::unique_ptr<ZIMGenericHealing> healing = ZIMCreateGenericHealing(iFactory, *iData, nullptr, nullptr);
  if (!healing) return nullptr;
  std::unique_ptr<ZIMBaseHealing> base = ZIMGetBaseHealing(iFactory, *iData, nullptr);
  // Leaving here destroys the healing just made, so the caller gets either a healing with its base
  // or null.
  if (!base) return nullptr;
  healing->SetBaseHealing(std::move(base));
  return healing;
}

ZIMBody* ZIMTopRibGenHealer::GetResult() const { return _Healing ? _Healing->GetResult() : nullptr; }

// The flag makes the analysis skip edges between a face and its complement; the parting body lets
// CompleteSupportCounts level two supports against three.
void ZIMTopRibGenHealer::SetIsDraftBothSides(bool iIsBothSides, ZIMBody* iParting) {
  _IsDraftBothSides = iIsBothSides;
  _Parting = iParting;
}

bool ZIMTopRibGenHealer::GetIsDraftBothSides(ZIMBody** oParting) const {
  if (oParting) *oParting = _Parting;
  return _IsDraftBothSides;
}

// ---- Run -----------------------------------------------------------------------------------------------------------

int ZIMTopRibGenHealer::Run() {
  // Without an operator there is no result, which the caller must not take for a healed body.
  ZIM_RETURN_IF_NULL(_Healing && _Data, 1);
  const short level = GetQRXLevel(_Data->GetSoftwareConfiguration(), kLevelLabel);
  // Below this level the body is not completed before healing, and the edges to keep sharp are not
  // passed on.
  const bool healsLongFaces = level >= ZIMQRXVersionLevel_Chamfer_G1HealingLongFace;

  // This must come before the operator is set up, because it fills the shell, scar edges and
  // frozen faces read below. It stands outside the try block, so an error thrown by the analysis
  // reaches the caller instead of becoming a return code.
  if (!IsG1HealingNeeded()) {
    Trace() << "TZO_GenHealer_9 : No sharp edges found in ribbon result."
            << "\n";
    return 1;
  }

  try {
    const ZIMTopData data(_Data->GetSoftwareConfiguration(), nullptr);
    if (_BodyToHeal && healsLongFaces) _BodyToHeal->Completed(true, "ZIMTopRibGenHealer::Run", data);

    _Healing->SetBodyToHeal(_BodyToHeal);
    _Healing->SetShellToHeal(_ShellToHeal);
    // The analysis compares angles with this bound in radians, while the operator is given it in
    // degrees: 0.1 would go in as about 5.73.
    _Healing->SetMaxG1Tolerance(ZIMRadianToDegree * kMaxHealedAngle);
    _Healing->SetAdjustPCurve(kAdjustPCurveMode);
    if (!_FrozenFaces.IsEmpty()) _Healing->SetFace(_FrozenFaces, false, false);
    for (ZIMEdge* edge : _G1ScarEdges) _Healing->AddG1ScarEdge(edge);
    if (_G1Constraints && healsLongFaces)
      for (ZIMEdge* edge : _EdgesToKeepSharp) _Healing->KeepEdgeSharpness(edge);
    return _Healing->Run();
  } catch (const ZIMError&) {
    // The error stops here and becomes 1, the code also returned when there is no operator or
    // nothing to heal.
    Trace() << "TZO_GenHealer_KO: Error from GenericHealing operator"
            << "\n";
    return 1;
  }
}

bool ZIMTopRibGenHealer::AnalyseBodyToHeal(ZIMListPtrZIMEdge* ioEdges) {
  // Emptied before the analysis, so that an answer of false leaves no edges from an earlier call.
  if (ioEdges) ioEdges->RemoveAll();
  if (!IsG1HealingNeeded()) {
    Trace() << "TZO_GenHealer_9 : No sharp edges found in ribbon result."
            << "\n";
    return false;
  }
  if (ioEdges) ioEdges->Append(_G1ScarEdges);
  // The gaps are measured for the trace alone; the answer is dropped and does not alter the
  // result.
  IsG0HealingNeededWithoutAttrib();
  return true;
}

// ---- Created faces -------------------------------------------------------------------------------------------------

bool ZIMTopRibGenHealer::GetCreatedFaces(ZIMQRXJournalList* iJournal, ZIMListPtrZIMFace& oFaces) {
  ZIM_RETURN_IF_NULL(iJournal && _Data, false);
  for (ZIMQRXJournalEntry* entry = iJournal->Next(nullptr); entry; entry = iJournal->Next(entry)) {
    // Entries that are lists are passed over without being opened.
    if (entry->GetType() == ZIMQRXJournal::kList) continue;
    ZIMQRXJournalItem* item = entry->CastToReportItem();
    if (!item || item->GetType() != ZIMQRXJournal::kCreation) continue;
    // A created face that has no container is not collected.
    for (ZIMGeometry* object : item->GetLastObjs())
      if (auto* face = ZIMCast<ZIMFace>(object); face && face->GetContainer()) oFaces.Append(face);
  }
  // Several entries can yield the same face. This covers the whole list, including faces the
  // caller had already put in it.
  oFaces.RemoveDuplicates();
  return true;
}

// ---- The analysis --------------------------------------------------------------------------------------------------

namespace {

/// An edge between two created faces, with those faces.
struct Candidate {
  ZIMEdge* edge;
  ZIMFace* first;
  ZIMFace* second;
};

/// When the candidates outnumber the faces, those whose ends are wholly surrounded by candidates are inner edges of a
/// patch of created faces, and go.
void PruneInnerCandidates(std::vector<Candidate>& ioCandidates, int iNbFaces, ZIMBody* iBody) {
  // A strip of four faces has three shared edges and a closed ring of four has four, so neither is
  // pruned. A three by three grid has twelve for nine faces: where each inner corner bounds just
  // its four edges, the four edges joining inner corners go and eight stay.
  if (static_cast<int>(ioCandidates.size()) <= iNbFaces) return;
  const auto isCandidate = [&](ZIMCell* iCell) {
    return std::any_of(ioCandidates.begin(), ioCandidates.end(),
                       [&](const Candidate& iCandidate) { return iCandidate.edge == iCell; });
  };
  const auto isSurrounded = [&](ZIMVertex* iVertex) {
    // An edge without an end vertex is therefore kept.
    if (!iVertex) return false;
    ZIMListPtrZIMCell bounded;
    TopologicalBasic::GetBnddCells(iVertex, iBody, bounded);
    return std::all_of(bounded.begin(), bounded.end(), isCandidate);
  };
  // All the marks are set before anything is removed, because isSurrounded searches the
  // candidates: removing edges along the way would make the answer for later ones depend on their
  // order.
  std::vector<bool> dropped(ioCandidates.size(), false);
  for (std::size_t k = 0; k < ioCandidates.size(); ++k) {
    ZIMEdge* edge = ioCandidates[k].edge;
    dropped[k] = isSurrounded(edge->GetStartVertex()) && isSurrounded(edge->GetEndVertex());
  }
  std::vector<Candidate> kept;
  for (std::size_t k = 0; k < ioCandidates.size(); ++k)
    if (!dropped[k]) kept.push_back(ioCandidates[k]);
  ioCandidates = std::move(kept);
}

/// The edges that two created faces share, but two faces of the two sides of a draft, as the complements say.
std::vector<Candidate> SharedEdgesOfCreatedFaces(const ZIMListPtrZIMFace& iCreated, bool iIsDraftBothSides,
                                                 const ZIMListPtrZIMFace& iComplements) {
  std::vector<Candidate> candidates;
  for (int firstIndex = 1; firstIndex <= iCreated.Size(); ++firstIndex) {
    // Starting after the first index visits each pair of positions once: five faces give ten
    // pairs.
    for (int secondIndex = firstIndex + 1; secondIndex <= iCreated.Size(); ++secondIndex) {
      ZIMFace* first = Required(iCreated[firstIndex]);
      ZIMFace* second = Required(iCreated[secondIndex]);
      if (first == second) continue;
      // The complements are matched to the created faces by position, and either face may name the
      // other. Without a two-sided draft the list is empty, so the flag has to be tested before it
      // is indexed.
      if (iIsDraftBothSides && (iComplements[secondIndex] == first || iComplements[firstIndex] == second)) continue;
      ZIMListPtrZIMCell shared;
      TopologicalBasic::GetCommonBorderCells(first, second, 1, shared);
      for (ZIMCell* cell : shared)
        if (auto* edge = ZIMCast<ZIMEdge>(cell)) candidates.push_back({edge, first, second});
    }
  }
  return candidates;
}

/// The faces around the ends of the scar edges that the operation did not make keep their geometry.
void FreezeFacesRoundScarEnds(const ZIMListPtrZIMEdge& iScarEdges, ZIMBody* iBody, const ZIMListPtrZIMFace& iCreated,
                              ZIMListPtrZIMFace& ioFrozen) {
  for (ZIMEdge* edge : iScarEdges) {
    for (ZIMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()}) {
      ZIMListPtrZIMCell around;
      TopologicalBasic::GetAllBnddCell(vertex, iBody, around);
      // Created faces stay free, as they are the ones the healing has to reshape.
      for (ZIMCell* cell : around)
        if (auto* face = ZIMCast<ZIMFace>(cell); face && !iCreated.Locate(face)) ioFrozen.Append(face);
    }
  }
  // Scar edges that follow one another share a vertex, so its faces are found more than once.
  ioFrozen.RemoveDuplicates();
}

}  // namespace

bool ZIMTopRibGenHealer::IsG1HealingNeeded() {
  ZIM_RETURN_IF_NULL(_BodyToHeal && _Data && _Factory, false);
  // Run and AnalyseBodyToHeal may both be called on one healer, and results of the earlier
  // analysis must not add up with the new ones.
  _G1ScarEdges.RemoveAll();
  _FrozenFaces.RemoveAll();
  _FrozenEdges.RemoveAll();

  ZIMQRXJournalList* journal = _Data->GetJournal();
  if (!journal) ThrowRibbonInternalError();
  // Tass() is called on a duplicate rather than on the operation's own journal. The same duplicate
  // later gives the supports of the faces.
  const std::shared_ptr<ZIMQRXJournalList> copy = journal->Duplicate();
  copy->Tass();

  ZIMListPtrZIMFace created;
  GetCreatedFaces(copy.get(), created);

  ZIMListPtrZIMFace complements;
  if (_IsDraftBothSides && !GetCompCreatedFacesAndFindFrozenEdges(created, complements)) {
    Trace() << "TZO_GenHealer_15 : GetCompCreatedFacesAndFindFrozenEdges failed !!! "
            << "\n";
    return false;
  }
  if (created.Size() < 2) return false;

  std::vector<Candidate> candidates = SharedEdgesOfCreatedFaces(created, _IsDraftBothSides, complements);
  if (candidates.empty()) return false;
  // Pruning comes before the angle test because it needs the smooth shared edges too: without
  // them, a corner inside a patch would no longer look surrounded by candidates.
  PruneInnerCandidates(candidates, created.Size(), _BodyToHeal);

  _SharpEdgeFaces.RemoveAll();
  for (const Candidate& candidate : candidates) {
    double angle = 0;
    if (!IsEdgeSharp(candidate.edge, candidate.first, candidate.second, &angle)) continue;
    // Together with the test above, this keeps angles from kSharpAngle up to kMaxHealedAngle, both
    // included; a larger one is traced and left as it is.
    if (angle > kMaxHealedAngle) {
      Trace() << "TZO_GenHealer_6 : Edge_" << candidate.edge->GetTag() << " ignored as sharpness angle " << angle
              << " > " << kMaxHealedAngle << "\n";
      continue;
    }
    if (!IsDefectOfOperation(*copy, candidate.edge, candidate.first, candidate.second)) continue;
    _G1ScarEdges.Append(candidate.edge);
    // Two faces are appended for each scar edge: the edge appended n-th has its faces at positions
    // 2n - 1 and 2n.
    _SharpEdgeFaces.Append(candidate.first);
    _SharpEdgeFaces.Append(candidate.second);
    Trace() << "TZO_GenHealer_0 : SharpEdge = " << candidate.edge->GetTag() << "\n";
  }
  if (_G1ScarEdges.IsEmpty()) return false;

  // The shell is looked up from the first scar edge alone.
  _ShellToHeal = ZIMTopTools::GetShell(_G1ScarEdges.First(), _BodyToHeal);
  // Copied before the preprocessing, so that the freezing below starts from the edges found here,
  // whatever that call does to the member list.
  const ZIMListPtrZIMEdge scarEdges = _G1ScarEdges;
  PreprocessBodyToHeal(created);

  FreezeFacesRoundScarEnds(scarEdges, _BodyToHeal, created, _FrozenFaces);

  ZIMVY_NQRX::Save("RibbonResultWithSharpEdges", _BodyToHeal);
  TraceTags("TZO_GenHealer_4 : Nb of SharpEdges = ", "; Sharp edges => ", " Edge_", _G1ScarEdges);
  TraceTags("TZO_GenHealer_5 : Nb of FrozenFaces = ", "; Frozen faces => ", " Face_", _FrozenFaces);
  TraceTags("TZO_GenHealer_14 : Nb of FrozenEdges = ", "; Frozen edges => ", " Edge_", _FrozenEdges);
  return true;
}

/// Whether the sharp edge is a defect of the operation rather than a sharpness that its faces inherit: their supports
/// are connected, and meet smoothly wherever they meet.
bool ZIMTopRibGenHealer::IsDefectOfOperation(ZIMQRXJournalList& iJournal, ZIMEdge* iEdge, ZIMFace* iFirst,
                                             ZIMFace* iSecond) const {
  ZIMListPtrZIMCell first = GetSupports(iJournal, iFirst);
  ZIMListPtrZIMCell second = GetSupports(iJournal, iSecond);
  // This may lengthen one of the lists, so it has to run before the common supports are dropped.
  if (!CompleteSupportCounts(first, second)) {
    Trace() << "TZO_GenHealer_7 :  Non typical ribbon. Nb of supports != 2 or 3. "
            << "\n";
    return false;
  }

  DropSupportsOfBothSides(first, second);

  // Each pair of supports that are joined is accounted for, and the test goes on with the next ones; one left apart
  // from the other side, or joined sharply, makes the edge no defect.
  for (int a = 1; a <= first.Size(); ++a) {
    for (int b = 1; b <= second.Size() && a <= first.Size();) {
      // Both supports are held in locals because the removals below shift the positions in the
      // lists.
      ZIMCell* support1 = first[a];
      ZIMCell* support2 = second[b];
      const SupportMeeting meeting = MeetingOfSupports(iEdge, support1, support2);
      if (meeting == SupportMeeting::kSharp) return false;
      if (meeting == SupportMeeting::kJoined) {
        first.RemoveValue(support1);
        second.RemoveValue(support2);
      } else if (meeting == SupportMeeting::kApart && first.Size() == 1) {
        Trace() << "TZO_GenHealer_3 : SharpEdge = " << iEdge->GetTag() << " : SupportCells = " << first[1]->GetTag()
                << " , " << second[1]->GetTag() << " are not connected."
                << "\n";
        return false;
      }
      ++b;
    }
  }
  // This is also reached when no support is left to compare: two faces that both come from {A, B}
  // lose everything to DropSupportsOfBothSides, and their sharp edge counts as a defect.
  return true;
}

/// Two supports on each side, or three, is a ribbon. On a draft, a side of two faces one of which is the parting
/// element counts that one twice.
bool ZIMTopRibGenHealer::CompleteSupportCounts(ZIMListPtrZIMCell& ioFirst, ZIMListPtrZIMCell& ioSecond) const {
  const int nbFirst = ioFirst.Size();
  const int nbSecond = ioSecond.Size();
  if (nbFirst == nbSecond && (nbFirst == 2 || nbFirst == 3)) return true;
  // Beyond equal counts, only two against three can be levelled, and only for a two-sided draft or
  // when _IsOneSide is set.
  if (!_IsDraftBothSides && !_IsOneSide) return false;
  ZIMListPtrZIMCell* shortSide = nullptr;
  if (nbFirst == 2 && nbSecond == 3)
    shortSide = &ioFirst;
  else if (nbFirst == 3 && nbSecond == 2)
    shortSide = &ioSecond;
  if (!shortSide) return false;
  ZIMCell* const one = (*shortSide)[1];
  ZIMCell* const other = (*shortSide)[2];
  // Without a parting body this is false for both supports, and the uneven sides are rejected.
  const auto isParting = [&](ZIMCell* iCell) { return _Parting && iCell && iCell->IsInBody(_Parting); };
  // The support appended is the one beside the parting element. With P in the parting body, {P, F}
  // against {F, G, H} becomes {P, F, F}; dropping the common F then leaves {P, F} against {G, H}.
  // If both lie in the parting body, the first test decides and the second support is doubled.
  if (isParting(one))
    shortSide->Append(other);
  else if (isParting(other))
    shortSide->Append(one);
  else
    return false;
  return true;
}

// ---- Sharpness -----------------------------------------------------------------------------------------------------

bool ZIMTopRibGenHealer::IsEdgeSharp(ZIMEdge* iEdge, ZIMFace* iFace1, ZIMFace* iFace2, double* oSharpness) const {
  ZIM_RETURN_IF_NULL(iEdge && iFace1 && iFace2 && _Factory && _Data && oSharpness, false);
  ZIMEdgeCurve* curve = iEdge->GetCurve();
  // An edge without a curve is an internal error and throws, whereas a null argument is reported
  // and answers false.
  if (!curve) ThrowRibbonInternalError();

  const ZIMEdgeCurveQuality quality(_Factory, _Data->GetSoftwareConfiguration(), curve, iEdge->GetPoint(kSideStart),
                                    iEdge->GetPoint(kSideEnd), iEdge->GetPCurve(iFace1), iEdge->GetPCurve(iFace2));
  double low = 0;
  double high = 0;
  // The extremes are signed, so the larger magnitude counts: a range from -0.03 to 0.01 gives
  // 0.03. It is handed back even when the edge is not sharp.
  quality.ComputeMinMaxAngle(low, high);
  *oSharpness = std::max(std::abs(low), std::abs(high));
  return *oSharpness >= kSharpAngle;
}

// This form relies on the edge's own sharpness evaluation and gives no angle, so it cannot tell
// whether kMaxHealedAngle is exceeded.
bool ZIMTopRibGenHealer::IsEdgeSharp(ZIMEdge* iEdge, ZIMFace* iFace1, ZIMFace* iFace2) const {
  ZIM_RETURN_IF_NULL(iEdge, false);
  return iEdge->GetSharpness(iFace1, iFace2, nullptr, nullptr, kSharpAngle).kind == kSharp;
}

// True means that the gaps were measured, not that one was found; what was found goes to the
// trace.
bool ZIMTopRibGenHealer::IsG0HealingNeededWithoutAttrib() {
  if (_G1ScarEdges.IsEmpty()) return false;
  ZIM_RETURN_IF_NULL(_BodyToHeal && _Data && _Factory, false);
  std::unique_ptr<ZIMComputeGap> gaps = ZIMCreateComputeGap(_Factory, *_Data, _BodyToHeal);
  ZIM_RETURN_IF_NULL(gaps, false);
  gaps->SetCells(ZIMListPtrZIMCell(_G1ScarEdges));
  gaps->SetMode(ZIMComputeGap::kEdgeTracesMode);
  gaps->Run();

  const double resolution = _Factory->GetResolution();
  int count = 0;
  for (ZIMEdge* edge : _G1ScarEdges) {
    const double gap = gaps->GetGap(edge);
    // A gap equal to the resolution still counts as closed.
    if (gap <= resolution) continue;
    ++count;
    Trace() << "TZO_GenHealer_10 : SharpEdge with G0 gap = Edge_" << edge->GetTag() << " : Gap = " << gap << "\n";
  }
  if (count != 0) Trace() << "TZO_GenHealer_11 : Number of sharp edges with G0 gap = " << count << "\n";
  return true;
}
