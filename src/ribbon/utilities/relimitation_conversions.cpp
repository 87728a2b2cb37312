#include "ribbon/utilities/relimitation_conversions.h"

#include <array>
#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMSurface.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/end_sections.h"
#include "ribbon/intersection/ZIMIntRibNuplet.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMVertex.h"

namespace {

using State = ZIMTopRibNuplet::StateOfNuplet;

enum class Conversion { kOutToIn, kInToOut };

/// One slot of a conversion: its working support, and how the cutting follows it.
struct WorkingSlot {
  std::unique_ptr<ZIMTopRibSupport> support;
  bool isConverted = false;
  /// Out to in: the loop extension and the complementary face that the support left.
  ZIMLoopExtension* leftExtension = nullptr;
  ZIMFace* leftFace = nullptr;
  /// In to out: the loop extension was taken from the reference section.
  ZIMLoopExtension* takenExtension = nullptr;
};

/// Converts the slot's support, or leaves it. False when the conversion is refused.
bool ConvertSlot(Conversion iKind, int iSide, int iSlot, ZIMTopRibNuplet& iSection, ZIMTopRibNuplet* iReference,
                 int iRlm, ZIMRlmMacroTool& ioMacroTool, WorkingSlot& ioSlot) {
  ZIMTopRibSupport& support = *ioSlot.support;
  ZIMTopRibSupport* reference = iReference ? iReference->GetSupp(iSlot) : nullptr;
  const bool referenceIsOut = reference && (reference->GetSolType() & kSolOut);
  const bool isOut = (support.GetSolType() & kSolOut) != 0;
  const bool isAlign = ioMacroTool.IsAlignMode();

  if (iKind == Conversion::kOutToIn) {
    if (!isOut || referenceIsOut) return true;
    ioSlot.leftExtension = support.GetLoopExtension();
    ioSlot.leftFace = support.GetComplementaryFace();
    support.SwitchBackToInitial(kSolIn);
    support.SwitchOrientation();
  } else {
    if (!isOut || support.GetOldSuppCell() || referenceIsOut) {
      if (!isAlign) support.SwitchOrientation();
      return true;
    }
    ZIMCell* link = nullptr;
    if (iReference) link = iReference->GetSupContact(iSide, iSlot).GetLinkCell();
    if (!link) link = iSection.GetSupContact(-iSide, iSlot).GetLinkCell();
    if (!link) link = GetDefaultLink(support);

    ZIMListPtrZIMTopRibSupport made;
    ZIMLoopExtension* extension = reference ? reference->GetLoopExtension() : nullptr;
    if (reference && (reference->GetSolType() & kSolIn) && extension &&
        extension->GetInitialFace() == support.GetSuppCell()) {
      ioMacroTool.SwitchToLoopExtension(&support, made, extension, link, reference->GetSuppCell());
      ioSlot.takenExtension = extension;
    } else {
      ioMacroTool.SwitchToLoopExtension(&support, made, iSlot, link, nullptr, nullptr);
    }
    ZIM_RETURN_IF_NULL(TakeNoFurtherSupport(&support, made), false);
    if (isAlign) {
      support.SwitchOrientation();
      support.SetSwitchForAlignMode(!iSection.GetSupp(iRlm)->IsSwitchForAlignMode());
    }
  }
  support.SetSolType(kSolIn);
  ioSlot.isConverted = true;
  return true;
}

/// Moves the cutting of the new section's track onto the face that its support went to. True when it moved.
bool MoveCutting(Conversion iKind, ZIMTopRibNuplet& ioNew, int iSlot, const WorkingSlot& iWorking) {
  ZIMTopRibSupport* support = ioNew.GetSupp(iSlot);
  if (iKind == Conversion::kOutToIn) {
    if (!iWorking.leftExtension) return false;
    ioNew.SwitchCuttingOnSupport(iSlot, iWorking.leftExtension, nullptr, iWorking.leftFace,
                                 ZIMCast<ZIMFace>(support->GetSuppCell()));
    return true;
  }
  if (!support->GetOldSuppCell()) return false;
  ioNew.SwitchCuttingOnSupport(iSlot, iWorking.takenExtension, nullptr);
  return true;
}

bool ConvertNuplet(Conversion iKind, int iSide, ZIMTopRibNuplet* iSection, ZIMTopRibNuplet*& ioReference,
                   ZIMTopRibNuplet*& oNew, ZIMRlmMacroTool* iMacroTool) {
  oNew = nullptr;
  ZIM_RETURN_IF_NULL(iSection && iMacroTool, false);
  const int rlm = iMacroTool->GetRelimitingSupport();
  if (iSection->IsInOrConfused(rlm)) return true;

  WorkingSlot slots[2];
  for (int slot = 1; slot <= 2; ++slot)
    slots[slot - 1].support = std::make_unique<ZIMTopRibSupport>(*iSection->GetSupp(slot));
  const ZIMListPtrZIMTopRibSupport supports{slots[0].support.get(), slots[1].support.get()};
  iMacroTool->GetTool(supports);
  for (int slot = 1; slot <= 2; ++slot)
    if (!ConvertSlot(iKind, iSide, slot, *iSection, ioReference, rlm, *iMacroTool, slots[slot - 1])) return false;

  ZIMTopRibTool* tool = iMacroTool->GetTool(supports);
  ZIMTopRibNuplet* made = tool ? tool->CreateNuplet(supports) : nullptr;
  ZIM_RETURN_IF_NULL(made, false);
  std::unique_ptr<ZIMTopRibNuplet> converted(made);
  converted->SetTool(tool);
  if (ZIMIntRibNuplet* intersection = ToIntRibNuplet(made))
    intersection->SetType(ZIMIntRibNuplet::NupletType::kComputed, nullptr);
  converted->DuplicateOutputs(iSection);
  for (const int end : kBothEnds) {
    bool isFromRibbon = false;
    ZIMCell* cell = iSection->GetExtrapolationContactCell(end, rlm, &isFromRibbon);
    converted->SetExtrapolationContactCell(end, rlm, cell, isFromRibbon, nullptr, false);
    converted->SetRelimState(end, rlm, iSection->GetRelimState(end, rlm));
  }

  // The former section gives its tracks up to the new one.
  for (int slot = 1; slot <= iSection->GetDimension(); ++slot) {
    iSection->SwapTrack(slot, nullptr);
    iSection->SwapEndVertex(nullptr, slot, kAtStart);
    iSection->SwapEndVertex(nullptr, slot, kAtEnd);
  }

  bool hasMoved = false;
  for (int slot = 1; slot <= 2; ++slot) {
    if (!slots[slot - 1].isConverted) continue;
    hasMoved = MoveCutting(iKind, *converted, slot, slots[slot - 1]) || hasMoved;
  }
  if (!hasMoved) return false;
  if (iKind == Conversion::kOutToIn)
    converted->SetComplFaceForConversion(rlm, iSection->GetSupp(rlm)->GetComplementaryFace(), 1);
  oNew = converted.release();
  return true;
}

}  // namespace

