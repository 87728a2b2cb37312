// The chord-length end of a fillet ribbon: where the fillet reaches the end vertex of its chain while a support goes on
// in several ways, each support gets a target at that vertex and the ribbon is deformed over the chord of its last
// section.

#include "fillet/ends/ZIMSmartChordLength.h"

#include <array>
#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCloneManager.h"
#include "math/ZIMTolerance.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/edge_lengths.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

// Ends a ribbon at the vertex that closes its edge chain, by giving each rolling support a target
// there. ComputeTargetDef runs through the refusals, sends a branching support along its shell's
// edges and gives the other side the track of a planar ribbon. It leaves _ChordLength, _StartIndex
// and _LastIndices to PrepareRibbon, which therefore has to run after it. _EndVertex links the two
// kinds of target: a contact already on the chain's vertex supplies it, otherwise it is cloned at
// first need.
ZIMSmartChordLength::ZIMSmartChordLength(ZIMBlendRib* iRib, int iDirection) : ZIMSmartTargetRibEnd(iRib, iDirection) {}

ZIMSmartChordLength::~ZIMSmartChordLength() {
  // Only the pointer is dropped; a vertex cloned by GetStartVertex is not removed here.
  _EndVertex = nullptr;
  _ChordLength = 0;
}

int ZIMSmartChordLength::GetType() const { return kChordLength; }

int ZIMSmartChordLength::ComputeTargetDef() {
  // A missing link refuses the strategy: answering 0 would make it apply.
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool && _Factory, kClosedRibbon);
  if (_Rib->IsClosed()) return kClosedRibbon;

  const int last = _Rib->GetLastIn(_Direction);
  if (last == 0) return kNoLastSectionIn;
  ZIMTopRibNuplet* section = _Rib->GetNuplet(last);
  const std::array<int, 2> positions = GetRollingPositions();
  std::array<ZIMSupContact, 2> contacts;
  for (int k = 0; k < 2; ++k)
    section->GetSupContact(_Direction, ZIMTopRibPropagation::kNormal, positions[k], &contacts[k]);
  // Two contacts without end vertex compare equal too and are refused here; a single missing one
  // is caught further down as kNoContactPoints.
  if (contacts[0].GetEndVertex() == contacts[1].GetEndVertex()) return kSameEndVertex;

  ZIMVertex* joint = FindChainEndVertex();
  if (!joint) return kNoChainEnd;
  std::array<bool, 2> flags = FindBranchingSupports(section, positions);
  if (!flags[0] && !flags[1]) return kSingleCandidates;
  // The flags change meaning here: before the call they mark branching supports, after it the
  // sides that need no planar ribbon. With {true, true} and no path found on side 0 they become
  // {false, true}, and side 0 gets a planar ribbon below.
  TargetPathsToJoint(contacts, joint, flags);
  if (!flags[0] && !flags[1]) return kNoPath;

  ZIMVertex* ends[2] = {contacts[0].GetEndVertex(), contacts[1].GetEndVertex()};
  if (!ends[0] || !ends[1]) return kNoContactPoints;
  const ZIMMathPoint points[2] = {ends[0]->GetMathPoint(), ends[1]->GetMathPoint()};
  const ZIMMathPoint jointPoint = joint->GetMathPoint();
  _ChordLength = points[0].DistanceTo(points[1]);
  // The refusals up to kNoContactPoints return before this step; kPlanarRibFailed and kNoPlanarRib
  // can still follow it.
  CloneRibEndEdges();

  // The other supports get the end of a planar ribbon from V to their contact.
  for (int k = 0; k < 2; ++k) {
    if (flags[k]) continue;
    const int refusal =
        TargetPlanarRib(k, section->GetSupp(positions[k]), positions[k], contacts[k], joint, points[k] - jointPoint);
    if (refusal != kApplies) return refusal;
  }

  _StartIndex = last;
  // Both sides end at the last section in. PrepareRibbon walks from _StartIndex to these indices,
  // so they bound the deformed range.
  _LastIndices = {last, last};
  SetEdgeOrder(1);
  return kApplies;
}

ZIMVertex* ZIMSmartChordLength::FindChainEndVertex() const {
  ZIMEdgeRibbon* chain = _MacroTool->GetSA();
  if (!chain) return nullptr;
  const bool alongChain = IsAtChainEnd();
  ZIMListPtrZIMEdge* chainEdges = chain->GetMacroEdge(false);
  if (!chainEdges || chainEdges->IsEmpty() || chain->GetOriEdge().IsEmpty()) return nullptr;
  // The chain's last edge goes with its end vertex, its first edge with its start vertex. The
  // border test below refuses a chain whose edge list and vertices do not agree at this end.
  ZIMEdge* chainEnd = alongChain ? chainEdges->Last() : chainEdges->First();
  ZIMVertex* joint = alongChain ? chain->GetEndVertex() : chain->GetStartVertex();
  if (!joint || !chainEnd || !TopologicalBasic::IsOnBorder(joint, chainEnd)) return nullptr;
  return joint;
}

std::array<bool, 2> ZIMSmartChordLength::FindBranchingSupports(ZIMTopRibNuplet* iSection,
                                                               const std::array<int, 2>& iPositions) {
  ZIMTopRibNupletCand* candidates =
      _Rib->GetSupportCandidates(_Direction, ZIMTopRibPropagation::kCoarse, iSection, false);
  std::array<bool, 2> flags = {false, false};
  // Without a candidate list both flags stay false, which the caller answers with
  // kSingleCandidates. One candidate is a plain continuation; two or more are a branching.
  for (int k = 0; k < 2; ++k) flags[k] = candidates && candidates->GetNbSupportCandidates(iPositions[k]) > 1;
  return flags;
}

