// From the connect of a blend section to the next sections of the ribbon.

#include <memory>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "fillet/blend/hermetic_edges.h"
#include "frame/ZIMBlendParams.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/connect/ZIMConnectTool.h"
#include "geoops/connect/ZIMSmoothPlaneDirCurve.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

constexpr int kComputationChannel = 6;
constexpr int kAllLists = 0;

/// Whether the section is a blend section with a geometric section, and twisted.
bool IsTwistedBlend(ZIMTopRibNuplet* iSection) {
  return iSection && iSection->IsSortOfBlendNuplet() && iSection->ReadGeoNuplet() &&
         static_cast<ZIMBlendNuplet*>(iSection)->IsTwisted();
}

/// Whether some section of the lists, from the last list to the first, is twisted.
bool HoldsTwistedSection(const ZIMArrayOfNupletsLists& iLists) {
  for (int list = iLists.GetNbLists(); list >= 1; --list)
    for (ZIMTopRibNuplet* section : iLists.GetList(list))
      if (IsTwistedBlend(section)) return true;
  return false;
}

/// Deletes the sections of the lists, which stay.
void DeleteSections(ZIMArrayOfNupletsLists& ioLists) {
  if (!ioLists.IsEmpty()) ioLists.CleanNuplets(kAllLists, false);
}

/// When the fillet ends in a point on the edge between its two faces, computes the section again through that point.
void ComputeAgainThroughPointedEnd(ZIMBlendNuplet& ioSection, int iDirection, ZIMArrayOfNupletsLists& ioLists,
                                   ZIMSupportFlags* ioSplitFlags, ZIMArrayOfNupletsLists& ioEntry,
                                   ZIMTopRibNuplet* iClone) {
  ZIMBlendTool* tool = ioSection.GetBlendTool();
  if (!tool->PointedBlend_GetPointed() || !ioSection.IsPointedBlendDetectionAfterComputationActivated() ||
      ioLists.GetNbLists() != 1 || ioLists.GetList(1).Size() < 2)
    return;
  ZIMFace* faces[2] = {ZIMCast<ZIMFace>(ioSection.GetSupp(kFirstSupport)->GetSuppCell()),
                       ZIMCast<ZIMFace>(ioSection.GetSupp(kSecondSupport)->GetSuppCell())};
  if (!faces[0] || !faces[1]) ThrowInternalError(kCodeBadArgument);

  // The first section, from the pointed end, whose track ends on the edge between the faces.
  const ZIMListPtrZIMTopRibNuplet& sections = ioLists.GetList(1);
  const bool isFromLast = tool->PointedBlend_GetDirection() == kAtStart;
  const int side = isFromLast ? iDirection : -iDirection;
  ZIMVertex* vertex = nullptr;
  int support = 0;
  for (int index = 1; index <= sections.Size() && !vertex; ++index) {
    ZIMTopRibNuplet* section = sections[isFromLast ? sections.Size() + 1 - index : index];
    ZIM_RETURN_IF_NULL(section && section->IsSortOfBlendNuplet());
    vertex = static_cast<ZIMBlendNuplet*>(section)->GetTrackVsEdgeIntersection(side, support, true);
  }
  if (!vertex) return;
  const ZIMEdge* edge =
      ZIMCast<ZIMEdge>(ioSection.GetMacroTool()->GetTopologicalOperator()->GetCellSupport(vertex, faces[support - 1]));
  ZIM_RETURN_IF_NULL(edge);

  // The tool starts again from its previous section alone.
  ZIMTopRibNuplet* previous = tool->GetPrevNuplet() ? tool->CloneNuplet(tool->GetPrevNuplet()) : nullptr;
  tool->Clear();
  tool->SetPrevNuplet(previous);

  ZIMConnectPoint point{};
  const ZIMSoftwareConfiguration* config = ioSection.GetSoftwareConfiguration();
  for (int index = 0; index < 2; ++index) {
    ZIMCrvParam param;
    const ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(config, vertex, edge, faces[index], param);
    ZIM_RETURN_IF_NULL(pcurve);
    const ZIMSurParam uv = pcurve->EvalSurParam(param);
    point[2 * index] = uv.GetParamU();
    point[2 * index + 1] = uv.GetParamV();
  }
  tool->PointedBlend_SetNewPoint(&point);

  ioLists.CleanNuplets(kAllLists, false);
  ioLists.Clean(true, kAllLists);
  ioLists.StealData(ioEntry);
  ZIM_RETURN_IF_NULL(iClone);
  iClone->ZIMTopRibNuplet::ComputeNuplets(iDirection, ioLists, ioSplitFlags);
  tool->PointedBlend_SetNewPoint(nullptr);
  SetExactPointsOfGeoNuplets(ioLists, iDirection);
}

}  // namespace

