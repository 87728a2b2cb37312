// The relimitation ribbons that a fillet ribbon lays along the borders of its blend surfaces before the skin is
// trimmed: their sections, their ends, their junctions at closed and partly exported ends, and the keep-edge check.

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/ends/ZIMSmartRibEnd.h"
#include "frame/ZIMRibInit.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/connection.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/sharpness.h"

namespace {

/// The debug channel that follows the sections taken for the relimitation.
constexpr int kRelimitationChannel = 12;
/// The special-section types of an out-section: its end is in on the support, or not.
constexpr int kSpecialEndIn = 4;
constexpr int kSpecialEndOut = 16;

/// The place of the ribbon that ends pointed at end iEnd on side iSide among the four pointed slots.
int PointedSlot(int iEnd, int iSide) { return (iEnd + 1) / 2 + 2 * iSide; }

/// Turns an end of the blend ribbon into the same end of the relimitation ribbon of side iSide: the ribbon of side 1
/// runs against the blend ribbon.
void TurnToRibbonSide(int& ioDir, int iSide) {
  if (iSide == 1) ioDir = -ioDir;
}

/// The end vertex of the ribbon's end section at iEnd, on its first support; null for an empty ribbon.
ZIMVertex* RlmEndVertex(ZIMRlmRib* iRib, int iEnd) {
  const int index = iRib->GetEndNupletIndex(iEnd);
  return iRib->HasIndex(index) ? iRib->GetNuplet(index)->GetEndVertex(iEnd, 1) : nullptr;
}

}  // namespace

// ---- Laying the relimitation sections ---------------------------------------------------------------------------

/// The state of one laying: the ribbons being extended and interrupted along each border, the pointed ribbons of the
/// run of sections in hand, and the specification matching.
class ZIMBlendRib::RelimitationLaying {
 public:
  RelimitationLaying(ZIMBlendRib& ioRib, ZIMBlendMacroTool& iMacroTool, ZIMBlendRlm& ioBlendRlm,
                     const ZIMList<ZIMRlmMacroTool*>& iRlmMacroTools, int iDirWithoutActivation, bool iSpecMatching)
      : _Rib(ioRib),
        _MacroTool(iMacroTool),
        _BlendRlm(ioBlendRlm),
        _RlmMacroTools(iRlmMacroTools),
        _DirWithoutActivation(iDirWithoutActivation),
        _SpecMatching(iSpecMatching),
        _NbSurfaces(iMacroTool.GetNbSurface()),
        _Current(2 * std::max(_NbSurfaces, 0), nullptr),
        _Interrupted(2 * std::max(_NbSurfaces, 0), nullptr),
        _Debug(GetTopRibDebug(kRelimitationChannel)),
        _Level(GetQRXLevel(ioRib.GetSoftwareConfiguration(), "ZIMBlendRib::GetNupletOfRlm")) {}

  void Run();

 private:
  /// What one border of one blend surface keeps while the sections of a run are laid along it.
  struct Border {
    int support = 0;
    int side = 0;
    int mode = 0;
    int scar = 0;
    ZIMRlmMacroTool* rlmMacroTool = nullptr;
    int skin = 0;
    int entry = 0;
    int orientation = 1;
    int sideDir = kForward;
    ZIMRlmRib* remembered = nullptr;
    bool inMatchingRun = false;
    int position = 0;
    std::array<bool, 2> endFlags{};
    ZIMListPtrZIMCell tracks;
  };

  void RunPass(int iDir);
  short PartConvexity(int iFirst, int iLast) const;
  void LayRun(int iFirst, int iLast, short iConvexity);
  Border MakeBorder(int iSupport, int iSide, int iSurface) const;
  void LaySection(int iIndex, int iSurface, short iConvexity, const std::array<int, 2>& iSurfaceBorders,
                  const std::array<int, 2>& iEndBorders, Border& ioBorder);
  void InterruptAt(ZIMBlendNuplet* iNuplet, const std::array<int, 2>& iSurfaceBorders, Border& ioBorder,
                   ZIMRlmRib*& ioCurrent);
  void UpdateSpecificationRun(ZIMBlendNuplet* iNuplet, Border& ioBorder, bool iOnlyInactive);
  void PlaceSection(ZIMTopRibNuplet* iNew, ZIMBlendNuplet* iNuplet, int iIndex, int iSolType, int iPartingType,
                    short iConvexity, Border& ioBorder, ZIMRlmRib*& ioCurrent);
  void ActivateEnds(int iIndex, ZIMBlendNuplet* iNuplet, const std::array<int, 2>& iEndBorders, Border& ioBorder,
                    ZIMRlmRib* iCurrent);
  void ConnectPointedPairs(int iLastIndex);
  void BuildSmartEnds(int iDir, int iFirst, int iLast);

  ZIMBlendRib& _Rib;
  ZIMBlendMacroTool& _MacroTool;
  ZIMBlendRlm& _BlendRlm;
  const ZIMList<ZIMRlmMacroTool*>& _RlmMacroTools;
  const int _DirWithoutActivation;
  const bool _SpecMatching;
  const int _NbSurfaces;
  /// Per border, at 2 (s - 1) + k for surface s and side k: the ribbon extended, and the one that stopped there.
  std::vector<ZIMRlmRib*> _Current;
  std::vector<ZIMRlmRib*> _Interrupted;
  std::array<ZIMRlmRib*, 4> _PointedSlots{};
  ZIMQRXActivateDebug* _Debug;
  const short _Level;
  bool _FirstMatch = false;
  int _NbCheck = 1;
  /// The end at which the last ribbon extended or activated runs on; 0 before any.
  int _ActivationState = 0;
};

void ZIMBlendRib::RelimitationLaying::Run() {
  _FirstMatch = _Rib.HasNupletIn();
  _NbCheck = _FirstMatch ? 2 : 1;
  _MacroTool.UpdatePartingTypesOfNuplets(&_Rib, nullptr);

  int first = _Rib.GetBestDirection();
  if (first == 0) first = kBackward;
  RunPass(first);
  RunPass(-first);

  _Rib.CheckIfRlmRibsAreClosed(&_BlendRlm);
  if (_Level >= ZIMQRXVersionLevel_Fillet_RejectImpossibleKeepEdgeRelimitation)
    _Rib.CheckRibbonForImpossibleKeepEdgeRelimitation();
}