bool ConvertOutNupletToInNuplet(int iSide, ZIMTopRibNuplet* iSection, ZIMTopRibNuplet*& ioReference,
                                ZIMTopRibNuplet*& oNew, ZIMRlmMacroTool* iMacroTool) {
  return ConvertNuplet(Conversion::kOutToIn, iSide, iSection, ioReference, oNew, iMacroTool);
}

bool ConvertInNupletToOutNuplet(int iSide, ZIMTopRibNuplet* iSection, ZIMTopRibNuplet*& ioReference,
                                ZIMTopRibNuplet*& oNew, ZIMRlmMacroTool* iMacroTool) {
  return ConvertNuplet(Conversion::kInToOut, iSide, iSection, ioReference, oNew, iMacroTool);
}

bool ConvertToOutNuplet(int iDir, ZIMTopRib* iRibbon, int iIndex, ZIMRlmRib* ioTarget) {
  ZIM_RETURN_IF_NULL(iRibbon, false);
  if (!iRibbon->HasIndex(1) || iRibbon->GetNuplet(1)->GetDimension() != 2) return false;
  ZIM_RETURN_IF_NULL(ioTarget, false);
  ZIMRlmMacroTool* macroTool = ioTarget->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  const int rlm = macroTool->GetRelimitingSupport();

  ZIMTopRibNuplet* reference = iRibbon->HasIndex(iIndex) ? iRibbon->GetNuplet(iIndex) : nullptr;
  ZIMFace* conversionFace = nullptr;
  int conversionSide = kSolAny;
  if (reference) reference->GetComplFaceForConversion(rlm, conversionFace, conversionSide);

  int first = iIndex + iDir;
  if (iIndex == 0) first = iDir == kForward ? 1 : iRibbon->GetSize();
  bool result = false;
  ZIMListPtrZIMTopRibNuplet converted;
  for (int index = first; iRibbon->HasIndex(index); index += iDir) {
    ZIMTopRibNuplet* section = iRibbon->GetNuplet(index);
    if (section->IsInOrConfused(rlm)) break;
    ZIMTopRibNuplet* made = nullptr;
    result = ConvertInNupletToOutNuplet(iDir, section, reference, made, macroTool);
    if (!result) {
      delete made;
      reference = nullptr;
      continue;
    }
    if (!made) continue;
    // A conversion face that is not the one next to the initial face cannot be reached from there.
    ZIMLoopExtension* extension = made->GetSupp(rlm)->GetLoopExtension();
    if (extension && extension->GetNbComplFaces() > 1 && conversionFace &&
        extension->GetIndexOfComplFace(conversionFace, false) != 0 &&
        extension->GetComplFaceAdjInitialFace(1) != conversionFace && extension->GetNbComplFaceAdjInitialFace() == 1) {
      delete made;
      result = false;
      reference = nullptr;
      continue;
    }
    converted.Append(made);
    reference = made;
  }

  if (!iRibbon->HasIndex(iIndex)) {
    iRibbon->RemoveAllNuplets();
  } else {
    int index = iIndex;
    iRibbon->RemoveFrom(index, iDir, true);
  }
  ioTarget->SetList(converted, 1, 1, iDir);
  return result;
}