// ---- The solutions of one section

void ZIMBlendNuplet::ComputeSolOnNuplet(int /*iDirection*/, ZIMListPtrZIMTopRibNuplet& oSolutions, int& ioUsedInit,
                                        int& ioUsedExit) {
  ioUsedInit = ioUsedExit = kNoContact;
  const ZIMQRXActivateDebug* debug = GetTopRibDebug(kComputationChannel);
  ZIMBlendTool* tool = Required(GetBlendTool());
  const ZIMConnectTool* law = tool->GetConnectTool();
  ZIMConnect* connect = tool->GetConnect();
  if (!connect) return;

  bool isInitProvided = false, isExitProvided = false;
  SetInitDataOnConnect(connect, isInitProvided, isExitProvided);
  const bool isTraced = GetTraceOption(kBlendTraceChannel);
  if (isTraced) Trace("ZIMBlendNuplet::ComputeSolOnNuplet : InitProvided = ", isInitProvided ? 1 : 0);

  connect->Run();
  const int nbPieces = connect->GetNumberOfPieces();
  if (isTraced) Trace("Nb Solutions Geom = NbGeoNuplet = ", nbPieces);
  if (nbPieces == 0) {
    // No solution is no error: the section stays without geometry, and the ribbon sees no new section.
    if (isTraced) {
      Trace("Adresse du connect = ", static_cast<const void*>(connect));
      Trace("ZIMBlendNuplet::ComputeSolOnNuplet. No geometric solution found",
            isInitProvided ? " donc BIZZARE car init donnee !!!!" : "");
      Dump(ZIMQRXOutput::GetOut());
      if (debug && isInitProvided) DebugStop(kComputationChannel, "0 sol => Bizarre");
    }
    return;
  }

  const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  const bool isSmoothed = law && law->GetType() == ZIMConnectToolType::kVariableFillet && macroTool &&
                          macroTool->GetContinuityMode() == ZIMBlendParams::kContinuitySmooth;
  connect->BeginningPiece();
  for (int piece = 0; piece < nbPieces; ++piece) {
    connect->NextPiece();
    ZIMConnectPiece* current = connect->GetPiece();
    const bool isPointing = connect->HasPointingPoint();
    if (isSmoothed) {
      ZIM_RETURN_IF_NULL(current);
      current->SetSmoothingCurve(std::make_unique<ZIMSmoothPlaneDirCurve>(GetFactory(), GetSoftwareConfiguration()));
    }
    ZIMBlendGeoNuplet* geoNuplet = CreateGeoNuplet(current);
    ZIM_RETURN_IF_NULL(geoNuplet);
    geoNuplet->SetInfoPointingPoint(isPointing);

    // The first piece is this section's; each other one goes to a copy of it.
    ZIMTopRibNuplet* target = this;
    if (piece > 0) {
      target = tool->CreateNuplet();
      target->DuplicateContents(this);
    }
    target->SetGeoNuplet(geoNuplet);
    if (target->IsSortOfBlendNuplet()) static_cast<ZIMBlendNuplet*>(target)->ComputeBlendConvexity();
    if (nbPieces > 1) oSolutions.Append(target);
  }
  if (nbPieces > 1) ManageC1Connexity(oSolutions);
}

// ---- The computation of the next sections