void ZIMBlendRib::RelimitationLaying::RunPass(int iDir) {
  int first = 0, last = -1;
  if (!_Rib.GetExportedPart(iDir, first, last)) return;
  const short convexity = PartConvexity(first, last);

  // The part goes in runs of sections that share one geometry.
  for (int start = first; start <= last;) {
    int runEnd = start;
    _Rib.SameGeometry(start, runEnd, 1);
    runEnd = std::clamp(runEnd, start, last);
    LayRun(start, runEnd, convexity);
    start = runEnd + 1;
  }
  BuildSmartEnds(iDir, first, last);
}

// A part is concave only when every section that knows its convexity is concave.
short ZIMBlendRib::RelimitationLaying::PartConvexity(int iFirst, int iLast) const {
  short convexity = kNoConvexity;
  for (int index = iFirst; index <= iLast; ++index) {
    const short value = AsBlend(_Rib.GetNuplet(index))->GetBlendConvexity();
    if (!IsADirection(value)) continue;
    if (convexity == kNoConvexity)
      convexity = value;
    else if (value != convexity)
      convexity = kConvexEdge;
  }
  return convexity;
}

void ZIMBlendRib::RelimitationLaying::LayRun(int iFirst, int iLast, short iConvexity) {
  _PointedSlots = {};
  for (int surface = 1; surface <= _NbSurfaces; ++surface) {
    int left = 0, right = 0;
    _MacroTool.GetSurfBrdr(surface, left, right);
    const std::array<int, 2> surfaceBorders{left, right};

    // A tritangent guide without relimitation lends its end tests to its neighbour.
    std::array<int, 2> endBorders = surfaceBorders;
    if (_MacroTool.GetBlendType() == kTritangentBlend) {
      const int guide = _MacroTool.GetPosGuide(2);
      if (left == guide && _MacroTool.GetSupportRelimMode(left) == ZIMTopRibMacroTool::kNoRelimMode && left > 1)
        endBorders[0] = left - 1;
      if (right == guide && _MacroTool.GetSupportRelimMode(right) == ZIMTopRibMacroTool::kNoRelimMode)
        endBorders[1] = right + 1;
    }

    // A concave part lays its ribbons on the other sides.
    const bool exchanged = iConvexity == kConcaveEdge;
    for (int rank = 0; rank < 2; ++rank) {
      const int side = exchanged ? 1 - rank : rank;
      Border border = MakeBorder(surfaceBorders[rank], side, surface);
      for (int index = iFirst; index <= iLast; ++index)
        LaySection(index, surface, iConvexity, surfaceBorders, endBorders, border);
    }
    // The slots stay filled from one surface to the next of the run.
    ConnectPointedPairs(iLast);
  }
}

ZIMBlendRib::RelimitationLaying::Border ZIMBlendRib::RelimitationLaying::MakeBorder(int iSupport, int iSide,
                                                                                    int iSurface) const {
  Border border;
  border.support = iSupport;
  border.side = iSide;
  border.mode = _MacroTool.GetSupportRelimMode(iSupport);
  border.scar = _MacroTool.GetNumScarFromSupport(iSupport, iSurface);
  if (iSupport < 1 || iSupport > _RlmMacroTools.Size()) ThrowRibbonInternalError();
  border.rlmMacroTool = Required(_RlmMacroTools[iSupport]);
  border.skin = border.rlmMacroTool->GetSkinToRlm() - 1;
  border.entry = 2 * (iSurface - 1) + iSide;
  border.orientation = 1 - 2 * iSide;
  border.sideDir = iSide == 1 ? kBackward : kForward;
  return border;
}

void ZIMBlendRib::RelimitationLaying::LaySection(int iIndex, int iSurface, short iConvexity,
                                                 const std::array<int, 2>& iSurfaceBorders,
                                                 const std::array<int, 2>& iEndBorders, Border& ioBorder) {
  ZIMBlendNuplet* section = AsBlend(_Rib.GetNuplet(iIndex));
  const int support = ioBorder.support;
  ZIMRlmRib*& current = _Current[ioBorder.entry];

  ZIMListPtrZIMTopRibNuplet created;
  const bool relimited =
      section->CreateNupletOfRlm(support, iSurface - 1, iConvexity, ioBorder.skin, _Rib._UnTwist.get(), iIndex,
                                 ioBorder.rlmMacroTool, ioBorder.orientation, created, ioBorder.tracks);
  // Undecided or confused on a free border counts as in.
  int solType = section->GetSolTypeOnSupport(support);
  if ((solType & (kSolAny | kSolConfused)) && section->IsOnFreeBorder(support)) solType = kSolIn;
  const int partingType = section->GetTypeVsParting(support);

  if (!relimited) {
    InterruptAt(section, iSurfaceBorders, ioBorder, current);
    return;
  }

  if (created.IsEmpty()) {
    if (!_FirstMatch && _SpecMatching && (solType & kSolOut)) UpdateSpecificationRun(section, ioBorder, false);
  } else {
    for (ZIMTopRibNuplet* added : created)
      PlaceSection(added, section, iIndex, solType, partingType, iConvexity, ioBorder, current);
  }

  if ((solType & kSolIn) && current) ActivateEnds(iIndex, section, iEndBorders, ioBorder, current);
  section->SetRlmRib(current, support, iSurface);
}