namespace {

/// A section made on copies of the two supports of another, which it goes before.
struct TrialSection {
  std::array<std::unique_ptr<ZIMTopRibSupport>, 2> copies;
  std::unique_ptr<ZIMTopRibNuplet> section;
};

/// Makes the trial section on copies of iModel's supports, by the macro tool's tool for them, which is given the
/// previous section of iFollowed's tool. False, reported, without tool or section.
bool MakeTrialSection(const ZIMTopRibNuplet& iModel, const ZIMTopRibNuplet& iFollowed, ZIMRlmMacroTool& ioMacroTool,
                      TrialSection& oTrial) {
  ZIMListPtrZIMTopRibSupport supports;
  for (int slot = 1; slot <= 2; ++slot) {
    oTrial.copies[slot - 1] = std::make_unique<ZIMTopRibSupport>(*iModel.GetSupp(slot));
    supports.Append(oTrial.copies[slot - 1].get());
  }
  ZIMTopRibTool* tool = ioMacroTool.GetTool(supports);
  ZIM_RETURN_IF_NULL(tool, false);
  oTrial.section.reset(tool->CreateNuplet(supports));
  ZIM_RETURN_IF_NULL(oTrial.section, false);
  tool->SetPrevNuplet(iFollowed.GetTool()->GetPrevNuplet());
  oTrial.section->SetTool(tool);
  return true;
}

/// The trial section computes the sections of that solution in iDir into ioLists, and goes. Whether they make one list.
bool ComputeTrialSections(TrialSection& ioTrial, ZIMTopRibGeoNuplet* iGeoNuplet, int iDir,
                          ZIMArrayOfNupletsLists& ioLists) {
  ioTrial.section->SetGeoNuplet(iGeoNuplet);
  ioTrial.section->ComputeNuplets(iDir, ioLists, nullptr);
  ioTrial.section.reset();
  return ioLists.GetNbLists() == 1;
}

}  // namespace

bool ConvertOutNupletToInNupletOnSameLoop(int iDir, ZIMTopRibNuplet* iSection, int iSupport,
                                          ZIMTopRibNuplet*& ioReference, ZIMArrayOfNupletsLists& ioLists,
                                          ZIMRlmMacroTool* iMacroTool) {
  ZIM_RETURN_IF_NULL(iSection && ioReference && iMacroTool, false);
  if (iSection->IsInOrConfused(iSupport)) return false;

  TrialSection trial;
  if (!MakeTrialSection(*ioReference, *ioReference, *iMacroTool, trial)) return false;
  return ComputeTrialSections(trial, iSection->GetGeoNuplet(), iDir, ioLists);
}

bool TryExtrapolationOfLastNupletOnSameLoop(int iDir, ZIMTopRibNuplet* iFirst, ZIMTopRibNuplet* iSecond,
                                            StrategyForExtrapolation iStrategy, ZIMArrayOfNupletsLists& ioLists,
                                            ZIMRlmMacroTool* iMacroTool) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond && iMacroTool && iFirst->GetDimension() == 2, false);
  for (int slot = 1; slot <= 2; ++slot) {
    ZIMSupContact contact;
    iSecond->GetSupContact(iDir, ZIMTopRibPropagation::kNormal, slot, &contact);
  }

  // On a closed surface, a loop extension of one face leads back onto itself.
  for (int slot = 1; slot <= iSecond->GetDimension(); ++slot) {
    ZIMTopRibSupport* support = iSecond->GetSupp(slot);
    ZIMLoopExtension* extension = support->GetLoopExtension();
    auto* face = ZIMCast<ZIMFace>(support->GetSuppCell());
    ZIMSurface* surface = face ? face->GetSurface() : nullptr;
    if (extension && extension->GetNbComplFaces() <= 1 && surface && (surface->IsClosedInU() || surface->IsClosedInV()))
      return false;
  }

  TrialSection trial;
  if (!MakeTrialSection(*iFirst, *iSecond, *iMacroTool, trial)) return false;
  const int strategy = static_cast<int>(iStrategy);
  if (strategy < 1 || strategy > 3) ThrowInternalError(kCodeBadArgument);
  ZIMTopRibGeoNuplet* geoNuplet = iSecond->GetGeoNuplet();
  geoNuplet->SetIndexOfUsedInit(-1);
  return ComputeTrialSections(trial, geoNuplet, iDir, ioLists);
}

// ---- Complement data between out sections ---------------------------------------------------------------------------

namespace {

int GetRlmSupportOfTool(ZIMTopRibNuplet& iSection) {
  auto* tool = ToRlmTool(iSection.GetTool());
  return 3 - (tool ? tool->GetSkinToRlm() : 0);
}

/// Both on one face, or on one loop extension, on that support.
bool AreOnSameSupport(ZIMTopRibNuplet& iFirst, ZIMTopRibNuplet& iSecond, int iSupport) {
  ZIMTopRibSupport* first = iFirst.GetSupp(iSupport);
  ZIMTopRibSupport* second = iSecond.GetSupp(iSupport);
  return first->GetSuppCell() == second->GetSuppCell() ||
         (first->GetLoopExtension() && first->GetLoopExtension() == second->GetLoopExtension());
}

/// The extrapolation contact cell of an end, with the parameter recorded with it.
ZIMCell* ReadContactCell(ZIMTopRibNuplet& iSection, int iEnd, int iSupport, ZIMCrvParam& oParam, bool& oIsFound,
                         bool* oFlag) {
  oIsFound = false;
  iSection.GetCrvParamOnExtrapolationContactCell(iEnd, iSupport, oParam, oIsFound);
  return iSection.GetExtrapolationContactCell(iEnd, iSupport, oFlag);
}

}  // namespace

