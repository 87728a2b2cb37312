// The sorting of the fillet operator's initialisations, its relation table and the forming of packets.

#include <cmath>
#include <variant>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMExtendedSuperEdge.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "fillet/operator/ZIMRibbonsReorder.h"
#include "fillet/operator/fillet_operator_errors.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMGeometry.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topops/ZIMFilletRadius.h"
#include "topops/ZIMTopPropagationEdge.h"

extern int ZIMFILTraceOn;

namespace {

/// Two radii are one when they differ by no more than the relative part of the larger and the absolute part.
bool SameRadius(double iOld, double iNew, ZIMGeoFactory* iFactory) {
  const double absolute = ZIMGetTolerance(iFactory).GetLengthEpsilon();
  const double relative = ZIMGetDefaultTolerance().GetRelativeEpsilon();
  return std::abs(iOld - iNew) <= std::max(std::abs(iOld), std::abs(iNew)) * relative + absolute;
}

ZIMEdgeRibbon* RibbonOf(ZIMRibInit* iInit) { return iInit ? iInit->GetRibbon() : nullptr; }

/// How many ends of the ribbons of a wire lie at the vertex: one at a free end, two where the wire passes.
int CountRibbonEndsAt(const ZIMListPtrZIMRibInit& iWire, const ZIMVertex* iVertex) {
  int count = 0;
  for (ZIMRibInit* init : iWire) {
    const ZIMEdgeRibbon* ribbon = RibbonOf(init);
    if (!ribbon) continue;
    count +=
        static_cast<int>(ribbon->GetStartVertex() == iVertex) + static_cast<int>(ribbon->GetEndVertex() == iVertex);
  }
  return count;
}

/// Moves every remaining initialisation of the first one's initial shell after it into the packet; answers that shell.
ZIMShell* TakeInitsOfShell(ZIMRibInit* iFirst, ZIMListPtrZIMRibInit& ioRemaining, ZIMListPtrZIMRibInit& oPacket) {
  oPacket.Append(iFirst);
  ZIMShell* shell = iFirst->GetInitialShell();
  for (int pos = 1; pos <= ioRemaining.Size();) {
    ZIMRibInit* other = ioRemaining[pos];
    if (other && other->GetInitialShell() == shell) {
      oPacket.Append(other);
      ioRemaining.RemovePosition(pos);
    } else {
      ++pos;
    }
  }
  return shell;
}

void TraceRadiiAndSeeds(const ZIMListPtrZIMEdgeRibbon& iRibbons, const ZIMListPtrZIMEdge& iSeedOf) {
  ZIMQRXOutput::GetOut() << "ZIMMultiRibbonFillet::Sort: radii and seed edges";
  for (int pos = 1; pos <= iSeedOf.Size(); ++pos) {
    ZIMListPtrZIMFilletRadius radii;
    iRibbons[pos]->GetRadii(radii);
    ZIMQRXOutput::GetOut() << " (" << (radii.IsEmpty() || !radii.First() ? 0. : radii.First()->GetRadius()) << ", "
                           << (iSeedOf[pos] ? iSeedOf[pos]->GetTag() : 0) << ")";
  }
  ZIMQRXOutput::GetOut() << "\n";
}

void TraceSeedOrder(const ZIMListPtrZIMEdge& iOrdered) {
  ZIMQRXOutput::GetOut() << "ZIMMultiRibbonFillet::Sort: new order of the seed edges";
  for (ZIMEdge* edge : iOrdered) ZIMQRXOutput::GetOut() << " " << edge->GetTag();
  ZIMQRXOutput::GetOut() << "\n";
}

/// The ordered seed edges: the ribbon at each position of the order gives the edge that its own initialisation
/// marked, if any; the marked edges that no position gave follow in their order.
ZIMListPtrZIMEdge OrderedSeedEdges(const ZIMRawCollint& iPositions, const ZIMListPtrZIMEdge& iSeedOf,
                                   const ZIMListPtrZIMEdge& iMarkedEdges) {
  ZIMListPtrZIMEdge ordered;
  for (int position = 1; position <= iMarkedEdges.Size(); ++position) {
    const int ribbon = iPositions.Locate(position);
    if (ribbon == 0 || ribbon > iSeedOf.Size()) continue;
    if (ZIMEdge* seed = iSeedOf[ribbon]) ordered.AppendIfAbsent(seed);
  }
  for (ZIMEdge* edge : iMarkedEdges) ordered.AppendIfAbsent(edge);
  return ordered;
}

}  // namespace