// A section that gives no relimitation section: the ribbon may close in a point there, run on over an edge support,
// or stop and wait for the next one to connect to it.
void ZIMBlendRib::RelimitationLaying::InterruptAt(ZIMBlendNuplet* iNuplet, const std::array<int, 2>& iSurfaceBorders,
                                                  Border& ioBorder, ZIMRlmRib*& ioCurrent) {
  if (ioCurrent && (_ActivationState == kBackward || _ActivationState == kForward)) {
    ZIMVertex* left = iNuplet->GetEndVertex(_ActivationState, iSurfaceBorders[0]);
    ZIMVertex* right = iNuplet->GetEndVertex(_ActivationState, iSurfaceBorders[1]);
    if (left && right) {
      if (ioBorder.side == 1) _ActivationState = -_ActivationState;
      if (left == right) {
        ioCurrent->UnsetFreeDir(_ActivationState);
        _PointedSlots[PointedSlot(_ActivationState, ioBorder.side)] = ioCurrent;
      }
    }
  }
  if (_Level >= ZIMQRXVersionLevel_Fillet_R17SP1 &&
      iNuplet->GetSupp(ioBorder.support)->GetDimension() == kEdgeDimension)
    return;

  if (ioCurrent) {
    ZIMRlmRib*& interrupted = _Interrupted[ioBorder.entry];
    if (!interrupted)
      interrupted = ioCurrent;
    else if (interrupted != ioCurrent)
      ThrowInternalError(kCodeBadArgument);
  }
  ioCurrent = nullptr;
}

// Along a run of sections out on the support, a section that matches the specification gives back its propagation to
// the ribbon last extended; one that does not ends the matching run.
void ZIMBlendRib::RelimitationLaying::UpdateSpecificationRun(ZIMBlendNuplet* iNuplet, Border& ioBorder,
                                                             bool iOnlyInactive) {
  const int dir = ioBorder.sideDir;
  if (iNuplet->IsSpecMatching()) {
    if (ZIMRlmRib* remembered = ioBorder.remembered) {
      if (!iOnlyInactive) {
        remembered->SetDirection(dir, true);
        if (remembered->IsInactiveBecauseOfSpecs(dir)) remembered->UnsetInactiveBecauseOfSpecs(dir);
      } else if (remembered->IsInactiveBecauseOfSpecs(dir)) {
        remembered->SetDirection(dir, true);
      }
    }
    ioBorder.remembered = nullptr;
    ioBorder.inMatchingRun = true;
    return;
  }
  if (iOnlyInactive || ioBorder.inMatchingRun || ioBorder.remembered) {
    ioBorder.inMatchingRun = false;
    if (_Level >= ZIMQRXVersionLevel_Fillet_NewInitialisationOfShiftedTracks) ioBorder.remembered = nullptr;
  }
}

void ZIMBlendRib::RelimitationLaying::PlaceSection(ZIMTopRibNuplet* iNew, ZIMBlendNuplet* iNuplet, int iIndex,
                                                   int iSolType, int iPartingType, short iConvexity, Border& ioBorder,
                                                   ZIMRlmRib*& ioCurrent) {
  ZIMRlmRib*& interrupted = _Interrupted[ioBorder.entry];
  if (ioBorder.mode == ZIMTopRibMacroTool::kNoRelimMode) {
    interrupted = nullptr;
  } else if ((iSolType & kSolIn) && !(iPartingType & kPartingOut)) {
    // In and on this side of the parting: the section extends the ribbon, or starts one after the interrupted one.
    ioBorder.position = ioCurrent && ioBorder.side == 0 ? ioCurrent->GetEndOfRib() : 1;
    _BlendRlm.InitINRelimWithNewRlmNuplet(ioCurrent, static_cast<ZIMRlmNuplet*>(iNew), ioBorder.position,
                                          ioBorder.orientation, &_Rib, ioBorder.rlmMacroTool, ioBorder.scar,
                                          interrupted, ioBorder.sideDir, ioBorder.sideDir, ioBorder.position);
    interrupted = nullptr;
    if (iConvexity == kConcaveEdge && ioCurrent) ioCurrent->SetOrientation(-1);
    ioBorder.remembered = ioCurrent;
    _ActivationState = kForward;
  } else if ((iSolType & kSolOut) || (iPartingType & kPartingOut)) {
    // Out, or beyond the parting: the section waits in the relimitation macro tool as a special one.
    std::array<int, 3> types{_Rib.IsVertexIn(iIndex, ioBorder.support, -1) ? kSpecialEndIn : kSpecialEndOut,
                             kSpecialEndOut,
                             _Rib.IsVertexIn(iIndex, ioBorder.support, 1) ? kSpecialEndIn : kSpecialEndOut};
    if (ioBorder.side == 1) std::swap(types[0], types[2]);
    ioBorder.rlmMacroTool->SetSpecialNuplet(iNew, types, ioBorder.scar);
    ioCurrent = nullptr;
    interrupted = nullptr;
    if (!_FirstMatch && _SpecMatching) UpdateSpecificationRun(iNuplet, ioBorder, true);
  } else if (iSolType & kSolAny) {
    interrupted = nullptr;
  }
  _Current[ioBorder.entry] = ioCurrent;
}

void ZIMBlendRib::RelimitationLaying::ActivateEnds(int iIndex, ZIMBlendNuplet* iNuplet,
                                                   const std::array<int, 2>& iEndBorders, Border& ioBorder,
                                                   ZIMRlmRib* iCurrent) {
  for (int flag = 0; flag < 2; ++flag) {
    const int end = flag == 0 ? kBackward : kForward;
    ioBorder.endFlags[flag] = false;
    int kind = 0;
    if (_Level < ZIMQRXVersionLevel_Fillet_RelimitationMinOnUntwistedTracks &&
        _Rib.IsNextTwisted(end, iIndex, &kind, ioBorder.support) && kind >= 1) {
      // The twisted zone beyond will be filled: the ribbon stops at its border.
      if (_Level < ZIMQRXVersionLevel_Fillet_RelimOnUntwistedTracks)
        iCurrent->UnsetFreeDir(ioBorder.side == 1 ? -end : end);
    } else if (end != _DirWithoutActivation) {
      const std::array<int, 1> single{ioBorder.side == 0 ? iEndBorders[0] : iEndBorders[1]};
      const int* supports = _FirstMatch ? iEndBorders.data() : single.data();
      if (_Rib.IsLastIn(iIndex, end, _NbCheck, supports)) {
        int dir = end;
        _Rib.ActivateRelimitationIfNecessary(iCurrent, dir, flag, iNuplet, ioBorder.support, ioBorder.side, iEndBorders,
                                             _NbCheck, ioBorder.inMatchingRun, _PointedSlots, _SpecMatching,
                                             ioBorder.endFlags, ioBorder.position);
      }
    }
    ioBorder.inMatchingRun = false;
  }
  _ActivationState = kForward;
}