ZIMCell* GetExtrapolationContactCellOnNextNuplet(int iSide, ZIMRlmOutNuplet* iFirst, ZIMRlmOutNuplet* iSecond,
                                                 ZIMCrvParam& oParam, bool& oIsParamFound, bool* oFlag) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond, nullptr);
  const int rlm = GetRlmSupportOfTool(*iFirst);
  if (AreOnSameSupport(*iFirst, *iSecond, rlm))
    return ReadContactCell(*iFirst, iSide, rlm, oParam, oIsParamFound, oFlag);

  ZIMCell* cell = ReadContactCell(*iFirst, -iSide, rlm, oParam, oIsParamFound, oFlag);
  // One step further, through the extrapolation edge ribbon at that end.
  int ribbonEnd = 0;
  ZIMTopRib* edgeRibbon = iFirst->GetExtrapolationEdgeRibbon(-iSide, rlm, &ribbonEnd);
  if (!edgeRibbon || edgeRibbon->GetEndOfRib() - edgeRibbon->GetStartOfRib() + 1 < 2 ||
      edgeRibbon->GetStartOfRib() == 0)
    return cell;
  ZIMTopRibNuplet* last = iFirst->GetLastExtrapolationEdgeNuplet(-iSide, rlm);
  ZIM_RETURN_IF_NULL(last, nullptr);
  auto* lastOut = ToRlmOutNuplet(last);
  if (!lastOut) return cell;
  auto* edgeMacroTool = ToRlmMacroTool(edgeRibbon->GetMacroTool());
  if (!edgeMacroTool) return cell;
  const int edgeRlm = edgeMacroTool->GetRelimitingSupport();
  if (lastOut->GetSupp(edgeRlm)->GetSuppCell() != iSecond->GetSupp(rlm)->GetSuppCell()) return cell;

  ZIMCrvParam param;
  bool isFound = false;
  bool flag = false;
  ZIMCell* further = ReadContactCell(*lastOut, -ribbonEnd, edgeRlm, param, isFound, &flag);
  if (!further || !lastOut->IsCellOnRlmComplLoop(further)) return cell;
  oParam = param;
  oIsParamFound = isFound;
  if (oFlag) *oFlag = flag;
  return further;
}

namespace {

/// The extrapolation edge ribbon that the first section hands over at its end iSide, with the end and kind it had
/// there, and the place of the current support among its extrapolation candidates.
struct DetachedExtrapolation {
  ZIMTopRib* ribbon = nullptr;
  int ribbonEnd = 0;
  short kind = kNoOrientation;
  int position = 0;
  int count = 0;
};

/// The first section's extrapolation edge ribbon at the end, unless it is done, leaves it; the candidates' current
/// place is read where the complements are fixed.
DetachedExtrapolation DetachExtrapolation(ZIMSoftwareConfiguration* iConfig, ZIMRlmOutNuplet& ioFirst, int iSide,
                                          int iRlm) {
  DetachedExtrapolation detached;
  if (!ioFirst.QueryEdgeExtrapolationDone(iSide, iRlm))
    detached.ribbon = ioFirst.StealExtrapolationEdgeRibbon(iSide, iRlm, &detached.ribbonEnd, &detached.kind);
  const ZIMExtrapolationCandidates* candidates = ioFirst.GetExtrapolationCandidates(iSide, false);
  if (candidates && candidates->supports && ZIMComplementairesFixed(iConfig)) {
    detached.position = candidates->supports->GetCurrentSupportPosition();
    detached.count = candidates->supports->GetNbSupportCandidates();
  }
  return detached;
}

/// Where the second section stands on another relimiting support than the first: the contact cell beyond its start
/// is the first section's, carried onto it, or, where none is or both lie on parting faces, the link through which
/// the first section leaves its face. A vertex that lies on neither of the second section's faces is not taken.
void CarryContactCellAcross(int iSide, int iRlm, ZIMTopRibNuplet& iFirst, ZIMRlmOutNuplet* iFirstOut,
                            ZIMTopRibNuplet& iSecond, ZIMRlmOutNuplet& ioSecondOut) {
  ZIMCrvParam param;
  bool isFound = false;
  bool flag = false;
  ZIMCell* cell = iFirstOut
                      ? GetExtrapolationContactCellOnNextNuplet(-iSide, iFirstOut, &ioSecondOut, param, isFound, &flag)
                      : nullptr;
  auto* macroTool = ToRlmMacroTool(iFirst.GetTool()->GetMacroTool());
  auto* firstFace = ZIMCast<ZIMFace>(iFirst.GetSupp(iRlm)->GetSuppCell());
  auto* secondFace = ZIMCast<ZIMFace>(iSecond.GetSupp(iRlm)->GetSuppCell());
  const bool isSpecial = macroTool && firstFace && secondFace && macroTool->IsPartingFace(firstFace) &&
                         macroTool->IsPartingFace(secondFace);
  if (!cell || isSpecial) {
    const ZIMSupContact contact = iFirst.GetSupContact(iSide, iRlm);
    cell = contact.GetLinkCell();
    isFound = false;
    flag = false;
    if (auto* edge = ZIMCast<ZIMEdge>(cell); edge && contact.GetEndVertex())
      isFound = TopologicalBasic::GetGeometryOn(contact.GetEndVertex(), edge, param) != nullptr;
  }
  if (!cell) return;
  if (isSpecial) ioSecondOut.SetSpecialCompl(iSide, true);
  if (auto* vertex = ZIMCast<ZIMVertex>(cell)) {
    ZIMFace* oldFace = iSecond.GetSupp(iRlm)->GetOldSuppCell();
    const bool liesOn = (secondFace && TopologicalBasic::IsOnBorder(vertex, secondFace)) ||
                        (oldFace && TopologicalBasic::IsOnBorder(vertex, oldFace));
    if (!liesOn) return;
  }
  ioSecondOut.SetExtrapolationContactCell(-iSide, iRlm, cell, flag, isFound ? &param : nullptr, isFound);
}

/// On one support, where the second section's link at its start lies off the complement loop: the contact cells at
/// both its ends are the first section's, carried onto it.
void CarryContactCellsAlong(int iSide, int iRlm, ZIMRlmOutNuplet& iFirstOut, ZIMTopRibNuplet& iSecond,
                            ZIMRlmOutNuplet& ioSecondOut) {
  ZIMCell* link = iSecond.GetSupContact(-iSide, iRlm).GetLinkCell();
  if (ioSecondOut.IsCellOnRlmComplLoop(link)) return;
  for (const int end : {-iSide, iSide}) {
    ZIMCrvParam param;
    bool isFound = false;
    bool flag = false;
    ZIMCell* cell = GetExtrapolationContactCellOnNextNuplet(end, &iFirstOut, &ioSecondOut, param, isFound, &flag);
    ioSecondOut.SetExtrapolationContactCell(end, iRlm, cell, flag, isFound ? &param : nullptr, isFound);
  }
}

}  // namespace