// ---- Marks on the seed edges ----------------------------------------------------------------------------------------

bool ZIMMultiRibbonFillet::MarkSeedEdge(ZIMRibInit* iInit) {
  ZIMEdgeRibbon* ribbon = RibbonOf(iInit);
  ZIM_RETURN_IF_NULL(ribbon, false);
  ZIMListPtrZIMFilletRadius radii;
  ribbon->GetRadii(radii);
  if (radii.IsEmpty()) throw ZIMTopOpInError("TopOpInPartingCannotBeUsed_ERR_6105");
  ZIMFilletRadius* first = radii.First();
  ZIM_RETURN_IF_NULL(first, false);

  ZIMEdge* seed = ZIMTopRibObject::ConvertToEdge(first->GetLocation());
  ZIM_RETURN_IF_NULL(seed, false);
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(seed, _InputBodies.IsEmpty() ? nullptr : _InputBodies.First(), faces);
  if (faces.Size() != 2) {
    if (ZIMFILTraceOn)
      ZIMQRXOutput::GetOut() << "ZIMMultiRibbonFillet::Sort: edge " << seed->GetTag()
                             << " rejected, it does not bound two faces\n";
    return false;
  }

  const ZIMAttributeValue* value = seed->GetAttribute(MultiRibbonKey);
  if (!value) {
    auto mark = std::make_unique<SeedEdgeMark>();
    mark->firstFace = faces[1];
    mark->secondFace = faces[2];
    mark->radius = first->GetRadius();
    mark->propagation = ribbon->GetPropagationMode();
    mark->init = iInit;
    seed->PutAttribute(MultiRibbonKey, static_cast<void*>(mark.get()));
    _MarkRecords.Append(std::move(mark));
    _MarkedEdges.Append(seed);
    return false;
  }
  // The edge is taken already: a specification equal to the earlier one is dropped, any other conflicts with it.
  const auto* mark = static_cast<const SeedEdgeMark*>(std::get<void*>(*value));
  ZIM_RETURN_IF_NULL(mark, false);
  const bool same = mark->firstFace == faces[1] && mark->secondFace == faces[2] &&
                    SameRadius(mark->radius, first->GetRadius(), seed->GetFactory()) &&
                    mark->propagation == ribbon->GetPropagationMode();
  return !same;
}

void ZIMMultiRibbonFillet::CleanUpAttributes() {
  for (ZIMEdge* edge : _MarkedEdges)
    if (edge && edge->GetAttribute(MultiRibbonKey)) edge->RemoveAttribute(MultiRibbonKey);
  _MarkedEdges.RemoveAll();
  _MarkRecords.RemoveAll();
}

// ---- Sort -----------------------------------------------------------------------------------------------------------

int ZIMMultiRibbonFillet::SplitAndMarkInits(ZIMListPtrZIMRibInit& oEdgeInits, ZIMListPtrZIMRibInit& oFaceFaceInits,
                                            ZIMListPtrZIMEdge& oSeedOf) {
  int conflicts = 0;
  for (const auto& init : _Inits) {
    if (!RibbonOf(init.get())) {
      oFaceFaceInits.Append(init.get());
      continue;
    }
    oEdgeInits.Append(init.get());
    const int marked = _MarkedEdges.Size();
    if (MarkSeedEdge(init.get())) ++conflicts;
    oSeedOf.Append(_MarkedEdges.Size() > marked ? _MarkedEdges.Last() : nullptr);
  }
  return conflicts;
}