// The two ribbons that meet in one vertex at an end of the blend ribbon are joined there.
void ZIMBlendRib::RelimitationLaying::ConnectPointedPairs(int iLastIndex) {
  const std::array<std::array<int, 2>, 2> pairs{
      {{PointedSlot(kForward, 1), PointedSlot(kBackward, 0)}, {PointedSlot(kForward, 0), PointedSlot(kBackward, 1)}}};
  for (const auto& [firstSlot, secondSlot] : pairs) {
    ZIMRlmRib* first = _PointedSlots[firstSlot];
    ZIMRlmRib* second = _PointedSlots[secondSlot];
    if (!first || !second) continue;
    _BlendRlm.SetConnexion(first, second);
    _Rib.SetPointedBecauseOfRlmRibs(AsBlend(_Rib.GetNuplet(iLastIndex)), first, second);
  }
  if (_Debug) {
    _BlendRlm.Show(_Debug);
    _Debug->CheckPoint("GetNupletOfRlm");
  }
}

void ZIMBlendRib::RelimitationLaying::BuildSmartEnds(int iDir, int iFirst, int iLast) {
  for (const int end : {iDir, -iDir}) {
    ZIMSmartRibEnd* smartEnd = _Rib.GetSmartRibEnd(end);
    if (!smartEnd) continue;
    const bool reachesEnd = end == kForward ? iLast == _Rib.GetEndOfRib() : iFirst == _Rib.GetStartOfRib();
    if (reachesEnd) smartEnd->CreateNupletOfRlm(&_BlendRlm);
  }
}

void ZIMBlendRib::GetNupletOfRlm(ZIMBlendRlm* iBlendRlm, const ZIMList<ZIMRlmMacroTool*>& iRlmMacroTools,
                                 int iDirWithoutActivation, bool iSpecMatching) {
  ZIM_RETURN_IF_NULL(iBlendRlm);
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  RelimitationLaying(*this, *macroTool, *iBlendRlm, iRlmMacroTools, iDirWithoutActivation, iSpecMatching).Run();
}

// ---- The end of a relimitation ribbon beyond a section ----------------------------------------------------------

namespace {

/// Whether a section behind iIndex towards -iDir, on the same geometry and with a solution on the support that the
/// section admits after its own, matches the specification towards iDir.
bool MatchesBehindOnSameGeometry(ZIMBlendRib& iRib, ZIMBlendNuplet* iNuplet, int iSupport, int iDir, int iIndex) {
  int runEnd = iIndex;
  iRib.SameGeometry(iIndex, runEnd, -iDir);
  for (int other = iRib.GetAdjacentNupletIndex(-iDir, iIndex, true);
       other != 0 && other != iIndex && other * -iDir <= runEnd * -iDir;
       other = iRib.GetAdjacentNupletIndex(-iDir, other, true)) {
    auto* previous = AsBlend(iRib.GetNuplet(other));
    if (!iNuplet->IsSolOkOnSupport(iSupport, iNuplet->GetSolTypeOnSupport(iSupport),
                                   previous->GetSolTypeOnSupport(iSupport)))
      return false;
    if (previous->IsSpecMatching(iDir)) return true;
  }
  return false;
}

/// Whether the section matches the specification towards iDir. From a level on, the iso-topological match on the
/// support decides where it is known; later, only where the ribbon needs it, and where it is not known the match is
/// asked again, towards the end, or of a section behind on the same geometry.
bool MatchesTowardsEnd(ZIMBlendRib& iRib, ZIMTopRibMacroTool& iMacroTool, ZIMBlendNuplet* iNuplet, int iSupport,
                       int iDir, int iIndex, ZIMSoftwareConfiguration* iConfig, const char* iLabel) {
  const bool matching = iNuplet->IsSpecMatching();
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoSpecsOnSupports, iConfig, iLabel)) return matching;
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_Three, iConfig, iLabel)) {
    if (matching && iNuplet->IsIsoTopoSpecMatchingSet(iSupport)) return iNuplet->IsIsoTopoSpecMatching(iSupport);
    return matching;
  }
  if (!matching || !iRib.IsIsoTopoNeeded()) return matching;
  if (iNuplet->IsIsoTopoSpecMatchingSet(iSupport)) return iNuplet->IsIsoTopoSpecMatching(iSupport);
  if (iMacroTool.GetLookForEdgesOnFacesOnSupportSurfaceActivated(nullptr)) return iNuplet->IsSpecMatching(true);
  if (iNuplet->IsSpecMatching(iDir)) return true;
  return HasLevel(ZIMQRXVersionLevel_Fillet_R17SP6, iConfig, iLabel) &&
         MatchesBehindOnSameGeometry(iRib, iNuplet, iSupport, iDir, iIndex);
}

/// The ribbon stops where the section does not match towards this end, waiting for the specification: a ribbon whose
/// borders part there is made inactive for that reason (with the strict notches, only at the support's last
/// section); one whose borders meet takes its pointed slot.
void StopForSpecification(ZIMBlendRib& iRib, ZIMRlmRib* iRlmRib, int& ioDir, int iIndex, int iSupport, int iSide,
                          bool iStrict, bool iBordersMeet, std::array<ZIMRlmRib*, 4>& ioPointedSlots) {
  if (!iBordersMeet) {
    if (iStrict && !iRib.IsLastIn(iIndex, ioDir, 1, &iSupport)) return;
    TurnToRibbonSide(ioDir, iSide);
    iRlmRib->UnsetDirection(ioDir);
    iRlmRib->SetInactiveBecauseOfSpecs(ioDir);
  } else {
    TurnToRibbonSide(ioDir, iSide);
    ioPointedSlots[PointedSlot(ioDir, iSide)] = iRlmRib;
    iRlmRib->UnsetDirection(ioDir);
  }
}