void TransferRelimComplementData(ZIMSoftwareConfiguration* iConfig, int iSide, ZIMTopRibNuplet* iFirst,
                                 ZIMTopRibNuplet* iSecond) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond);
  if (iSide == kBothDirections) return;
  auto* firstOut = ToRlmOutNuplet(iFirst);
  auto* secondOut = ToRlmOutNuplet(iSecond);
  const int rlm = GetRlmSupportOfTool(*iFirst);
  DetachedExtrapolation detached;
  if (firstOut) detached = DetachExtrapolation(iConfig, *firstOut, iSide, rlm);

  if (secondOut && !secondOut->HasTool()) {
    ZIMQRXnull();
    secondOut = nullptr;
  }
  if (secondOut) {
    // The detached ribbon goes on with the second section, unless it is not the first of several candidates.
    if (detached.ribbon && (detached.count < 2 || detached.position == 1)) {
      secondOut->RemoveExtrapolationEdgeRibbon(iSide, rlm, false);
      secondOut->SetExtrapolationEdgeRibbon(iSide, rlm, detached.ribbon, detached.ribbonEnd, detached.kind);
      detached.ribbon = nullptr;
    }
    if (!AreOnSameSupport(*iFirst, *iSecond, rlm) && !secondOut->GetExtrapolationContactCell(-iSide, rlm))
      CarryContactCellAcross(iSide, rlm, *iFirst, firstOut, *iSecond, *secondOut);
    else if (firstOut)
      CarryContactCellsAlong(iSide, rlm, *firstOut, *iSecond, *secondOut);
  }
  DeleteWithMacroTool(detached.ribbon);
}

void GetExtrapolContactCell(ZIMRlmNuplet* iSection, int iSkinIndex, ZIMRelimCandidateFaces* iLoop, ZIMCell*& oAtStart,
                            ZIMCell*& oAtEnd) {
  if (!iSection || !iLoop) ThrowRibbonInternalError();
  oAtStart = nullptr;
  oAtEnd = nullptr;
  if ((iSection->GetGlobalSolType() & kSolOut) || iSection->GetRlmType() != ZIMRlmNuplet::kRlmOut) return;
  ZIMTopRibSupport* support = iSection->GetSupp(3 - iSkinIndex);
  if (!support->HasSuppCell()) ZIMQRXnull();
  ZIMLoopExtension* extension = support->GetLoopExtension();
  ZIMVertex* first = nullptr;
  ZIMVertex* second = nullptr;
  if (!extension || !iLoop->GetFirstExtrapolationVertices(kConvexEdge, extension->GetInitialFace(), first, second))
    return;
  const int orientation = support->GetOrientation();
  const bool isSwapped =
      (orientation == 1 && iSkinIndex == kSecondSupport) || (orientation == -1 && iSkinIndex == kFirstSupport);
  oAtStart = isSwapped ? second : first;
  oAtEnd = isSwapped ? first : second;
}

// ---- Joining two relimitation ribbons across a loop extension -------------------------------------------------------

namespace {

/// The end of one ribbon that is to be joined, and the run of sections behind it on the same support.
struct JoinedEnd {
  JoinedEnd(ZIMTopRib* iRibbon, int iIndex, int iDir) : ribbon(iRibbon), index(iIndex), dir(iDir) {}

