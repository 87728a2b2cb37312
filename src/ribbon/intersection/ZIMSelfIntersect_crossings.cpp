// Finding where the relimitation ribbons of one relimitation cross, and making each crossing an exit contact of the
// self-relimitation macro tool; coinciding crossings are then merged.

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMTolerance.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/intersection/ZIMLocalIntersectionCollection.h"
#include "ribbon/intersection/ZIMRibContactCouple.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"
#include "ribbon/intersection/self_intersection_utilities.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// One relimitation ribbon of the relimitation, with what the crossings need of it.
struct CrossingOperand {
  ZIMRlmRib* ribbon = nullptr;
  ZIMRlmMacroTool* macroTool = nullptr;
  int skin = 0;
  int first = 0;
  int last = 0;
};

/// False, reported, when the ribbon has no macro tool. A null ribbon throws the ribbon internal error.
bool ReadOperand(ZIMBlendRlm& iRelimitation, int iPosition, int iMode, CrossingOperand& oOperand) {
  oOperand.ribbon = Required(iRelimitation.GetRlmRib(iPosition));
  oOperand.macroTool = oOperand.ribbon->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(oOperand.macroTool, false);
  oOperand.skin = oOperand.macroTool->GetSkinToRlm();
  // From the relimitation loop, only the part exported last is looked at.
  const bool lastExported = iMode == ZIMSelfIntersect::kLastExportedParts;
  oOperand.first = lastExported ? oOperand.ribbon->LastExported(kAtStart) : oOperand.ribbon->GetStartOfRib();
  oOperand.last = lastExported ? oOperand.ribbon->LastExported(kAtEnd) : oOperand.ribbon->GetEndOfRib();
  return true;
}

/// Removes the positions from the three lists that were appended to together, from the last.
void RemovePositions(ZIMRawCollint iPositions, ZIMContactPairs& ioPairs, ZIMRawCollint& ioIndices1,
                     ZIMRawCollint& ioIndices2) {
  iPositions.RemoveDuplicates();
  iPositions.QuickSort();
  for (int rank = iPositions.Size(); rank >= 1; --rank) {
    const int position = iPositions[rank];
    ioPairs.RemovePosition(position);
    ioIndices1.RemovePosition(position);
    ioIndices2.RemovePosition(position);
  }
}

/// The exit contact of a connexion: where the end of one ribbon meets the start of the next, on their skins.
bool MakeConnexionContact(ZIMRlmRib* iRibbon, int iSide, ZIMSupContact& oContact) {
  ZIM_RETURN_IF_NULL(iRibbon, false);
  ZIMRlmMacroTool* macroTool = iRibbon->GetRlmMacroTool();
  const int index = iSide == kAtEnd ? iRibbon->GetEndOfRib() : iRibbon->GetStartOfRib();
  ZIM_RETURN_IF_NULL(macroTool && iRibbon->HasIndex(index), false);
  iRibbon->GetNuplet(index)->GetSupContact(iSide, ZIMTopRibPropagation::kNormal, macroTool->GetSkinToRlm(), &oContact);
  oContact.SetContactType(kContactOnBorder);
  oContact.SetLinkCell(oContact.GetTrackCell());
  oContact.SetTrackCell(nullptr);
  return true;
}

/// The end vertices of a crossing's pair.
std::array<const ZIMVertex*, 2> EndsOf(const ZIMContactPair& iPair) {
  return {iPair[0].GetEndVertex(), iPair[1].GetEndVertex()};
}

/// The places of the crossings' end vertices, by position in the lists, each read the first time that it is asked: no
/// vertex moves while the crossings are compared.
class EndPlaces {
 public:
  explicit EndPlaces(int iNbCrossings) : _Places(static_cast<std::size_t>(iNbCrossings) + 1) {}

  /// The place of iVertex, the end iEnd (0 or 1) of the crossing at iPosition.
  const ZIMMathPoint& Of(int iPosition, int iEnd, const ZIMVertex& iVertex) {
    std::optional<ZIMMathPoint>& place = _Places[static_cast<std::size_t>(iPosition)][static_cast<std::size_t>(iEnd)];
    if (!place) place = iVertex.GetMathPoint();
    return *place;
  }