/// The contact rule: a ribbon whose borders meet closes there, in its pointed slot; one that leaves the support by its
/// border, through no confused link, goes on. Without the strict notches that holds where the relimitation ribbon's
/// end section is the one at iPos; with them, at the support's last section only, and there also, from a level on,
/// where the next section lies otherwise than it about the parting.
void ApplyContactRule(ZIMBlendRib& iRib, ZIMTopRibMacroTool& iMacroTool, ZIMRlmRib* iRlmRib, int& ioDir,
                      ZIMBlendNuplet* iNuplet, int iIndex, int iSupport, int iSide, bool iStrict, bool iBordersMeet,
                      int iPos, std::array<ZIMRlmRib*, 4>& ioPointedSlots, bool& oEndFlag,
                      ZIMSoftwareConfiguration* iConfig, const char* iLabel) {
  const ZIMSupContact contact = iNuplet->GetSupContact(ioDir, iSupport);
  oEndFlag = !iBordersMeet;
  const int sectionEnd = ioDir;
  if (iBordersMeet) {
    TurnToRibbonSide(ioDir, iSide);
    iRlmRib->UnsetFreeDir(ioDir);
    ioPointedSlots[PointedSlot(ioDir, iSide)] = iRlmRib;
    return;
  }
  const bool onBorder = (contact.GetContactType() & kContactOnBorder) != 0;
  if (!iStrict) {
    TurnToRibbonSide(ioDir, iSide);
    if (onBorder && !contact.IsConfusedLinkCell() && iRlmRib->GetEndNupletIndex(ioDir) == iPos)
      iRlmRib->SetDirection(ioDir, true);
    return;
  }
  bool parted = false;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP4, iConfig, iLabel) && iMacroTool.GetPartingElement()) {
    const int next = iRib.GetAdjacentNupletIndex(sectionEnd, iIndex, true);
    parted = next != 0 && iRib.GetNuplet(next)->GetTypeVsParting(iSupport) != iNuplet->GetTypeVsParting(iSupport);
  }
  if (iRib.IsLastIn(iIndex, sectionEnd, 1, &iSupport) && (onBorder || parted) && !contact.IsConfusedLinkCell()) {
    TurnToRibbonSide(ioDir, iSide);
    iRlmRib->SetDirection(ioDir, true);
  }
}

}  // namespace

void ZIMBlendRib::ActivateRelimitationIfNecessary(ZIMRlmRib* iRlmRib, int& ioDir, int iEnd, ZIMBlendNuplet* iNuplet,
                                                  int iSupport, int iSide, const std::array<int, 2>& iBorders,
                                                  int /*iNbCheck*/, bool iInMatchingRun,
                                                  std::array<ZIMRlmRib*, 4>& ioPointedSlots, bool iSpecMatching,
                                                  std::array<bool, 2>& oEndFlags, int iPos) {
  ZIM_RETURN_IF_NULL(iRlmRib && _MacroTool && iNuplet);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const char* label = "ZIMBlendRib::ActivateRelimitationIfNecessary";
  const bool strict = HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_One, config, label);
  const int index = GetNupletIndex(iNuplet);
  const int flag = iEnd == 0 ? 0 : 1;

  bool matching = MatchesTowardsEnd(*this, *_MacroTool, iNuplet, iSupport, ioDir, index, config, label);
  // The match is refined where the ribbon has no section inside: a shifted track decides by its side of the section;
  // without specification matching the contact rule decides.
  bool contactRule = false;
  const bool refine = !HasNupletIn() && (strict || (iSpecMatching && matching));
  if (refine) {
    int first = 0, second = 0;
    if (HasLevel(ZIMQRXVersionLevel_Fillet_IsotopologicalSelectInRelimitation, config, label) &&
        HasOneShiftedTrackIn(&first, &second)) {
      const int shifted = index == first ? second : first;
      matching = shifted == 0 || (ioDir == kForward && shifted > index) || (ioDir == kBackward && shifted < index);
    } else if (!iSpecMatching) {
      contactRule = true;
    } else if (matching) {
      matching = iNuplet->IsSpecMatching(ioDir);
    }
  }

  ZIMVertex* left = iNuplet->GetEndVertex(ioDir, iBorders[0]);
  ZIMVertex* right = iNuplet->GetEndVertex(ioDir, iBorders[1]);
  if (!contactRule && iSpecMatching && !matching && !(iInMatchingRun && ioDir == kBackward)) {
    oEndFlags[flag] = left != right;
    StopForSpecification(*this, iRlmRib, ioDir, index, iSupport, iSide, strict, left == right, ioPointedSlots);
    return;
  }
  ApplyContactRule(*this, *_MacroTool, iRlmRib, ioDir, iNuplet, index, iSupport, iSide, strict, left == right, iPos,
                   ioPointedSlots, oEndFlags[flag], config, label);
}

// ---- Junctions at the ends --------------------------------------------------------------------------------------