  ZIMTopRib* ribbon;
  int index;
  int dir;
  ZIMTopRibNuplet* end = nullptr;
  int runStart = 0;
  ZIMTopRibNuplet* runSection = nullptr;
  ZIMCell* link = nullptr;
  ZIMCrvParam linkParam;
  ZIMLoopExtension* extension = nullptr;
  ZIMDomain* loop = nullptr;
};

JoinedEnd MakeEnd(ZIMTopRib* iRibbon, int iIndex, int iDir, ZIMTopRibNuplet* iEnd) {
  JoinedEnd end{iRibbon, iIndex, iDir};
  end.end = iEnd;
  return end;
}

int GetRlmTypeOf(ZIMTopRibNuplet* iSection) {
  auto* relimitation = ToRlmNuplet(iSection);
  return relimitation ? relimitation->GetRlmType() : 0;
}

int GetRibbonRlmSupport(ZIMTopRib& iRibbon) {
  auto* macroTool = ToRlmMacroTool(iRibbon.GetMacroTool());
  return macroTool ? macroTool->GetRelimitingSupport() : 0;
}

/// The link through which the run behind the end leaves its face, and the loop that this link lies on.
enum class LoopSearch { kFound, kNoRun, kBadRunType, kNoLink, kNoDomain, kNoLoop };

LoopSearch FindLoop(JoinedEnd& ioEnd, int iSupport, bool iIsNewer) {
  ZIMTopRibSupport* support = ioEnd.ribbon->SameSupport(-ioEnd.dir, ioEnd.index, iSupport, ioEnd.runStart, true);
  if (!support) return LoopSearch::kNoRun;
  ioEnd.runSection = ioEnd.ribbon->GetNuplet(ioEnd.runStart);
  const bool typeFits = iIsNewer ? GetRlmTypeOf(ioEnd.runSection) == GetRlmTypeOf(ioEnd.end)
                                 : GetRlmTypeOf(ioEnd.runSection) == ZIMRlmNuplet::kRlmOut;
  if (!typeFits) return LoopSearch::kBadRunType;

  const ZIMSupContact contact = ioEnd.runSection->GetSupContact(-ioEnd.dir, iSupport);
  ioEnd.link = contact.GetLinkCell();
  if (auto* edge = ZIMCast<ZIMEdge>(ioEnd.link); edge && contact.GetEndVertex())
    TopologicalBasic::GetGeometryOn(contact.GetEndVertex(), edge, ioEnd.linkParam);
  if (!ioEnd.link) {
    const int before = ioEnd.runStart - ioEnd.dir;
    const bool isDone = ioEnd.runSection->QueryEdgeExtrapolationDone(-ioEnd.dir, iSupport) ||
                        (ioEnd.ribbon->HasIndex(before) &&
                         ioEnd.ribbon->GetNuplet(before)->QueryEdgeExtrapolationDone(ioEnd.dir, iSupport));
    if (isDone) ioEnd.link = ioEnd.runSection->GetExtrapolationContactCell(-ioEnd.dir, iSupport);
  }
  ioEnd.extension = ioEnd.runSection->GetSupp(iSupport)->GetLoopExtension();
  if (!ioEnd.link || (!iIsNewer && !ioEnd.extension)) return LoopSearch::kNoLink;

  if (ioEnd.extension) {
    ioEnd.loop = ioEnd.extension->IsCellOnLink(ioEnd.link);
  } else {
    auto* face = ZIMCast<ZIMFace>(ioEnd.runSection->GetSupp(iSupport)->GetSuppCell());
    ioEnd.loop = face ? TopologicalBasic::GetDomainOfBorderCell(ioEnd.link, face) : nullptr;
    if (!ioEnd.loop) return LoopSearch::kNoDomain;
  }
  return ioEnd.loop ? LoopSearch::kFound : LoopSearch::kNoLoop;
}

/// Marks section iIndex of the run complete at both ends on support iSupport and deletes its extrapolation edge
/// ribbons there, except the one beyond the start of the run.
void CleanSection(ZIMTopRibNuplet& ioSection, const JoinedEnd& iEnd, int iIndex, int iSupport) {
  for (const int end : {iEnd.dir, -iEnd.dir})
    if (ioSection.GetRelimState(end, iSupport) != State::kComplete)
      ioSection.SetRelimState(end, iSupport, State::kComplete);
  for (const int end : kBothEnds) {
    if (iIndex == iEnd.runStart && end == -iEnd.dir) continue;
    DeleteWithMacroTool(ioSection.StealExtrapolationEdgeRibbon(end, iSupport));
  }
}

/// The run is joined to the other ribbon across the loop extension, so its sections need no further completion at
/// either end, and lose their extrapolation edge ribbons.
void CleanRun(const JoinedEnd& iEnd, int iSupport, bool iIsNewer) {
  for (int index = iEnd.index;; index -= iEnd.dir) {
    ZIMTopRibNuplet* section = iEnd.ribbon->GetNuplet(index);
    if (iIsNewer || GetRlmTypeOf(section) == ZIMRlmNuplet::kRlmOut) CleanSection(*section, iEnd, index, iSupport);
    if (index == iEnd.runStart || !iEnd.ribbon->HasIndex(index - iEnd.dir)) break;
  }
}

/// What the join on one support tells: go on with its next check, go on to the next support, or answer at once with
/// the result so far, or with false.
enum class SupportOutcome { kGoOn, kNextSupport, kAnswer, kFail };

/// Two relimitation ribbon ends to be joined across the loop extension of a support, taken one support at a time. In a
/// check only, a loop extension that stands in the way makes the result false.
struct ComplementJoin {
  ComplementJoin(ZIMTopRib* iFirst, int iFirstIndex, int iFirstDir, ZIMTopRib* iSecond, int iSecondIndex,
                 int iSecondDir, bool iCheckOnly, bool iIsNewer)
      : first(iFirst),
        firstIndex(iFirstIndex),
        firstDir(iFirstDir),
        second(iSecond),
        secondIndex(iSecondIndex),
        secondDir(iSecondDir),
        checkOnly(iCheckOnly),
        isNewer(iIsNewer),
        firstEnd(iFirst->GetNuplet(iFirstIndex)),
        secondEnd(iSecond->GetNuplet(iSecondIndex)) {}

