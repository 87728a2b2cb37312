// The chord-length end of a fillet ribbon: where the fillet reaches the end vertex of its chain while a support goes on
// in several ways, each support gets a target at that vertex and the ribbon is deformed over the chord of its last
// section.

#include "fillet/ends/ZIMSmartChordLength.h"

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
#include "ribbon/utilities/vertex_utilities.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

ZIMSmartChordLength::ZIMSmartChordLength(ZIMBlendRib* iRib, int iDirection) : ZIMSmartTargetRibEnd(iRib, iDirection) {}

ZIMSmartChordLength::~ZIMSmartChordLength() {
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
  const int positions[2] = {_MacroTool->GetPosRolling(1), _MacroTool->GetPosRolling(2)};
  ZIMSupContact contacts[2];
  for (int k = 0; k < 2; ++k)
    section->GetSupContact(_Direction, ZIMTopRibPropagation::kNormal, positions[k], &contacts[k]);
  if (contacts[0].GetEndVertex() == contacts[1].GetEndVertex()) return kSameEndVertex;

  // The end vertex V of the chain on this side, and the chain's edge E there.
  ZIMEdgeRibbon* chain = _MacroTool->GetSA();
  if (!chain) return kNoChainEnd;
  const bool alongChain = (_Rib->GetOriVsSA() == 1) == (_Direction == kForward);
  ZIMListPtrZIMEdge* chainEdges = chain->GetMacroEdge(false);
  if (!chainEdges || chainEdges->IsEmpty() || chain->GetOriEdge().IsEmpty()) return kNoChainEnd;
  ZIMEdge* chainEnd = alongChain ? chainEdges->Last() : chainEdges->First();
  ZIMVertex* joint = alongChain ? chain->GetEndVertex() : chain->GetStartVertex();
  if (!joint || !chainEnd || !TopologicalBasic::IsOnBorder(joint, chainEnd)) return kNoChainEnd;

  // The supports that go on in several ways beyond the last section.
  ZIMTopRibNupletCand* candidates =
      _Rib->GetSupportCandidates(_Direction, ZIMTopRibPropagation::kCoarse, section, false);
  bool flags[2] = {false, false};
  for (int k = 0; k < 2; ++k) flags[k] = candidates && candidates->GetNbSupportCandidates(positions[k]) > 1;
  if (!flags[0] && !flags[1]) return kSingleCandidates;

  // A flagged support whose contact does not link to V has a path of the shell's edges to V as target.
  for (int k = 0; k < 2; ++k) {
    if (!flags[k]) continue;
    ZIMCell* link = contacts[k].GetLinkCell();
    auto* base = dynamic_cast<ZIMFace*>(contacts[k].GetBaseCell());
    if (link == joint)
      _EndVertex = contacts[k].GetEndVertex();
    else if (link && base)
      flags[k] = BuildPathOnSupport(k, link, contacts[k].GetEndVertex(), base, joint);
  }
  if (!flags[0] && !flags[1]) return kNoPath;

  ZIMVertex* ends[2] = {contacts[0].GetEndVertex(), contacts[1].GetEndVertex()};
  if (!ends[0] || !ends[1]) return kNoContactPoints;
  const ZIMMathPoint points[2] = {ends[0]->GetMathPoint(), ends[1]->GetMathPoint()};
  const ZIMMathPoint jointPoint = joint->GetMathPoint();
  _ChordLength = points[0].DistanceTo(points[1]);
  CloneRibEndEdges();

  // The other supports get the end of a planar ribbon from V to their contact.
  ZIMBody* body = _MacroTool->GetCreationBody();
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  const int supportIndex = _MacroTool->GetPosRolling(1);
  for (int k = 0; k < 2; ++k) {
    if (flags[k]) continue;
    const int side = k == 0 ? kBackward : kForward;
    try {
      auto maker = std::make_unique<ZIMPlanarRibMaker>(config, _MacroTool->ReadRibTopOp(), body,
                                                       _MacroTool->GetSupportDomain(positions[k]), supportIndex, body,
                                                       points[k] - jointPoint, side, false);
      ZIMListPtrZIMCell around;
      TopologicalBasic::GetAllBnddCell(joint, body, around);
      ZIMListPtrZIMFace faces;
      for (ZIMCell* cell : around)
        if (auto* face = dynamic_cast<ZIMFace*>(cell)) faces.Append(face);
      if (auto* own = dynamic_cast<ZIMFace*>(section->GetSupp(positions[k])->GetSuppCell());
          own && faces.Contains(own)) {
        faces.RemoveValue(own);
        faces.InsertAt(1, own);
      }

      bool reached = false;
      for (ZIMFace* face : faces) {
        maker->Clean();
        if (!_EndVertex) {
          ZIMCloneManager clones(_Factory);
          clones.Add(joint);
          clones.Run();
          _EndVertex = clones.ReadImage(joint);
        }
        maker->SetInit(_EndVertex, face, joint, nullptr, 1);
        maker->SetExit(contacts[k]);
        maker->Run(true);
        if (!maker->ReadRib() || !maker->WasExitReached(nullptr)) continue;
        std::unique_ptr<ZIMRlmRib> planar = maker->GetRib();
        CollectTrackTarget(planar.get(), supportIndex, k, side);
        for (int support = 1; support <= 2; ++support) planar->UnsetCutting(support, false, false, false, false, true);
        reached = true;
        break;
      }
      if (!reached) return kNoPlanarRib;
    } catch (const ZIMError& error) {
      if (FilteredFlush(error)) return kPlanarRibFailed;
      throw;
    }
  }

  _StartIndex = last;
  _LastIndices = {last, last};
  SetEdgeOrder(1);
  return kApplies;
}

int ZIMSmartChordLength::PrepareRibbon() {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool, 0);
  LocateStartAtLength(_ChordLength, 0.2 * _ChordLength, true);

  // A side whose tracks twist, or shrink below 1.5 tolSide, near the end is deformed.
  const double shortTrack = 1.5 * ZIMGetTolerance(_Factory).GetResolution();
  for (int k = 0; k < 2; ++k) {
    const int position = _MacroTool->GetPosRolling(k + 1);
    for (int index = _StartIndex;; index += _Direction) {
      auto* section = dynamic_cast<ZIMBlendNuplet*>(_Rib->HasIndex(index) ? _Rib->GetNuplet(index) : nullptr);
      if (section) {
        int twist = 0;
        const bool twisted = section->IsTwisted(&twist) && twist == position;
        if (twisted || GetTrackLengthOnSupport(section, position) < shortTrack) SetTargetFlag(k, true);
      }
      if (index == _LastIndices[k] || !section) break;
    }
  }
  return 0;
}