namespace {

/// The first relimitation ribbon recorded on (support, surface) from iFrom, by iStep, up to iTo; null for none.
ZIMRlmRib* FirstRecorded(const ZIMBlendRib& iRib, int iSupport, int iSurface, int iFrom, int iTo, int iStep) {
  for (int index = iFrom; index * iStep <= iTo * iStep; index += iStep) {
    if (!iRib.HasIndex(index)) break;
    if (ZIMRlmRib* found = AsBlend(iRib.GetNuplet(index))->GetRlmRib(iSupport, iSurface)) return found;
  }
  return nullptr;
}

/// The ends of two relimitation ribbons that may be joined: ribbon 0 at end 0, ribbon 1 at end 1.
struct RlmEnds {
  ZIMRlmRib* rib0 = nullptr;
  int end0 = 0;
  ZIMRlmRib* rib1 = nullptr;
  int end1 = 0;
  /// Both are ends of the ribbons recorded at the closed ribbon's two ends.
  bool closed = false;
};

/// What the junction at the ends reads of the release level.
struct JunctionLevels {
  bool propagateActivation;
  bool untwistAndExtrapolate;
  bool specMatching;
};

/// On (support, surface), the ribbons recorded nearest the two ends of the ribbon, seen from the exported part's end
/// on that side, to be joined to each other.
RlmEnds FindEndsAcrossTheRibbon(const ZIMBlendRib& iRib, int iDir, int iFirst, int iLast, int iSupport, int iSurface) {
  RlmEnds ends;
  ends.rib0 = iDir == kBackward ? FirstRecorded(iRib, iSupport, iSurface, iFirst, iLast, 1)
                                : FirstRecorded(iRib, iSupport, iSurface, iLast, iFirst, -1);
  ends.rib1 = iDir == kBackward ? FirstRecorded(iRib, iSupport, iSurface, iRib.GetEndOfRib(), iRib.GetStartOfRib(), -1)
                                : FirstRecorded(iRib, iSupport, iSurface, iRib.GetStartOfRib(), iRib.GetEndOfRib(), 1);
  if (ends.rib0) ends.end0 = ends.rib0->GetRelativeOrientation() * iDir;
  if (ends.rib1) ends.end1 = ends.rib1->GetRelativeOrientation() * -iDir;
  const int startIndex = iRib.GetStartOfRib(), endIndex = iRib.GetEndOfRib();
  const int nearEnd = iDir == kBackward ? startIndex : endIndex;
  const int farEnd = iDir == kBackward ? endIndex : startIndex;
  ends.closed = iRib.IsClosed() && iRib.HasIndex(nearEnd) && iRib.HasIndex(farEnd) &&
                AsBlend(iRib.GetNuplet(nearEnd))->GetRlmRib(iSupport, iSurface) == ends.rib0 &&
                AsBlend(iRib.GetNuplet(farEnd))->GetRlmRib(iSupport, iSurface) == ends.rib1;
  return ends;
}

/// How the search for the ribbon beyond the exported part ended.
enum class Beyond { kFound, kNone, kMissing };

/// On (support, surface), the ribbon recorded nearest this end of the exported part, to be joined to the ribbon that
/// the relimitation holds on the face beyond the part, on the surface between iLeft and iRight. kMissing, told to the
/// null hook, when the ribbon's last section is missing.
Beyond FindEndAndRibbonBeyond(const ZIMBlendRib& iRib, ZIMBlendRlm& iBlendRlm, int iDir, int iFirst, int iLast,
                              int iLeft, int iRight, int iSupport, int iSurface, RlmEnds& oEnds) {
  oEnds.rib0 = iDir == kBackward ? FirstRecorded(iRib, iSupport, iSurface, iLast, iFirst, -1)
                                 : FirstRecorded(iRib, iSupport, iSurface, iFirst, iLast, 1);
  if (!oEnds.rib0) return Beyond::kNone;
  oEnds.end0 = oEnds.rib0->GetRelativeOrientation() * -iDir;
  ZIMTopRibNuplet* lastSection = oEnds.rib0->GetLastNupletInList(oEnds.end0);
  ZIM_RETURN_IF_NULL(lastSection, Beyond::kMissing);
  ZIMVertex* vertex = lastSection->GetEndVertex(oEnds.end0, 1);
  const int beyond = iDir == kBackward ? iLast + 1 : iFirst - 1;
  if (!iRib.HasIndex(beyond)) return Beyond::kNone;
  ZIMBlendNuplet* next = AsBlend(iRib.GetNuplet(beyond));
  ZIMListPtrZIMFace faces;
  ZIMFace* face = nullptr;
  if (next->GetFaces(iLeft, iRight, faces) == 1) {
    face = faces[1];
  } else {
    const int skin = oEnds.rib0->GetRlmMacroTool() ? oEnds.rib0->GetRlmMacroTool()->GetSkinToRlm() : 1;
    face = next->GetFace(iLeft, iRight, lastSection->GetTrack(skin));
  }
  int located = 0, locatedSupport = 0;
  oEnds.rib1 = iBlendRlm.LocateCell(vertex, face, located, locatedSupport);
  if (oEnds.rib1) oEnds.end1 = oEnds.rib1->GetRelativeOrientation() * iDir;
  return Beyond::kFound;
}

/// After a junction, the propagation directions that the two ribbons pass to each other.
void PassActivation(ZIMBlendRib& iRib, ZIMBlendRlm& iBlendRlm, const RlmEnds& iEnds, int iSupport, int iSurface,
                    const JunctionLevels& iLevels) {
  ZIMRlmRib* rib0 = iEnds.rib0;
  ZIMRlmRib* rib1 = iEnds.rib1;
  const int end0 = iEnds.end0, end1 = iEnds.end1;
  ZIMListPtrZIMTopRib recorded;
  iRib.GetRlmRibs(iSupport, iSurface, recorded);
  auto activate = [&](ZIMRlmRib* ioRib, int iDir) {
    if (!iLevels.propagateActivation)
      ioRib->SetDirection(iDir, true);
    else if (!iBlendRlm.IsRibbonConnected(ioRib, iDir))
      ioRib->SetDirection(iDir, false);
  };
  if (end0 == kForward) {
    if (rib0->HasToPropag(kForward) && !rib1->IsSigmaConfig(kForward, &recorded)) {
      if (!(iLevels.propagateActivation && iBlendRlm.IsRibbonConnected(rib1, kForward)))
        rib1->SetDirection(kForward, true);
      if (iLevels.untwistAndExtrapolate) rib0->UnsetDirection(kForward);
    }
    if (iLevels.untwistAndExtrapolate && rib1->HasToPropag(end1) && !rib0->IsSigmaConfig(end1, &recorded)) {
      activate(rib0, end1);
      rib1->UnsetDirection(end1);
    }
  } else {
    if (rib1->HasToPropag(end1) && !rib0->IsSigmaConfig(end1, &recorded)) {
      activate(rib0, end1);
      if (iLevels.untwistAndExtrapolate) rib1->UnsetDirection(end1);
    }
    if (iLevels.untwistAndExtrapolate && rib0->HasToPropag(end0) && !rib1->IsSigmaConfig(end0, &recorded)) {
      activate(rib1, end0);
      rib0->UnsetDirection(end0);
    }
  }
}

/// Joins the two ends where ribbon 1's end, or else a section of its confused part nearer the end, meets ribbon 0's
/// end at one vertex; ends of a closed ribbon join as they are.
void JoinEnds(ZIMBlendRib& iRib, ZIMBlendRlm& iBlendRlm, ZIMBlendMacroTool& iMacroTool, const RlmEnds& iEnds,
              int iSupport, int iSurface, const JunctionLevels& iLevels) {
  ZIMRlmRib* rib0 = iEnds.rib0;
  ZIMRlmRib* rib1 = iEnds.rib1;
  const int end0 = iEnds.end0, end1 = iEnds.end1;
  const int reached = rib1->GetEndNupletIndex(end1);
  int low = reached, high = reached;
  if (!iEnds.closed) rib1->GetConfusedPart(end1, reached, low, high);
  for (int candidate = high;; candidate -= end1) {
    int index0 = rib0->GetEndNupletIndex(end0);
    int index1 = candidate;
    bool joins = index0 != 0;
    if (joins && !iEnds.closed) {
      joins = rib1->HasIndex(index1) && rib0->HasIndex(index0) &&
              rib1->GetNuplet(index1)->GetEndVertex(end1, 1) == rib0->GetNuplet(index0)->GetEndVertex(end0, 1);
    }
    if (joins) {
      ConnectRib(rib0, index0, end0, rib1, index1, end1, nullptr, nullptr);
      ZIMRibInit* init = Required(iMacroTool.GetBlendInit());
      if (init->GetSkinMode() || iLevels.propagateActivation)
        PassActivation(iRib, iBlendRlm, iEnds, iSupport, iSurface, iLevels);
      if (end0 == kForward)
        iBlendRlm.SetConnexion(rib0, rib1);
      else
        iBlendRlm.SetConnexion(rib1, rib0);
      for (const auto& [ribbon, end] : {std::pair{rib0, end0}, std::pair{rib1, end1}}) {
        ribbon->UnsetFreeDir(end);
        ribbon->SetTouched();
        if (iLevels.specMatching) ribbon->UnsetInactiveBecauseOfSpecs(end);
      }
      return;
    }
    if (candidate == reached || iEnds.closed) return;
  }
}

/// The junctions of one ribbon's relimitation ribbons at the ends of its exported parts, on each border of each
/// blend surface.
struct EndJunctions {
  ZIMBlendRib& rib;
  ZIMBlendRlm& blendRlm;
  ZIMBlendMacroTool& macroTool;
  int nbSurfaces;
  JunctionLevels levels;