  ZIMTopRib* first;
  int firstIndex;
  int firstDir;
  ZIMTopRib* second;
  int secondIndex;
  int secondDir;
  bool checkOnly;
  bool isNewer;
  ZIMTopRibNuplet* firstEnd;
  ZIMTopRibNuplet* secondEnd;
  bool result = true;

  void Refuse(bool iLoopInvolved) {
    if (checkOnly && iLoopInvolved) result = false;
  }
  /// The relimiting support, or, before the newer behaviour, every support that both ends have.
  std::vector<int> Supports(int iRelimiting) const;
  SupportOutcome OnSupport(int iSupport);
  /// Both ends run on one loop extension that has a complementary face, and are of kinds that may be joined.
  SupportOutcome MatchExtensions(ZIMLoopExtension* iFirstExtension, ZIMLoopExtension* iSecondExtension);
  SupportOutcome FindLoops(JoinedEnd (&ioEnds)[2], int iSupport, ZIMLoopExtension* iFirstExtension,
                           ZIMLoopExtension* iSecondExtension);
  /// Both runs leave their faces on the same loop, and nothing there keeps them apart.
  SupportOutcome MatchLoops(const JoinedEnd& iOne, const JoinedEnd& iTwo);
  /// Where both runs lie on loop extensions: their out-sections find different extrapolation vertices from each
  /// other's links, and a link lies off the way to the vertex found from it.
  bool ExtrapolationVerticesDisagree(const JoinedEnd& iOne, const JoinedEnd& iTwo) const;
  bool AnInSectionIsToBeCompleted(const JoinedEnd& iOne, const JoinedEnd& iTwo) const;
};

std::vector<int> ComplementJoin::Supports(int iRelimiting) const {
  std::vector<int> supports;
  if (isNewer)
    supports.push_back(iRelimiting);
  else
    for (int support = 1; support <= firstEnd->GetDimension() && support <= secondEnd->GetDimension(); ++support)
      supports.push_back(support);
  return supports;
}

SupportOutcome ComplementJoin::OnSupport(int iSupport) {
  ZIMLoopExtension* firstExtension = firstEnd->GetSupp(iSupport)->GetLoopExtension();
  ZIMLoopExtension* secondExtension = secondEnd->GetSupp(iSupport)->GetLoopExtension();
  if (const SupportOutcome outcome = MatchExtensions(firstExtension, secondExtension); outcome != SupportOutcome::kGoOn)
    return outcome;

  JoinedEnd ends[2] = {MakeEnd(first, firstIndex, firstDir, firstEnd),
                       MakeEnd(second, secondIndex, secondDir, secondEnd)};
  if (const SupportOutcome outcome = FindLoops(ends, iSupport, firstExtension, secondExtension);
      outcome != SupportOutcome::kGoOn)
    return outcome;
  if (const SupportOutcome outcome = MatchLoops(ends[0], ends[1]); outcome != SupportOutcome::kGoOn) return outcome;
  if (ends[0].extension && ends[1].extension && ExtrapolationVerticesDisagree(ends[0], ends[1]))
    return SupportOutcome::kFail;

  if (!checkOnly) {
    CleanRun(ends[0], GetRibbonRlmSupport(*first), isNewer);
    CleanRun(ends[1], GetRibbonRlmSupport(*second), isNewer);
  }
  return SupportOutcome::kGoOn;
}

SupportOutcome ComplementJoin::MatchExtensions(ZIMLoopExtension* iFirstExtension, ZIMLoopExtension* iSecondExtension) {
  if (!iFirstExtension && !iSecondExtension) {
    if (!isNewer) return SupportOutcome::kNextSupport;
  } else if (!iFirstExtension || !iSecondExtension || iFirstExtension != iSecondExtension) {
    Refuse(true);
    return SupportOutcome::kNextSupport;
  } else {
    if (!iFirstExtension->HasComplFace()) {
      Refuse(true);
      return SupportOutcome::kNextSupport;
    }
    if (!isNewer &&
        (GetRlmTypeOf(firstEnd) != ZIMRlmNuplet::kRlmOut || GetRlmTypeOf(secondEnd) != ZIMRlmNuplet::kRlmOut)) {
      Refuse(true);
      return SupportOutcome::kAnswer;
    }
  }
  if (!isNewer) return SupportOutcome::kGoOn;
  const int firstType = GetRlmTypeOf(firstEnd);
  const int secondType = GetRlmTypeOf(secondEnd);
  if ((firstType == ZIMRlmNuplet::kRlmIn && secondType == ZIMRlmNuplet::kRlmOut) ||
      (firstType == ZIMRlmNuplet::kRlmOut && secondType == ZIMRlmNuplet::kRlmIn)) {
    Refuse(iFirstExtension || iSecondExtension);
    return SupportOutcome::kAnswer;
  }
  return SupportOutcome::kGoOn;
}

SupportOutcome ComplementJoin::FindLoops(JoinedEnd (&ioEnds)[2], int iSupport, ZIMLoopExtension* iFirstExtension,
                                         ZIMLoopExtension* iSecondExtension) {
  for (int side = 0; side < 2; ++side) {
    switch (FindLoop(ioEnds[side], iSupport, isNewer)) {
      case LoopSearch::kFound: break;
      case LoopSearch::kNoRun:
        Refuse((side == 0 ? iFirstExtension : ioEnds[0].extension) || iSecondExtension);
        return SupportOutcome::kNextSupport;
      case LoopSearch::kBadRunType:
        Refuse((side == 0 ? iFirstExtension : ioEnds[0].extension) || iSecondExtension);
        return SupportOutcome::kAnswer;
      case LoopSearch::kNoLink:
        Refuse(ioEnds[0].extension || (side == 0 ? iSecondExtension : ioEnds[1].extension));
        return SupportOutcome::kNextSupport;
      case LoopSearch::kNoDomain: return SupportOutcome::kAnswer;
      case LoopSearch::kNoLoop: return ioEnds[side].extension ? SupportOutcome::kFail : SupportOutcome::kAnswer;
    }
  }
  return SupportOutcome::kGoOn;
}

SupportOutcome ComplementJoin::MatchLoops(const JoinedEnd& iOne, const JoinedEnd& iTwo) {
  if (iOne.loop != iTwo.loop) {
    Refuse(iOne.extension || iTwo.extension);
    return SupportOutcome::kNextSupport;
  }
  if (iOne.extension && iTwo.extension) return SupportOutcome::kGoOn;
  if (!isNewer || AnInSectionIsToBeCompleted(iOne, iTwo)) {
    Refuse(iOne.extension || iTwo.extension);
    return SupportOutcome::kNextSupport;
  }
  return SupportOutcome::kGoOn;
}

bool ComplementJoin::ExtrapolationVerticesDisagree(const JoinedEnd& iOne, const JoinedEnd& iTwo) const {
  auto* firstOut = ToRlmOutNuplet(iOne.runSection);
  auto* secondOut = ToRlmOutNuplet(iTwo.runSection);
  int firstLocation = kCellNotLocated;
  int secondLocation = kCellNotLocated;
  ZIMVertex* fromFirst = secondOut ? secondOut->GetExtrapolationVertex(secondDir, nullptr, nullptr, iOne.link,
                                                                       &iOne.linkParam, true, &firstLocation)
                                   : nullptr;
  ZIMVertex* fromSecond = firstOut ? firstOut->GetExtrapolationVertex(firstDir, nullptr, nullptr, iTwo.link,
                                                                      &iTwo.linkParam, true, &secondLocation)
                                   : nullptr;
  return ((fromFirst && firstLocation == kCellAwayFromTheWay) ||
          (fromSecond && secondLocation == kCellAwayFromTheWay)) &&
         fromFirst != fromSecond;
}

bool ComplementJoin::AnInSectionIsToBeCompleted(const JoinedEnd& iOne, const JoinedEnd& iTwo) const {
  auto* firstRlm = ToRlmRib(first);
  auto* secondRlm = ToRlmRib(second);
  auto* secondIn = ToRlmInNuplet(iTwo.runSection);
  auto* firstIn = ToRlmInNuplet(iOne.runSection);
  return (firstRlm && secondIn && firstRlm->InNupletHasToBeCompleted(firstDir, secondIn, nullptr, true)) ||
         (secondRlm && firstIn && secondRlm->InNupletHasToBeCompleted(secondDir, firstIn, nullptr, true));
}

}  // namespace

bool UpdateStateOnComplement(ZIMTopRib* iFirst, int iFirstIndex, int iFirstDir, ZIMTopRib* iSecond, int iSecondIndex,
                             int iSecondDir, bool iCheckOnly) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond, false);
  const bool isNewer = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Relim_InNupletCompletionThruConnection,
                                             iFirst->GetSoftwareConfiguration(), "UpdateStateOnComplement");
  const int rlm = GetRibbonRlmSupport(*iFirst);
  if (isNewer && rlm != GetRibbonRlmSupport(*iSecond)) return false;

  ComplementJoin join(iFirst, iFirstIndex, iFirstDir, iSecond, iSecondIndex, iSecondDir, iCheckOnly, isNewer);
  for (const int support : join.Supports(rlm)) {
    switch (join.OnSupport(support)) {
      case SupportOutcome::kGoOn:
      case SupportOutcome::kNextSupport: break;
      case SupportOutcome::kAnswer: return join.result;
      case SupportOutcome::kFail: return false;
    }
  }
  return join.result;
}