 private:
  std::vector<std::array<std::optional<ZIMMathPoint>, 2>> _Places;
};

/// Whether the crossings at iPosition and iOther are one: an end vertex of one is an end vertex of the other, or lies
/// on it within the resolution. Null, reported, when a vertex has no macro point.
std::optional<bool> AreCoincident(const ZIMCrossingLists& iCrossings, int iPosition, int iOther, EndPlaces& ioPlaces,
                                  double iResolution) {
  const std::array<const ZIMVertex*, 2> ends = EndsOf(*iCrossings.pairs[iPosition]);
  const std::array<const ZIMVertex*, 2> otherEnds = EndsOf(*iCrossings.pairs[iOther]);
  bool isCoincident = false;
  for (const ZIMVertex* end : ends)
    for (const ZIMVertex* otherEnd : otherEnds) isCoincident = isCoincident || (end && end == otherEnd);
  for (int i = 0; i < 2 && !isCoincident; ++i) {
    for (int j = 0; j < 2 && !isCoincident; ++j) {
      if (!ends[i] || !otherEnds[j]) continue;
      ZIM_RETURN_IF_NULL(ends[i]->GetMacroPoint() && otherEnds[j]->GetMacroPoint(), std::nullopt);
      isCoincident = (ioPlaces.Of(iPosition, i, *ends[i]) - ioPlaces.Of(iOther, j, *otherEnds[j])).SquareNorm() <=
                     iResolution * iResolution;
    }
  }
  return isCoincident;
}

/// The crossing at iPosition and those after it up to iLast, not yet treated, that are one with it. Null, reported,
/// when a vertex has no macro point.
std::optional<ZIMRawCollint> GroupCoincident(const ZIMCrossingLists& iCrossings, int iPosition, int iLast,
                                             const ZIMRawCollint& iTreated, EndPlaces& ioPlaces, double iResolution) {
  ZIMRawCollint group = {iPosition};
  for (int other = iPosition + 1; other <= iLast; ++other) {
    if (iTreated.Contains(other)) continue;
    const std::optional<bool> isCoincident = AreCoincident(iCrossings, iPosition, other, ioPlaces, iResolution);
    if (!isCoincident) return std::nullopt;
    if (*isCoincident) group.Append(other);
  }
  return group;
}

/// Destroys the end vertices of the pair that the kept pair does not hold, once each; whether the pair had any.
bool DestroyLostVertices(ZIMTopologicalOperator& ioOperator, const ZIMContactPair& iPair,
                         const ZIMContactPair& iKeptPair, ZIMListPtrZIMVertex& ioDestroyed) {
  bool hasLostVertex = false;
  for (const ZIMSupContact& contact : iPair) {
    ZIMVertex* vertex = contact.GetEndVertex();
    if (!vertex || vertex == iKeptPair[0].GetEndVertex() || vertex == iKeptPair[1].GetEndVertex()) continue;
    hasLostVertex = true;
    if (ioDestroyed.Contains(vertex)) continue;
    ioOperator.DestroyVertex(vertex);
    ioDestroyed.Append(vertex);
  }
  return hasLostVertex;
}

/// Every crossing of the group but the kept one goes, with the vertices that it alone held; its pair is let go of and
/// its position listed as removed. False, reported, without the self relimitation's macro tool.
bool DropAllButKept(ZIMRlmMacroTool* ioSelfTool, ZIMGeoFactory* iFactory, const ZIMRawCollint& iGroup, int iKept,
                    ZIMCrossingLists& ioCrossings, ZIMListPtrZIMVertex& ioDestroyed, ZIMRawCollint& ioRemoved) {
  ZIM_RETURN_IF_NULL(ioSelfTool, false);
  ZIMTopologicalOperator topOperator(iFactory, ZIMTopData(ioSelfTool->GetSoftwareConfiguration()));
  const ZIMContactPair& keptPair = *ioCrossings.pairs[iKept];
  for (const int member : iGroup) {
    if (member == iKept) continue;
    ZIMContactPair* memberPair = ioCrossings.pairs[member];
    // The pair recorded the other way round must not outlive the vertex.
    if (DestroyLostVertices(topOperator, *memberPair, keptPair, ioDestroyed))
      ClearMirroredExitContact(*ioSelfTool, *memberPair, ioCrossings.pairs);
    LetGoOfPair(*ioSelfTool, memberPair);
    ioCrossings.pairs[member] = nullptr;
    ioRemoved.Append(member);
  }
  return true;
}

}  // namespace