  /// Joins the two ends when both ribbons are there and free at them.
  void JoinIfFree(const RlmEnds& iEnds, int iSupport, int iSurface) {
    if (!iEnds.rib0 || !iEnds.rib1 || !iEnds.rib0->HasFreeEnd(iEnds.end0) || !iEnds.rib1->HasFreeEnd(iEnds.end1))
      return;
    JoinEnds(rib, blendRlm, macroTool, iEnds, iSupport, iSurface, levels);
  }

  /// The ribbons recorded nearest the ribbon's two ends, seen from the exported part's end iDir, joined to each other.
  void JoinAcrossTheRibbon(int iDir, int iFirst, int iLast) {
    for (int surface = 1; surface <= nbSurfaces; ++surface) {
      int left = 0, right = 0;
      macroTool.GetSurfBrdr(surface, left, right);
      for (const int support : {left, right})
        JoinIfFree(FindEndsAcrossTheRibbon(rib, iDir, iFirst, iLast, support, surface), support, surface);
    }
  }

  /// The ribbon recorded nearest the part's end iDir joined to the one beyond it; false when a ribbon's last section
  /// is missing, which ends every junction.
  bool JoinBeyondThePart(int iDir, int iFirst, int iLast) {
    for (int surface = 1; surface <= nbSurfaces; ++surface) {
      int left = 0, right = 0;
      macroTool.GetSurfBrdr(surface, left, right);
      for (const int support : {left, right}) {
        RlmEnds ends;
        const Beyond found =
            FindEndAndRibbonBeyond(rib, blendRlm, iDir, iFirst, iLast, left, right, support, surface, ends);
        if (found == Beyond::kMissing) return false;
        if (found == Beyond::kNone) continue;
        JoinIfFree(ends, support, surface);
      }
    }
    return true;
  }
};

}  // namespace

void ZIMBlendRib::CheckIfRlmRibsAreClosed(ZIMBlendRlm* iBlendRlm) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const char* label = "ZIMBlendRib::CheckIfRlmRibsAreClosed";
  JunctionLevels levels{};
  levels.propagateActivation = HasLevel(ZIMQRXVersionLevel_Fillet_PropagateActivationInRlm, config, label);
  levels.untwistAndExtrapolate = HasLevel(ZIMQRXVersionLevel_Fillet_UntwistAndExtrapolate, config, label);
  levels.specMatching = HasLevel(ZIMQRXVersionLevel_Ribbon_BlendPropagationSpecMatching, config, label);
  ZIM_RETURN_IF_NULL(iBlendRlm);
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  if (!macroTool) return;
  EndJunctions junctions{*this, *iBlendRlm, *macroTool, macroTool->GetNbSurface(), levels};

  bool firstPassDone = false;
  for (const int dir : kBothEnds) {
    int first = 0, last = -1;
    if (!GetExportedPart(dir, first, last)) continue;
    const bool whole = first == GetStartOfRib() && last == GetEndOfRib();
    // First the ribbon's two ends, joined to each other, once; then each end of a part, joined beyond it.
    if (!firstPassDone) {
      junctions.JoinAcrossTheRibbon(dir, first, last);
      firstPassDone = true;
    }
    if (!whole && !junctions.JoinBeyondThePart(dir, first, last)) return;
  }
}

// ---- Keep-edge ends ---------------------------------------------------------------------------------------------

namespace {

/// The section that holds a relimitation ribbon on the support nearest the ribbon's end iDir, looked for from that
/// end's last section inwards; 0 when none does.
int OutermostSectionWithRlmRib(ZIMBlendRib& iRib, int iSupport, int iDir) {
  for (int index = iDir == kBackward ? 1 : iRib.GetSize(); iRib.HasIndex(index); index -= iDir)
    if (AsBlend(iRib.GetNuplet(index))->GetRlmRib(iSupport, 1)) return index;
  return 0;
}

}  // namespace

