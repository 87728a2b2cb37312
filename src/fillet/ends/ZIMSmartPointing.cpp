// The pointing end of a fillet ribbon: both tracks meet at the end vertex of the edge chain while one support has
// already left its face, and a path of that support shell's edges closes the end.

#include "fillet/ends/ZIMSmartPointing.h"

#include <array>

#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

ZIMSmartPointing::ZIMSmartPointing(ZIMBlendRib* iRib, int iDirection) : ZIMSmartRibEnd(iRib, iDirection) {}

ZIMSmartPointing::~ZIMSmartPointing() = default;

int ZIMSmartPointing::GetType() const { return kPointing; }

int ZIMSmartPointing::ComputeTargetDef() {
  // A missing link refuses the strategy: answering 0 would make it apply.
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool && _Factory, kTracksDoNotMeet);

  const int end = _Rib->GetEndNupletIndex(_Direction);
  _LastIndices = {end, end};
  ZIMTopRibNuplet* section = _Rib->GetNuplet(end);
  const std::array<int, 2> positions = {_MacroTool->GetPosRolling(1), _MacroTool->GetPosRolling(2)};

  // The side whose support the end section has left.
  int outSide = -1;
  std::array<ZIMSupContact, 2> contacts;
  for (int k = 0; k < 2; ++k) {
    if (section->GetSolTypeOnSupport(positions[k]) & kSolOut) {
      if (outSide >= 0) return kBothSidesOut;
      outSide = k;
    }
    section->GetSupContact(_Direction, ZIMTopRibPropagation::kNormal, positions[k], &contacts[k]);
  }
  if (outSide < 0) return kNoOutSide;
  if (contacts[0].GetEndVertex() != contacts[1].GetEndVertex()) return kTracksDoNotMeet;
  ZIMEdgeRibbon* chain = _MacroTool->GetSA();
  if (!chain) return kNoEdgeRibbon;

  // Both tracks must end at the vertex where the chain ends on this side.
  const bool alongChain = (_Rib->GetOriVsSA() == 1) == (_Direction == kForward);
  ZIMVertex* chainEnd = alongChain ? chain->GetEndVertex() : chain->GetStartVertex();
  if (!chainEnd || contacts[0].GetLinkCell() != chainEnd || contacts[1].GetLinkCell() != chainEnd)
    return kNotAtChainEnd;

  // From the last section still in, the out support must be able to go on in another way.
  _StartIndex = _Rib->GetLastIn(_Direction);
  if (_StartIndex == 0) return kNoAlternativeCandidate;
  ZIMTopRibNuplet* lastIn = _Rib->GetNuplet(_StartIndex);
  ZIMSupContact& contact = contacts[outSide];
  lastIn->GetSupContact(_Direction, ZIMTopRibPropagation::kNormal, positions[outSide], &contact);
  ZIMTopRibNupletCand* candidates =
      _Rib->GetSupportCandidates(_Direction, ZIMTopRibPropagation::kCoarse, lastIn, false);
  if (!candidates || candidates->GetNbSupportCandidates(positions[outSide]) <= 1) return kNoAlternativeCandidate;

  auto* baseFace = ZIMCast<ZIMFace>(contact.GetBaseCell());
  if (!BuildPathOnSupport(outSide, contact.GetLinkCell(), contact.GetEndVertex(), baseFace, chainEnd))
    return kNoSinglePath;
  _LastIndices[outSide] = _StartIndex;
  _StartIndex += _Direction;
  // The path's entries run from the first support's side to the second's, as every strategy's do: read the other
  // way at the end +1, a path of more than one edge would not chain from the first support's end vertex.
  SetEdgeOrder(1);
  return kApplies;
}