void RemoveCrossings(ZIMRawCollint iPositions, ZIMCrossingLists& ioCrossings) {
  iPositions.RemoveDuplicates();
  iPositions.QuickSort();
  for (int rank = iPositions.Size(); rank >= 1; --rank) {
    const int position = iPositions[rank];
    ioCrossings.pairs.RemovePosition(position);
    ioCrossings.ribs1.RemovePosition(position);
    ioCrossings.ribs2.RemovePosition(position);
    ioCrossings.indices1.RemovePosition(position);
    ioCrossings.indices2.RemovePosition(position);
  }
}

/// One search of the crossings: the ribbons taken pair by pair, and the crossings that are to leave the lists at the
/// end, whose pairs are exit contacts, or deleted.
class ZIMSelfIntersect::CrossingSearch {
 public:
  CrossingSearch(ZIMSelfIntersect& ioOwner, int iMode, ZIMCrossingLists& ioCrossings)
      : owner(ioOwner), relimitation(*ioOwner._BlendRlm), mode(iMode), crossings(ioCrossings) {}

  /// Every ribbon against itself and each later one of its scar; false when a ribbon lacks its macro tool or
  /// topological operator. The crossings left out go from the lists.
  bool CrossAllRibbons();
  /// The crossings that the local intersections hold are added to the lists, and to ioExtra when given.
  bool AddLocalCrossings(ZIMContactPairs* ioExtra);
  /// Every connexion of the relimitation is a place where the self-relimitation ribbons stop too.
  bool StopAtConnexions();

 private:
  bool CrossRibbons(const CrossingOperand& iOne, const CrossingOperand& iTwo, bool iRemovesConfusions);
  /// The crossings from iNbBefore on that a local intersection explains are no crossings: their vertex and the
  /// overlaps at it go.
  void DropLocallyExplained(const CrossingOperand& iOne, const CrossingOperand& iTwo, int iNbBefore,
                            ZIMListPtrZIMEdge& ioConfusionEdges, ZIMTopologicalOperator& ioTopOperator);
  /// The crossings from iNbBefore on become exit contacts of the self-relimitation macro tool, in both orders.
  void MakeExitContacts(const CrossingOperand& iOne, const CrossingOperand& iTwo, int iNbBefore);

  ZIMSelfIntersect& owner;
  ZIMBlendRlm& relimitation;
  int mode;
  ZIMCrossingLists& crossings;
  ZIMRawCollint leftOut;
};

bool ZIMSelfIntersect::IntersectRibs(int iMode, ZIMCrossingLists& ioCrossings, ZIMContactPairs* ioExtra) {
  ZIM_RETURN_IF_NULL(_BlendRlm, false);
  CrossingSearch search(*this, iMode, ioCrossings);
  if (!search.CrossAllRibbons() || !search.AddLocalCrossings(ioExtra)) return false;
  if (ioCrossings.pairs.IsEmpty()) return false;
  if (!search.StopAtConnexions()) return false;
  RemoveUselessExitContacts(ioCrossings);
  return true;
}