void ZIMBlendRib::CheckRibbonForImpossibleKeepEdgeRelimitation() {
  ZIM_RETURN_IF_NULL(_MacroTool);
  if (GetSize() < 1) return;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMBody* body = _MacroTool->GetCreationBody();
  const int nbSupports = GetNuplet(1)->GetDimension();
  for (int support = 1; support <= nbSupports; ++support) {
    for (const int dir : kBothEnds) {
      const int found = OutermostSectionWithRlmRib(*this, support, dir);
      if (found == 0) continue;
      ZIMTopRibNuplet* section = GetNuplet(found);
      // A keep edge; GetAdjFacesOfEdgeSupport needs its track to be an edge too.
      if (section->GetSupp(support)->GetDimension() != kEdgeDimension || !section->GetTrackEdge(support)) continue;
      auto* vertex = ZIMCast<ZIMVertex>(section->GetContactLinkCell(dir, support));
      if (!vertex) continue;
      ZIMFace* keptFace = nullptr;
      ZIMFace* otherFace = nullptr;
      GetAdjFacesOfEdgeSupport(_MacroTool, section, support, keptFace, otherFace);
      if (!otherFace || !body) continue;
      if (ComputeVertexConvexityInFaceHigh(config, body, vertex, otherFace) != kConcaveEdge) continue;
      int end = dir > 0 ? GetEndOfRib() : GetStartOfRib();
      if (!CheckIfPointedBlend(dir, end, false)) throw ZIMTopOpInError("TopOpInKeepEdgeSpecificRelim_6111");
    }
  }
}

// ---- The guide of a tritangent ribbon ---------------------------------------------------------------------------

namespace {

/// Whether an end contact of a tritangent ribbon leaves its support shell by a free border.
bool LeavesByFreeBorder(const ZIMSupContact& iContact, ZIMBody* iBody, ZIMDomain* iShell) {
  if (iContact.GetContactType() != kContactOnBorder) return false;
  ZIMCell* link = iContact.GetLinkCell();
  if (auto* edge = ZIMCast<ZIMEdge>(link)) {
    std::array<ZIMFace*, 2> faces{};
    return ZIMTopTools::GetBnddFacesOnShell(edge, iShell, iBody, faces.data(), 2) == 1;
  }
  auto* vertex = ZIMCast<ZIMVertex>(link);
  if (!vertex) return true;
  ZIMListPtrZIMCell bounded;
  TopologicalBasic::GetBnddCells(vertex, iBody, bounded);
  bounded.RemoveDuplicates();
  if (!ZIMCast<ZIMFace>(iContact.GetBaseCell())) return bounded.Size() <= 1;
  if (bounded.Size() == 1) return true;
  for (ZIMCell* cell : bounded) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge) continue;
    std::array<ZIMFace*, 2> faces{};
    if (ZIMTopTools::GetBnddFacesOnShell(edge, iShell, iBody, faces.data(), 2) < 2) return true;
  }
  return false;
}

}  // namespace

void ZIMBlendRib::UpdateMToolRelimTypeForSupports(ZIMBody* iBody) {
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  if (!macroTool || macroTool->GetBlendType() != kTritangentBlend) return;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool onSkin = HasLevel(ZIMQRXVersionLevel_Fillet_PropagCoarseForTritangentOnSkin, config,
                               "ZIMBlendRib::UpdateMToolRelimTypeForSupports");
  const ZIMListPtrZIMDomain& domains = macroTool->GetSupportDomain();
  if (domains.Size() != 3) return;
  if (!onSkin && (domains[1] == domains[2] || domains[1] == domains[3] || domains[2] == domains[3])) return;

  ZIMSupContactList contacts;
  ZIMRawCollint indices, sides, supports;
  try {
    GetBlendRibContacts(contacts, indices, sides, true, &supports);
  } catch (const ZIMError&) {
    // Without the contacts the check sees none, and changes nothing.
    contacts.RemoveAll();
    indices.RemoveAll();
    sides.RemoveAll();
    supports.RemoveAll();
  }
  if (contacts.IsEmpty()) return;

  for (int position = 1; position <= contacts.Size(); ++position) {
    const ZIMSupContact* contact = contacts[position].get();
    const int support = position <= supports.Size() ? supports[position] : 0;
    if (onSkin && (!contact || macroTool->GetSupportType(support) == kSupportRolling)) continue;
    if (!contact) return;
    if (contact->GetContactType() != kContactOnBorder) return;
    ZIMDomain* shell = support >= 1 && support <= domains.Size() ? domains[support] : nullptr;
    if (!LeavesByFreeBorder(*contact, iBody, shell)) {
      ZIMQRXOutput::GetOut() << "ZIMBlendRib::UpdateMToolRelimTypeForSupports - Tritangent Fillet"
                             << " Analyse de l'extremite "
                             << " (Nb faces voisines >=2 sur support 2)" << std::endl;
      return;
    }
  }
  macroTool->SetSupportRelimMode(macroTool->GetPosGuide(2), ZIMTopRibMacroTool::kNoRelimMode);
}

// ---- Small services ---------------------------------------------------------------------------------------------

void ZIMBlendRib::SetPointedBecauseOfRlmRibs(ZIMBlendNuplet* iNuplet, ZIMRlmRib* iFirst, ZIMRlmRib* iSecond) {
  ZIM_RETURN_IF_NULL(iNuplet && iFirst && iSecond);
  ZIMVertex* end = RlmEndVertex(iFirst, kAtEnd);
  if (end && end == RlmEndVertex(iSecond, kAtStart)) iNuplet->SetPointed(iFirst->GetRelativeOrientation(), end);
}

void ZIMBlendRib::GetRlmRibs(int iSupport, int iSurface, ZIMListPtrZIMTopRib& oRibs) {
  oRibs.RemoveAll();
  for (int index = 1; index <= GetSize(); ++index)
    oRibs.Append(AsBlend(GetNuplet(index))->GetRlmRib(iSupport, iSurface));
  oRibs.RemoveNulls();
  oRibs.RemoveDuplicates();
}
