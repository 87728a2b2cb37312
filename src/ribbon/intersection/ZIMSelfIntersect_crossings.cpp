// Finding where the relimitation ribbons of one relimitation cross, and making each crossing an exit contact of the
// self-relimitation macro tool; coinciding crossings are then merged.

#include <algorithm>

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
  oOperand.first = iMode == 0 ? oOperand.ribbon->LastExported(kAtStart) : oOperand.ribbon->GetStartOfRib();
  oOperand.last = iMode == 0 ? oOperand.ribbon->LastExported(kAtEnd) : oOperand.ribbon->GetEndOfRib();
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

/// Removes the crossings at the positions from all five lists.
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

}  // namespace

bool ZIMSelfIntersect::IntersectRibs(int iMode, ZIMCrossingLists& ioCrossings, ZIMContactPairs* ioExtra) {
  ZIM_RETURN_IF_NULL(_BlendRlm, false);
  const int nbRibbons = _BlendRlm->GetNumberOfRibs();
  // Crossings to take out of the contact and index lists at the end; their pairs are exit contacts, or deleted.
  ZIMRawCollint leftOut;

  for (int first = 1; first <= nbRibbons; ++first) {
    CrossingOperand one;
    if (!ReadOperand(*_BlendRlm, first, iMode, one)) return false;
    const int scar = one.ribbon->GetNumScar();
    const bool removesConfusions = HasLevel(ZIMQRXVersionLevel_FilletFaceFace_RemoveConfusionsInSelfIntersection,
                                            one.macroTool->GetSoftwareConfiguration(), "IntersectRibs");
    if (removesConfusions && GetTraceOption()) Trace("\nSelf-intersection NewConfusionTreatement");

    for (int second = first; second <= nbRibbons; ++second) {
      CrossingOperand two;
      if (!ReadOperand(*_BlendRlm, second, iMode, two)) return false;
      if (two.ribbon->GetNumScar() != scar || (iMode == 0 && scar == 0)) continue;
      if (one.first == 0 || one.last == 0 || two.first == 0 || two.last == 0) continue;

      // The two ribbons meet where their tracks on the relimiting supports cross.
      ZIMIntersectRib intersector(one.ribbon, 0, one.first, one.last, 3 - one.skin, 0);
      intersector.SetVsRib(two.ribbon, 0, two.first, two.last, 3 - two.skin, 0);
      intersector.SetMacroTool(_MToolSelfRelim.get());
      ZIMTopRib* relimited = one.ribbon->GetRibToRelimit();
      if (relimited && relimited == two.ribbon->GetRibToRelimit()) intersector.SetSameRibToRelimit(true);
      if (removesConfusions) SetConfusionManagement(intersector);

      const int nbBefore = ioCrossings.pairs.Size();
      intersector.Run(ioCrossings.pairs, ioCrossings.indices1, ioCrossings.indices2);
      ZIMListPtrZIMEdge confusionEdges;
      if (removesConfusions) {
        CheckConfusionManagement(intersector, confusionEdges);
      } else {
        intersector.GetConfusionEdges(confusionEdges);
      }
      ZIMTopRibMacroTool* ribbonMacroTool = one.ribbon->GetMacroTool();
      ZIM_RETURN_IF_NULL(ribbonMacroTool, false);
      ZIMTopologicalOperator* topOperator = ribbonMacroTool->GetTopologicalOperator(nullptr, nullptr);
      ZIM_RETURN_IF_NULL(topOperator, false);

      if (_LocalIntersections) {
        // Crossings that a local intersection explains are no crossings: their vertex and overlaps go.
        for (int position = nbBefore + 1; position <= ioCrossings.pairs.Size();) {
          ZIMContactPair* pair = ioCrossings.pairs[position];
          ZIMRibContactCouple couple(one.ribbon, two.ribbon, pair, ioCrossings.indices1[position],
                                     ioCrossings.indices2[position]);
          if (!_LocalIntersections->IsContactInvalid(&couple)) {
            ++position;
            continue;
          }
          if (ZIMVertex* vertex = (*pair)[0].GetEndVertex()) {
            for (int edge = 1; edge <= confusionEdges.Size();) {
              ZIMEdge* overlap = confusionEdges[edge];
              if (!overlap || !vertex->IsOnBoundaryOf(overlap)) {
                ++edge;
                continue;
              }
              confusionEdges.RemovePosition(edge);
              topOperator->DestroyEdge(overlap);
            }
            const auto bounds = [vertex](ZIMCell* iTrack) { return iTrack && vertex->IsOnBoundaryOf(iTrack); };
            if (!bounds((*pair)[0].GetTrackCell()) && !bounds((*pair)[1].GetTrackCell()))
              topOperator->DestroyVertex(vertex);
          }
          RemovePositions({position}, ioCrossings.pairs, ioCrossings.indices1, ioCrossings.indices2);
          delete pair;
        }
      }

      for (int position = nbBefore + 1; position <= ioCrossings.pairs.Size(); ++position) {
        _BlendRlm->SetSplitSkinToRlm();
        if (!_MToolSelfRelim) CreateMacroTool(one.ribbon, one.skin, two.ribbon, two.skin);
        ZIMContactPair* pair = ioCrossings.pairs[position];
        (*pair)[0].AddRefOnEndVertex(_MToolSelfRelim.get(), true);
        if ((*pair)[1].GetEndVertex() != (*pair)[0].GetEndVertex())
          (*pair)[1].AddRefOnEndVertex(_MToolSelfRelim.get(), true);
        // The same crossing seen from the second ribbon stops the self-relimitation ribbons too.
        auto mirror = std::make_unique<ZIMContactPair>(ZIMContactPair{(*pair)[1], (*pair)[0]});
        if (!_MToolSelfRelim->SetExitContact(std::unique_ptr<ZIMContactPair>(pair))) {
          // Refused, and deleted: the crossing is in no list, and later intersectors must not read the pair.
          ioCrossings.pairs[position] = nullptr;
          leftOut.Append(position);
          continue;
        }
        _MToolSelfRelim->SetExitContact(std::move(mirror));
        if ((*pair)[0].GetBaseCell() == (*pair)[1].GetBaseCell()) {
          ioCrossings.ribs1.Append(one.ribbon);
          ioCrossings.ribs2.Append(two.ribbon);
        } else {
          leftOut.Append(position);
        }
      }
    }
  }
  RemovePositions(leftOut, ioCrossings.pairs, ioCrossings.indices1, ioCrossings.indices2);

  if (_LocalIntersections) {
    ZIMListPtrZIMRibContactCouple couples;
    _LocalIntersections->GetCouples(couples);
    for (ZIMRibContactCouple* couple : couples) {
      ZIM_RETURN_IF_NULL(couple, false);
      const int position = couple->FillInContactArrays(ioCrossings, _MToolSelfRelim.get());
      if (ioExtra && position != 0) ioExtra->Append(ioCrossings.pairs[position]);
    }
  }
  if (ioCrossings.pairs.IsEmpty()) return false;

  // Every connexion of the relimitation is a place where the self-relimitation ribbons stop too.
  for (int connexion = 1; connexion <= _BlendRlm->GetNbConnexion(); ++connexion) {
    ZIMRlmRib* ending = nullptr;
    ZIMRlmRib* starting = nullptr;
    _BlendRlm->GetConnexion(connexion, ending, starting);
    auto pair = std::make_unique<ZIMContactPair>(2);
    if (!MakeConnexionContact(ending, kAtEnd, (*pair)[0]) || !MakeConnexionContact(starting, kAtStart, (*pair)[1]))
      return false;
    ZIM_RETURN_IF_NULL(_MToolSelfRelim, false);
    (*pair)[0].AddRefOnEndVertex(_MToolSelfRelim.get(), true);
    if ((*pair)[1].GetEndVertex() != (*pair)[0].GetEndVertex())
      (*pair)[1].AddRefOnEndVertex(_MToolSelfRelim.get(), true);
    _MToolSelfRelim->SetExitContact(std::move(pair));
  }
  RemoveUselessExitContacts(ioCrossings);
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
  // Whatever happens, the lists lose the crossings whose pairs went.
  struct Compaction {
    ZIMRawCollint& positions;
    ZIMCrossingLists& crossings;
    ~Compaction() { RemoveCrossings(positions, crossings); }
  } const compaction{removed, ioCrossings};

  for (int position = 1; position < nbCrossings; ++position) {
    if (treated.Contains(position)) continue;
    const ZIMContactPair& pair = *ioCrossings.pairs[position];
    const ZIMVertex* ends[2] = {pair[0].GetEndVertex(), pair[1].GetEndVertex()};

    ZIMRawCollint group = {position};
    for (int other = position + 1; other <= nbCrossings; ++other) {
      if (treated.Contains(other)) continue;
      const ZIMContactPair& otherPair = *ioCrossings.pairs[other];
      const ZIMVertex* otherEnds[2] = {otherPair[0].GetEndVertex(), otherPair[1].GetEndVertex()};
      bool isCoincident = false;
      for (const ZIMVertex* end : ends)
        for (const ZIMVertex* otherEnd : otherEnds) isCoincident = isCoincident || (end && end == otherEnd);
      for (int i = 0; i < 2 && !isCoincident; ++i) {
        for (int j = 0; j < 2 && !isCoincident; ++j) {
          if (!ends[i] || !otherEnds[j]) continue;
          ZIM_RETURN_IF_NULL(ends[i]->GetMacroPoint() && otherEnds[j]->GetMacroPoint());
          isCoincident =
              (ends[i]->GetMathPoint() - otherEnds[j]->GetMathPoint()).SquareNorm() <= resolution * resolution;
        }
      }
      if (isCoincident) group.Append(other);
    }

    if (group.Size() >= 2) {
      const int kept = ComputeRedondantContactToKeep(group, ioCrossings);
      if (kept != 0) {
        ZIM_RETURN_IF_NULL(_MToolSelfRelim);
        ZIMTopologicalOperator topOperator(factory, ZIMTopData(_MToolSelfRelim->GetSoftwareConfiguration()));
        const ZIMContactPair& keptPair = *ioCrossings.pairs[kept];
        for (const int member : group) {
          if (member == kept) continue;
          ZIMContactPair* memberPair = ioCrossings.pairs[member];
          bool hasLostVertex = false;
          for (const ZIMSupContact& contact : *memberPair) {
            ZIMVertex* vertex = contact.GetEndVertex();
            if (!vertex || vertex == keptPair[0].GetEndVertex() || vertex == keptPair[1].GetEndVertex()) continue;
            hasLostVertex = true;
            if (destroyed.Contains(vertex)) continue;
            topOperator.DestroyVertex(vertex);
            destroyed.Append(vertex);
          }
          // The pair recorded the other way round must not outlive the vertex.
          if (hasLostVertex) ClearMirroredExitContact(*_MToolSelfRelim, *memberPair, ioCrossings.pairs);
          if (const int exit = FindExitContact(*_MToolSelfRelim, memberPair)) {
            _MToolSelfRelim->ClearExitContact(exit);
          } else {
            delete memberPair;
          }
          ioCrossings.pairs[member] = nullptr;
          removed.Append(member);
        }
      }
    }
    treated.Append(group);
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