bool ZIMSelfIntersect::CrossingSearch::CrossAllRibbons() {
  const int nbRibbons = relimitation.GetNumberOfRibs();
  // Each ribbon is read once, when it is first crossed: the crossings leave the ribbons and their ranges as they are.
  std::vector<std::optional<CrossingOperand>> operands(static_cast<std::size_t>(nbRibbons) + 1);
  const auto operandAt = [&](int iPosition) -> const CrossingOperand* {
    std::optional<CrossingOperand>& operand = operands[static_cast<std::size_t>(iPosition)];
    if (!operand && !ReadOperand(relimitation, iPosition, mode, operand.emplace())) return nullptr;
    return &*operand;
  };
  for (int first = 1; first <= nbRibbons; ++first) {
    const CrossingOperand* read = operandAt(first);
    if (!read) return false;
    const CrossingOperand& one = *read;
    const int scar = one.ribbon->GetNumScar();
    const bool removesConfusions = HasLevel(ZIMQRXVersionLevel_FilletFaceFace_RemoveConfusionsInSelfIntersection,
                                            one.macroTool->GetSoftwareConfiguration(), "IntersectRibs");
    if (removesConfusions && owner.GetTraceOption()) Trace("\nSelf-intersection NewConfusionTreatement");

    for (int second = first; second <= nbRibbons; ++second) {
      const CrossingOperand* other = operandAt(second);
      if (!other) return false;
      const CrossingOperand& two = *other;
      if (two.ribbon->GetNumScar() != scar || (mode == kLastExportedParts && scar == 0)) continue;
      if (one.first == 0 || one.last == 0 || two.first == 0 || two.last == 0) continue;
      if (!CrossRibbons(one, two, removesConfusions)) return false;
    }
  }
  RemovePositions(leftOut, crossings.pairs, crossings.indices1, crossings.indices2);
  return true;
}

bool ZIMSelfIntersect::CrossingSearch::CrossRibbons(const CrossingOperand& iOne, const CrossingOperand& iTwo,
                                                    bool iRemovesConfusions) {
  // The two ribbons meet where their tracks on the relimiting supports cross.
  ZIMIntersectRib intersector(iOne.ribbon, ZIMIntersectRib::kAllCrossings, iOne.first, iOne.last, 3 - iOne.skin,
                              ZIMIntersectRib::kNoSelection);
  intersector.SetVsRib(iTwo.ribbon, ZIMIntersectRib::kAllCrossings, iTwo.first, iTwo.last, 3 - iTwo.skin,
                       ZIMIntersectRib::kNoSelection);
  intersector.SetMacroTool(owner._MToolSelfRelim.get());
  ZIMTopRib* relimited = iOne.ribbon->GetRibToRelimit();
  if (relimited && relimited == iTwo.ribbon->GetRibToRelimit()) intersector.SetSameRibToRelimit(true);
  if (iRemovesConfusions) owner.SetConfusionManagement(intersector);

  const int nbBefore = crossings.pairs.Size();
  intersector.Run(crossings.pairs, crossings.indices1, crossings.indices2);
  ZIMListPtrZIMEdge confusionEdges;
  if (iRemovesConfusions) {
    owner.CheckConfusionManagement(intersector, confusionEdges);
  } else {
    intersector.GetConfusionEdges(confusionEdges);
  }
  ZIMTopRibMacroTool* ribbonMacroTool = iOne.ribbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(ribbonMacroTool, false);
  ZIMTopologicalOperator* topOperator = ribbonMacroTool->GetTopologicalOperator(nullptr, nullptr);
  ZIM_RETURN_IF_NULL(topOperator, false);

  if (owner._LocalIntersections) DropLocallyExplained(iOne, iTwo, nbBefore, confusionEdges, *topOperator);
  MakeExitContacts(iOne, iTwo, nbBefore);
  return true;
}