void ZIMSmartChordLength::TargetPathsToJoint(const std::array<ZIMSupContact, 2>& iContacts, ZIMVertex* iJoint,
                                             std::array<bool, 2>& ioFlags) {
  for (int k = 0; k < 2; ++k) {
    if (!ioFlags[k]) continue;
    ZIMCell* link = iContacts[k].GetLinkCell();
    auto* base = ZIMCast<ZIMFace>(iContacts[k].GetBaseCell());
    // The contact already stands on the chain's vertex, so no path is needed and the flag stays
    // set. Its end vertex becomes the start of the other side's planar ribbon, which is why this
    // runs before TargetPlanarRib.
    if (link == iJoint)
      _EndVertex = iContacts[k].GetEndVertex();
    else if (link && base)
      ioFlags[k] = BuildPathOnSupport(k, link, iContacts[k].GetEndVertex(), base, iJoint);
  }
}

int ZIMSmartChordLength::TargetPlanarRib(int iSide, ZIMTopRibSupport* iSupport, int iPosition,
                                         const ZIMSupContact& iContact, ZIMVertex* iJoint,
                                         const ZIMMathVector& iPlaneNormal) {
  const int side = iSide == 0 ? kBackward : kForward;
  try {
    std::unique_ptr<ZIMPlanarRibMaker> maker = MakePlanarRibMaker(iPosition, iPlaneNormal, side);
    for (ZIMFace* face : FacesRoundJoint(iJoint, ZIMCast<ZIMFace>(iSupport->GetSuppCell()))) {
      // One maker serves all faces, so it is cleaned before each try to drop the start and exit of
      // the face before.
      maker->Clean();
      maker->SetInit(GetStartVertex(iJoint), face, iJoint, nullptr, 1);
      maker->SetExit(iContact);
      maker->Run(true);
      if (!maker->ReadRib() || !maker->WasExitReached(nullptr)) continue;
      // The ribbon is owned here and deleted on return, so its track has to be collected before
      // the function ends.
      std::unique_ptr<ZIMRlmRib> planar = maker->GetRib();
      CollectTrackTarget(planar.get(), _MacroTool->GetPosRolling(1), iSide, side);
      for (int support = 1; support <= 2; ++support) planar->UnsetCutting(support, false, false, false, false, true);
      return kApplies;
    }
    // Also the answer when there is no face round the vertex at all.
    return kNoPlanarRib;
  } catch (const ZIMError& error) {
    // An error that the filtered flush accepts becomes a refusal, so the next strategy can be
    // tried; any other is rethrown unchanged.
    if (FilteredFlush(error)) return kPlanarRibFailed;
    throw;
  }
}

ZIMListPtrZIMFace ZIMSmartChordLength::FacesRoundJoint(ZIMVertex* iJoint, ZIMFace* iOwnFace) const {
  ZIMListPtrZIMCell around;
  TopologicalBasic::GetAllBnddCell(iJoint, _MacroTool->GetCreationBody(), around);
  ZIMListPtrZIMFace faces;
  for (ZIMCell* cell : around)
    if (auto* face = ZIMCast<ZIMFace>(cell)) faces.Append(face);
  // The own face is moved only if it is among the faces found, so no foreign face enters the list.
  // Positions count from 1: {A, B, C} with own face C becomes {C, A, B}.
  if (iOwnFace && faces.Contains(iOwnFace)) {
    faces.RemoveValue(iOwnFace);
    faces.InsertAt(1, iOwnFace);
  }
  return faces;
}

ZIMVertex* ZIMSmartChordLength::GetStartVertex(ZIMVertex* iJoint) {
  // The vertex is kept, so tries on several faces start from the same clone instead of making one
  // each.
  if (!_EndVertex) {
    ZIMCloneManager clones(_Factory);
    clones.Add(iJoint);
    clones.Run();
    _EndVertex = clones.ReadImage(iJoint);
  }
  return _EndVertex;
}

int ZIMSmartChordLength::PrepareRibbon() {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool, 0);
  // A chord of 10 asks for a length of 10 with a margin of 2.
  LocateStartAtLength(_ChordLength, 0.2 * _ChordLength, true);

  // A side whose tracks twist, or shrink below 1.5 tolSide, near the end is deformed.
  const double shortTrack = 1.5 * ZIMGetTolerance(_Factory).GetResolution();
  for (int k = 0; k < 2; ++k) {
    const int position = _MacroTool->GetPosRolling(k + 1);
    // The loop has no condition of its own: it ends after the side's last section, or at the first
    // index without a blend section, which also stops a walk that misses the last index.
    for (int index = _StartIndex;; index += _Direction) {
      auto* section = ToBlendNuplet(_Rib->HasIndex(index) ? _Rib->GetNuplet(index) : nullptr);
      if (section) {
        int twist = 0;
        // The twist counts only for the support it is reported on, so a twist on one support does
        // not activate the other side.
        const bool twisted = section->IsTwisted(&twist) && twist == position;
        if (twisted || GetTrackLengthOnSupport(section, position) < shortTrack) SetTargetFlag(k, true);
      }
      if (index == _LastIndices[k] || !section) break;
    }
  }
  return 0;
}