void ZIMBlendNuplet::ComputeNuplets(int iDirection, ZIMArrayOfNupletsLists& ioLists, ZIMSupportFlags* ioSplitFlags) {
  // The lists as they came, whose sections stay shared, and this section as it was, for a second computation.
  ZIMArrayOfNupletsLists entry;
  if (const int count = ioLists.GetNbLists(); count > 0) {
    entry.AppendSize(count);
    entry.AppendNupletsLists(ioLists, 1, count, false);
  }
  ZIMBlendTool* tool = Required(GetBlendTool());
  // The section as it came is copied only for a fillet that the start finds pointed (ComputeInitAndExitData).
  std::unique_ptr<ZIMTopRibNuplet> clone;
  struct RestartScope {
    std::unique_ptr<ZIMTopRibNuplet>*& slot;
    RestartScope(std::unique_ptr<ZIMTopRibNuplet>*& ioSlot, std::unique_ptr<ZIMTopRibNuplet>& ioClone) : slot(ioSlot) {
      slot = &ioClone;
    }
    ~RestartScope() { slot = nullptr; }
  } restartScope(_PointedRestart, clone);
  tool->PointedBlend_SetPointed(false);

  try {
    ZIMSupportFlags flags{};
    ZIMTopRibNuplet::ComputeNuplets(iDirection, ioLists, &flags);
    MarkSplitSections(ioLists, flags);
  } catch (const ZIMError& error) {
    if (!FlushesAfterError(error, ioLists)) {
      entry.Clean(false, kAllLists);
      throw;
    }
  }

  SetExactPointsOfGeoNuplets(ioLists, iDirection);
  ComputeAgainThroughPointedEnd(*this, iDirection, ioLists, ioSplitFlags, entry, clone.get());
  entry.Clean(false, kAllLists);
}

void ZIMBlendNuplet::MarkSplitSections(ZIMArrayOfNupletsLists& ioLists, const ZIMSupportFlags& iFlags) {
  if (ioLists.GetNbLists() != 1) return;
  for (ZIMTopRibNuplet* section : ioLists.GetList(1)) {
    if (!section) continue;
    section->SetSplitWithMoreThanOneFace(iFlags);
    if (section->GetSplitWithMoreThanOneFace(kCombinedSupports) && section->IsSortOfBlendNuplet())
      static_cast<ZIMBlendNuplet*>(section)->SetShouldBeSimplified();
  }
}

bool ZIMBlendNuplet::FlushesAfterError(const ZIMError& iError, ZIMArrayOfNupletsLists& ioLists) {
  if (IsTwistBehindError(ioLists)) {
    ZIMQRXOutput::GetOut() << "ZIMBlendRib::ComputeNuplets. Flush Exception due to twist." << std::endl;
    DeleteSections(ioLists);
    return true;
  }
  if (!GetMacroTool()->GetLookingForRibbonInit() || iError.GetCode() != kCodeBadSupport) return false;
  ZIMQRXOutput::GetOut()
      << "ZIMBlendRib::ComputeNuplets. Flush Exception due to undetected confusion in splitedge during init "
         "research."
      << std::endl;
  DeleteSections(ioLists);
  ioLists.Clean(false, kAllLists);
  return true;
}

bool ZIMBlendNuplet::IsTwistBehindError(const ZIMArrayOfNupletsLists& iLists) {
  if (!CheckTwistIfSplitEdgePb()) return false;
  try {
    if (ReadGeoNuplet() && IsTwisted()) return true;
    return HasLevel(ZIMQRXVersionLevel_Fillet_R17SP4, GetSoftwareConfiguration(),
                    "ZIMBlendNuplet::ComputeNuplets according to Fillet_R17SP4") &&
           HoldsTwistedSection(iLists);
  } catch (const ZIMError&) {
    // A twist that cannot be told is no twist.
    return false;
  }
}

// ---- Small operations around the computation

void ZIMBlendNuplet::DuplicateOutputs(ZIMTopRibNuplet* iFrom) {
  ZIMTopRibNuplet::DuplicateOutputs(iFrom);
  ZIM_RETURN_IF_NULL(iFrom);
  if (!iFrom->IsSortOfBlendNuplet()) return;
  const auto* from = static_cast<const ZIMBlendNuplet*>(iFrom);
  // The state of the matching, without its measures.
  _SpecMatching = from->_SpecMatching;
  for (const int end : kBothEnds) {
    _IsSnapped[end] = from->_IsSnapped[end];
    _SnappedFaces[end] = from->_SnappedFaces[end];
  }
}

void ZIMBlendNuplet::MarkIfTwisted(const ZIMListPtrZIMFace& iTwistedFaces) {
  constexpr std::array<std::array<int, 3>, 2> kPairs = {{{1, 2, 1}, {2, 3, 3}}};
  for (const auto& [first, second, twist] : kPairs) {
    try {
      ZIMFace* face = GetFace(first, second);
      if (face && iTwistedFaces.Contains(face)) SetTwisted(twist);
    } catch (const ZIMError&) {
      // Several faces for one pair: that pair tells nothing.
    }
  }
}