void ZIMSelfIntersect::CrossingSearch::DropLocallyExplained(const CrossingOperand& iOne, const CrossingOperand& iTwo,
                                                            int iNbBefore, ZIMListPtrZIMEdge& ioConfusionEdges,
                                                            ZIMTopologicalOperator& ioTopOperator) {
  for (int position = iNbBefore + 1; position <= crossings.pairs.Size();) {
    ZIMContactPair* pair = crossings.pairs[position];
    ZIMRibContactCouple couple(iOne.ribbon, iTwo.ribbon, pair, crossings.indices1[position],
                               crossings.indices2[position]);
    if (!owner._LocalIntersections->IsContactInvalid(&couple)) {
      ++position;
      continue;
    }
    if (ZIMVertex* vertex = (*pair)[0].GetEndVertex()) {
      for (int edge = 1; edge <= ioConfusionEdges.Size();) {
        ZIMEdge* overlap = ioConfusionEdges[edge];
        if (!overlap || !vertex->IsOnBoundaryOf(overlap)) {
          ++edge;
          continue;
        }
        ioConfusionEdges.RemovePosition(edge);
        ioTopOperator.DestroyEdge(overlap);
      }
      const auto bounds = [vertex](ZIMCell* iTrack) { return iTrack && vertex->IsOnBoundaryOf(iTrack); };
      if (!bounds((*pair)[0].GetTrackCell()) && !bounds((*pair)[1].GetTrackCell())) ioTopOperator.DestroyVertex(vertex);
    }
    RemovePositions({position}, crossings.pairs, crossings.indices1, crossings.indices2);
    delete pair;
  }
}

void ZIMSelfIntersect::CrossingSearch::MakeExitContacts(const CrossingOperand& iOne, const CrossingOperand& iTwo,
                                                        int iNbBefore) {
  std::unique_ptr<ZIMRlmMacroTool>& selfRelimitation = owner._MToolSelfRelim;
  for (int position = iNbBefore + 1; position <= crossings.pairs.Size(); ++position) {
    relimitation.SetSplitSkinToRlm();
    if (!selfRelimitation) owner.CreateMacroTool(iOne.ribbon, iOne.skin, iTwo.ribbon, iTwo.skin);
    ZIMContactPair* pair = crossings.pairs[position];
    (*pair)[0].AddRefOnEndVertex(selfRelimitation.get(), true);
    if ((*pair)[1].GetEndVertex() != (*pair)[0].GetEndVertex())
      (*pair)[1].AddRefOnEndVertex(selfRelimitation.get(), true);
    // The same crossing seen from the second ribbon stops the self-relimitation ribbons too.
    auto mirror = std::make_unique<ZIMContactPair>(ZIMContactPair{(*pair)[1], (*pair)[0]});
    if (!selfRelimitation->SetExitContact(std::unique_ptr<ZIMContactPair>(pair))) {
      // Refused, and deleted: the crossing is in no list, and later intersectors must not read the pair.
      crossings.pairs[position] = nullptr;
      leftOut.Append(position);
      continue;
    }
    selfRelimitation->SetExitContact(std::move(mirror));
    if ((*pair)[0].GetBaseCell() == (*pair)[1].GetBaseCell()) {
      crossings.ribs1.Append(iOne.ribbon);
      crossings.ribs2.Append(iTwo.ribbon);
    } else {
      leftOut.Append(position);
    }
  }
}

bool ZIMSelfIntersect::CrossingSearch::AddLocalCrossings(ZIMContactPairs* ioExtra) {
  if (!owner._LocalIntersections) return true;
  ZIMListPtrZIMRibContactCouple couples;
  owner._LocalIntersections->GetCouples(couples);
  for (ZIMRibContactCouple* couple : couples) {
    ZIM_RETURN_IF_NULL(couple, false);
    const int position = couple->FillInContactArrays(crossings, owner._MToolSelfRelim.get());
    if (ioExtra && position != 0) ioExtra->Append(crossings.pairs[position]);
  }
  return true;
}

bool ZIMSelfIntersect::CrossingSearch::StopAtConnexions() {
  for (int connexion = 1; connexion <= relimitation.GetNbConnexion(); ++connexion) {
    ZIMRlmRib* ending = nullptr;
    ZIMRlmRib* starting = nullptr;
    relimitation.GetConnexion(connexion, ending, starting);
    auto pair = std::make_unique<ZIMContactPair>(2);
    if (!MakeConnexionContact(ending, kAtEnd, (*pair)[0]) || !MakeConnexionContact(starting, kAtStart, (*pair)[1]))
      return false;
    ZIM_RETURN_IF_NULL(owner._MToolSelfRelim, false);
    (*pair)[0].AddRefOnEndVertex(owner._MToolSelfRelim.get(), true);
    if ((*pair)[1].GetEndVertex() != (*pair)[0].GetEndVertex())
      (*pair)[1].AddRefOnEndVertex(owner._MToolSelfRelim.get(), true);
    owner._MToolSelfRelim->SetExitContact(std::move(pair));
  }
  return true;
}