void ZIMMultiRibbonFillet::Sort(ZIMListPtrZIMRibInit& oEdgeInits, ZIMListPtrZIMRibInit& oFaceFaceInits) {
  ZIMRibInit* firstInit = _Inits.IsEmpty() ? nullptr : _Inits.First().get();
  const bool vertexBlending =
      firstInit && firstInit->GetSkinOptions() && firstInit->GetSkinOptions()->GetVertexBlending();

  ZIMListPtrZIMEdge seedOf;
  if (SplitAndMarkInits(oEdgeInits, oFaceFaceInits, seedOf) != 0) {
    CleanUpAttributes();
    ThrowInternalError(kCodeBadRadius);
  }
  if (oEdgeInits.Size() < 2) {
    CleanUpAttributes();
    return;
  }

  ZIMListPtrZIMEdgeRibbon ribbons;
  for (ZIMRibInit* init : oEdgeInits) ribbons.Append(RibbonOf(init));
  // The reorder is a local: it goes also when an error passes, and the marks stay for the caller to remove.
  ZIMRibbonsReorder reorder(_InputBodies.IsEmpty() ? nullptr : _InputBodies.First(), _Config, _TrueMultiRibbon,
                            vertexBlending, _FilletIntersectionMode != 0);
  ZIMListPtrZIMExtendedSuperEdge order;
  ZIMRawCollint positions;
  reorder.ComputeOrder(ribbons, order, positions);
  if (vertexBlending) CheckVertexBlendCoherency(&reorder);
  if (ZIMFILTraceOn) TraceRadiiAndSeeds(ribbons, seedOf);

  const ZIMListPtrZIMEdge ordered = OrderedSeedEdges(positions, seedOf, _MarkedEdges);
  BuildRelations(ordered, order, positions, oEdgeInits);
  CleanUpAttributes();
  if (ZIMFILTraceOn) TraceSeedOrder(ordered);
}

void ZIMMultiRibbonFillet::BuildRelations(const ZIMListPtrZIMEdge& iOrdered, ZIMListPtrZIMExtendedSuperEdge& iOrder,
                                          const ZIMRawCollint& iPositions, ZIMListPtrZIMRibInit& oEdgeInits) {
  // The marked edges stay listed as they are, so that every mark is removed even when a step ends early.
  // The initialisations come in the order of the ribbons, which the positions follow.
  const ZIMListPtrZIMRibInit inputOrder = oEdgeInits;
  oEdgeInits.RemoveAll();
  _Relations.assign(static_cast<std::size_t>(iOrdered.Size()), InterBlendRelation{});
  _NbRelations = 0;
  const int count = iOrdered.Size();
  for (int k = 1; k <= count; ++k) {
    ZIMEdge* edge = iOrdered[k];
    const ZIMAttributeValue* value = edge->GetAttribute(MultiRibbonKey);
    ZIM_RETURN_IF_NULL(value);
    const auto* mark = static_cast<const SeedEdgeMark*>(std::get<void*>(*value));
    ZIM_RETURN_IF_NULL(mark && mark->init);
    oEdgeInits.Append(mark->init);
    InterBlendRelation& relation = _Relations[static_cast<std::size_t>(k - 1)];
    relation.init = mark->init;
    _NbRelations = k;

    const ZIMBlendParams* params = mark->init->GetSkinOptions();
    // Parameters that are not there ask for no automatic propagation.
    if (params && params->GetPropagAutoMode() == ZIMBlendParams::kPropagAutoStoppingFaces) {
      ZIMTopSharpness sharpness;
      if (ZIMEdgeRibbon* ribbon = RibbonOf(mark->init); ribbon && ribbon->GetSharpness(sharpness))
        relation.sharpness = sharpness.convexity;
    }
    // The super edge is that of the ribbon which marked this edge: a ribbon merged into another one shares its
    // super edge, and so its group, although its edge is ordered after every super edge.
    const int ribbon = inputOrder.Locate(mark->init);
    const int position = ribbon >= 1 && ribbon <= iPositions.Size() ? iPositions[ribbon] : 0;
    if (position < 1 || position > iOrder.Size()) continue;
    ZIMExtendedSuperEdge* superEdge = iOrder[position];
    ZIM_RETURN_IF_NULL(superEdge);
    ZIMListPtrZIMExtendedSuperEdge& stopsOn = superEdge->getListOfSAStopping();
    if (!stopsOn.IsEmpty() && (superEdge->isStop(0) || superEdge->isStop(1))) {
      for (ZIMExtendedSuperEdge* other : stopsOn) {
        const int t = iOrder.Locate(other);
        if (t == 0 || t > count) continue;
        relation.relatedEntries.Append(t);
        if (t >= k) _Relations[static_cast<std::size_t>(t - 1)].relatedEntries.Append(k);
      }
    }
    relation.nullSuperEdge = superEdge->IsNull();
    relation.superEdgeId = superEdge->getID();
  }
}

// ---- Packets --------------------------------------------------------------------------------------------------------