void ZIMSelfIntersect::CreateMacroTool(ZIMRlmRib* iFirst, int iFirstSkin, ZIMRlmRib* iSecond, int iSecondSkin) {
  ZIMRlmMacroTool* first = iFirst->GetRlmMacroTool();
  ZIMRlmMacroTool* second = iSecond->GetRlmMacroTool();
  auto macroTool = std::make_unique<ZIMRlmMacroTool>(first->GetSoftwareConfiguration());
  const ZIMListPtrZIMBody bodies = {first->GetSupportBody(iFirstSkin, 0), second->GetSupportBody(iSecondSkin, 0)};
  const ZIMListPtrZIMDomain domains = {first->GetSupportDomain(iFirstSkin, nullptr, 0),
                                       second->GetSupportDomain(iSecondSkin, nullptr, 0)};
  // Its two supports are the two skins; neither is the skin to relimit.
  macroTool->Set(first->GetCreationBody(), 0, kSolIn, &bodies, &domains, nullptr, nullptr, false);
  macroTool->SetMasterOperator(this);
  macroTool->SetRibTopOp(_RibTopOp);
  _MToolSelfRelim = std::move(macroTool);
}

void ZIMSelfIntersect::RemoveUselessExitContacts(ZIMCrossingLists& ioCrossings) {
  const int nbCrossings = ioCrossings.GetNbCrossings();
  if (nbCrossings < 2) return;
  ZIMRlmRib* firstRibbon = Required(ioCrossings.ribs1[1]);
  ZIMTopRibMacroTool* ribbonMacroTool = firstRibbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(ribbonMacroTool);
  ZIMGeoFactory* factory = Required(Required(ribbonMacroTool->GetCreationBody())->GetFactory());
  const double resolution = ZIMGetTolerance(factory).GetResolution();

  ZIMRawCollint treated, removed;
  ZIMListPtrZIMVertex destroyed;
  EndPlaces places(nbCrossings);
  // Whatever happens, the lists lose the crossings whose pairs went.
  struct Compaction {
    ZIMRawCollint& positions;
    ZIMCrossingLists& crossings;
    ~Compaction() { RemoveCrossings(positions, crossings); }
  } const compaction{removed, ioCrossings};

  // Of each group of crossings that are one, only the one that ComputeRedondantContactToKeep names stays.
  for (int position = 1; position < nbCrossings; ++position) {
    if (treated.Contains(position)) continue;
    const std::optional<ZIMRawCollint> group =
        GroupCoincident(ioCrossings, position, nbCrossings, treated, places, resolution);
    if (!group) return;
    if (group->Size() >= 2) {
      const int kept = ComputeRedondantContactToKeep(*group, ioCrossings);
      if (kept != 0 && !DropAllButKept(_MToolSelfRelim.get(), factory, *group, kept, ioCrossings, destroyed, removed))
        return;
    }
    treated.Append(*group);
  }
}

int ZIMSelfIntersect::ComputeRedondantContactToKeep(const ZIMRawCollint& iGroup, ZIMCrossingLists& ioCrossings) {
  int candidate = 0;
  for (const int position : iGroup) {
    const ZIMContactPair& pair = *ioCrossings.pairs[position];
    const auto leavesByEdge = [](const ZIMSupContact& iContact) {
      return iContact.GetLinkCell() && iContact.GetLinkCell()->GetDimension() == kEdgeDimension;
    };
    if (!leavesByEdge(pair[0]) && !leavesByEdge(pair[1])) continue;
    if (candidate != 0) return 0;
    candidate = position;
  }
  return candidate;
}