void ZIMMultiRibbonFillet::GetInitSpecificationsToBePerformed(ZIMListPtrZIMRibInit& ioRemaining,
                                                              ZIMListPtrZIMRibInit& oPacket, bool iGroupByShell,
                                                              ZIMShell*& oShell) {
  if (ioRemaining.IsEmpty()) return;
  ZIMRibInit* first = ioRemaining.First();
  ioRemaining.RemovePosition(1);

  if (iGroupByShell) {
    ZIM_RETURN_IF_NULL(first);
    oShell = TakeInitsOfShell(first, ioRemaining, oPacket);
    return;
  }

  const int own = FindRelation(first);
  const int group = own != 0 && _TrueMultiRibbon ? _Relations[static_cast<std::size_t>(own - 1)].superEdgeId : 0;
  if (group == 0) {
    oPacket.Append(first);
    return;
  }
  const bool chained = ChainWireGroup(first, own, group, oPacket);
  for (int k = 1; k <= _NbRelations; ++k) {
    InterBlendRelation& relation = _Relations[static_cast<std::size_t>(k - 1)];
    if (k == own || relation.superEdgeId != group) continue;
    relation.superEdgeId = 0;
    if (chained) ioRemaining.RemoveValue(relation.init);
  }
}

bool ZIMMultiRibbonFillet::ChainWireGroup(ZIMRibInit* iFirst, int iOwn, int iGroup, ZIMListPtrZIMRibInit& oPacket) {
  // The wire group: this initialisation, then every later one of the same super edge identifier.
  auto gatherGroup = [&]() {
    ZIMListPtrZIMRibInit members{iFirst};
    for (int k = iOwn + 1; k <= _NbRelations; ++k) {
      const InterBlendRelation& relation = _Relations[static_cast<std::size_t>(k - 1)];
      if (relation.superEdgeId == iGroup && relation.init != iFirst) members.Append(relation.init);
    }
    return members;
  };
  ZIMListPtrZIMRibInit candidates = gatherGroup();
  int budget = _NbRelations;
  bool chained = DefineWireOrderOfInits(candidates, oPacket, budget);
  if (chained) return true;
  if (AnyVariableFilletInTheWire(oPacket)) ThrowVariableSelection();
  oPacket.RemoveAll();
  if (HasLevel(ZIMQRXVersionLevel_MultiRibbonFillet_ReorderOfIndependantRibs, _Config,
               "ZIMMultiRibbonFillet::GetInitSpecificationsToBePerformed")) {
    candidates = gatherGroup();
    chained = DefineOrderOfInitsWithCommonFace(candidates, oPacket);
    if (!chained) oPacket.RemoveAll();
  }
  if (!chained) oPacket.Append(iFirst);
  return chained;
}

int ZIMMultiRibbonFillet::FindRelation(const ZIMRibInit* iInit) const {
  for (int k = 1; k <= _NbRelations; ++k)
    if (_Relations[static_cast<std::size_t>(k - 1)].init == iInit) return k;
  return 0;
}

bool ZIMMultiRibbonFillet::DefineWireOrderOfInits(ZIMListPtrZIMRibInit& ioCandidates, ZIMListPtrZIMRibInit& oOrdered,
                                                  int& ioBudget) {
  while (!ioCandidates.IsEmpty()) {
    ZIMRibInit* candidate = ioCandidates.First();
    ioCandidates.RemovePosition(1);
    ZIM_RETURN_IF_NULL(candidate, false);
    if (oOrdered.IsEmpty()) {
      oOrdered.Append(candidate);
      ZIMEdgeRibbon* ribbon = candidate->GetRibbon();
      ZIM_RETURN_IF_NULL(ribbon, false);
      if (ZIMTopPropagationEdge* chain = ribbon->GetSA())
        ribbon->SetRefElements(ribbon->IsInversed() ? &chain->GetSideTwoFaces() : &chain->GetSideOneFaces());
    } else if (LastInWireOrderOfInits(candidate, oOrdered) || FirstInWireOrderOfInits(candidate, oOrdered)) {
      ioBudget = _NbRelations;
    } else if (ioCandidates.Contains(candidate) || ioBudget == 0) {
      return false;
    } else {
      // It may meet the wire once others have joined it.
      ioCandidates.Append(candidate);
      --ioBudget;
    }
  }
  return true;
}

bool ZIMMultiRibbonFillet::LastInWireOrderOfInits(ZIMRibInit* iInit, ZIMListPtrZIMRibInit& ioOrdered) {
  return PlaceInWire(iInit, ioOrdered, true);
}

bool ZIMMultiRibbonFillet::FirstInWireOrderOfInits(ZIMRibInit* iInit, ZIMListPtrZIMRibInit& ioOrdered) {
  return PlaceInWire(iInit, ioOrdered, false);
}

bool ZIMMultiRibbonFillet::PlaceInWire(ZIMRibInit* iInit, ZIMListPtrZIMRibInit& ioOrdered, bool iAtEnd) {
  ZIM_RETURN_IF_NULL(iInit, false);
  ZIMEdgeRibbon* ribbon = iInit->GetRibbon();
  if (!ribbon) ThrowInternalError(kCodeBadRadius);
  ZIMTopPropagationEdge* chain = ribbon->GetSA();
  if (!chain) throw ZIMTopOpInError("TopOpInMultiRibbonInitialization_ERR_6101");
  ZIM_RETURN_IF_NULL(!ioOrdered.IsEmpty(), false);
  ZIMRibInit* neighbour = iAtEnd ? ioOrdered.Last() : ioOrdered.First();
  ZIM_RETURN_IF_NULL(neighbour, false);
  ZIMEdgeRibbon* neighbourRibbon = neighbour->GetRibbon();
  if (!neighbourRibbon) ThrowInternalError(kCodeBadRadius);

  // The free end of the wire on that side, and which end of the new chain meets it.
  const bool startsAtEnd = iAtEnd != neighbourRibbon->IsInversed();
  ZIMVertex* joint = startsAtEnd ? neighbourRibbon->GetStartVertex() : neighbourRibbon->GetEndVertex();
  ZIMVertex* straight = iAtEnd ? ribbon->GetEndVertex() : ribbon->GetStartVertex();
  ZIMVertex* reversed = iAtEnd ? ribbon->GetStartVertex() : ribbon->GetEndVertex();
  // A wire runs end to end: it may close on its other free end, but a ribbon that would branch at a vertex that the
  // wire already passes, or run into one, does not belong to it (three ribbons meeting at one corner).
  if (joint && (joint == straight || joint == reversed)) {
    const ZIMVertex* far = joint == straight ? reversed : straight;
    if (CountRibbonEndsAt(ioOrdered, joint) > 1 || CountRibbonEndsAt(ioOrdered, far) > 1) return false;
  }
  if (joint && joint == straight) {
    ribbon->SetRefElements(&chain->GetSideOneFaces());
  } else if (joint && joint == reversed) {
    ribbon->SetRefElements(&chain->GetSideTwoFaces());
    ribbon->SetInversion();
  } else {
    return false;
  }
  if (iAtEnd)
    ioOrdered.Append(iInit);
  else
    ioOrdered.InsertAt(1, iInit);
  return true;
}

bool ZIMMultiRibbonFillet::DefineOrderOfInitsWithCommonFace(ZIMListPtrZIMRibInit& ioCandidates,
                                                            ZIMListPtrZIMRibInit& oOrdered) {
  for (ZIMRibInit* candidate : ioCandidates) {
    ZIM_RETURN_IF_NULL(candidate && candidate->GetRibbon(), false);
    if (!candidate->GetRibbon()->IsSortedWithCommonFace()) return false;
  }
  for (ZIMRibInit* candidate : ioCandidates) {
    ZIMEdgeRibbon* ribbon = candidate->GetRibbon();
    ZIMTopPropagationEdge* chain = ribbon->GetSA();
    if (chain && !ribbon->GetRefElements())
      ribbon->SetRefElements(ribbon->IsInversed() ? &chain->GetSideTwoFaces() : &chain->GetSideOneFaces());
    oOrdered.Append(candidate);
  }
  ioCandidates.RemoveAll();
  return true;
}

bool ZIMMultiRibbonFillet::AnyVariableFilletInTheWire(const ZIMListPtrZIMRibInit& iInits) {
  for (ZIMRibInit* init : iInits) {
    ZIM_RETURN_IF_NULL(init, false);
    ZIMEdgeRibbon* ribbon = init->GetRibbon();
    ZIM_RETURN_IF_NULL(ribbon, false);
    if (ribbon->GetRibbonType() == ZIMEdgeRibbon::RibbonType::kEdgeFillet && ribbon->IsVariable() &&
        !ribbon->IsSortedWithCommonFace())
      return true;
  }
  return false;
}
