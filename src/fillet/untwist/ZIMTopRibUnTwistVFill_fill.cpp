// The call of the fill function and the judgement of what it made; the fill of the border left by the ribbons run
// across a twisted zone.

#include <algorithm>
#include <memory>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/untwist/ZIMTopRibUnTwistVFill.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMTopFillingInput.h"
#include "topops/ZIMTopFillingReport.h"
#include "topops/ZIMTopFillingTool.h"

namespace {

// Diagnostics of a fill, traced when it fails.
constexpr int kDiagnosticError = -2;
constexpr int kDiagnosticFaceCount = -3;
constexpr int kDiagnosticTwisted = -4;
constexpr int kDiagnosticG1 = -5;
constexpr int kDiagnosticG0 = -6;

constexpr int kTwistZoneFill = ZIMTopFillingTool::kTwistZoneFill;
constexpr int kCornerFill = ZIMTopFillingTool::kCornerFill;
constexpr int kPlainSide = ZIMTopFillingInput::kPlainSide;

/// The colour of accepted filling faces.
constexpr int kFillRed = 15, kFillGreen = 7, kFillBlue = 7;

/// The diagnostic of the report against the deviation limits: 0, -5 or -6.
int JudgeDeviations(const ZIMTopFillingReport& iReport, ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                    const std::vector<double>* iTolerances, double iG0Gap, double iG1Gap) {
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_UnTwist_Sharpness_Check, iConfig,
                "ZIMTopRibUnTwistVFill::FillEdges according to Fillet_UnTwist_Sharpness_Check"))
    return 0;
  int diagnostic = 0;
  if (iTolerances && iTolerances->size() >= 2) {
    if (iReport.GetG0MaxDeviation() > (*iTolerances)[0]) diagnostic = kDiagnosticG0;
    if (iReport.GetG1MaxDeviation() > (*iTolerances)[1]) diagnostic = kDiagnosticG1;
    return diagnostic;
  }
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R18SP4, iConfig,
               "ZIMTopRibUnTwistVFill::FillEdges according to Fillet_R18SP4")) {
    // The accuracy that the fill aimed at widens the limits, up to a cap.
    const ZIMTolerance& tolerance = ZIMGetTolerance(iFactory);
    iG0Gap = std::max(iG0Gap, std::min(tolerance.GetMaxGap(), iReport.GetG0MaxAccuracy()));
    iG1Gap = std::max(iG1Gap, std::min(tolerance.GetAngularResolution(), iReport.GetG1MaxAccuracy()));
  }
  if (iReport.GetG0MaxDeviation() > iFactory->GetResolution(ZIMResolutionKind::kLength) + iG0Gap)
    diagnostic = kDiagnosticG0;
  if (iReport.GetG1MaxDeviation() > iFactory->GetResolution(ZIMResolutionKind::kAngle) + iG1Gap)
    diagnostic = kDiagnosticG1;
  return diagnostic;
}

/// The free borders of the hole, those with no face to be tangent to, held by a new wire of the body while the fill
/// runs; null when there are none.
ZIMWire* HoldFreeBorders(ZIMTopFillingInput& iInput, ZIMBody* iBody) {
  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMFace tangentFaces;
  iInput.GetEdges(ZIMTopFillingInput::kAllSides, 0, edges, &tangentFaces);
  ZIMWire* wire = nullptr;
  for (int index = 1; index <= edges.Size(); ++index) {
    if (tangentFaces[index]) continue;
    if (!wire) {
      wire = iBody->CreateWire();
      iBody->AddDomain(wire, ZIMLocation::kFull);
    }
    if (!wire->Contains(edges[index])) wire->AddCell(edges[index], 1);
  }
  return wire;
}

/// Dumps the filling input with the trace option, saves it under the debug key and checks it with the check option.
void ShowFillingInput(ZIMTopFillingInput& iInput) {
  if (ZIMTopRibObject::GetTraceOption() && ZIMQRXOutput::GetOut().IsActive() && ZIMQRXOutput::GetOut().GetSink())
    iInput.Dump(*ZIMQRXOutput::GetOut().GetSink());
  if (ZIMVY_NQRX::GetDebug("Dravonicet")) iInput.Save("Dravonicet");
  if (ZIMTopRibObject::GetCheckOption() && !iInput.Check())
    ZIMTopRibObject::CheckKO("ZIMTopRibUnTwistVFill::FillEdges: bad filling input", false);
}

/// Takes the faces of the report into oFaces: a twisted one makes the diagnostic kDiagnosticTwisted, and a non-zero
/// diagnostic, or another number of faces than expected, sets the result of the fill.
void TakeReportedFaces(const ZIMTopFillingReport& iReport, int iExpectedFaces, int& ioDiagnostic, int& ioResult,
                       ZIMListPtrZIMFace& oFaces) {
  for (int index = 1; index <= iReport.GetNumberOfFaces(); ++index) {
    ZIMFace* face = iReport.GetFace(index);
    if (!face) continue;
    oFaces.Append(face);
    if (iReport.IsFaceTwisted(index)) ioDiagnostic = kDiagnosticTwisted;
    if (ZIMTopRibObject::GetCheckOption() > 1) face->Check();
  }
  if (ioDiagnostic != 0) ioResult = ZIMTopRibUnTwistVFill::kFillSpecNotFullfilled;
  if (iExpectedFaces != 0 && oFaces.Size() != iExpectedFaces) {
    ioResult = ZIMTopRibUnTwistVFill::kConfigurationNotSupportedYet;
    ioDiagnostic = kDiagnosticFaceCount;
  }
}

/// A failed fill traces its diagnostic and takes its faces out of the shell.
void DropRejectedFaces(int iDiagnostic, ZIMShell* ioShell, ZIMListPtrZIMFace& ioFaces) {
  ZIMQRXOutput::GetOut() << "Fill failed with diagnostic = " << iDiagnostic << std::endl;
  for (ZIMFace* face : ioFaces)
    if (ioShell->Contains(face)) ioShell->RemoveCell(face);
  ioFaces.RemoveAll();
}

/// Colours the accepted faces, and saves them with the body under the debug key.
void ShowFilledFaces(const ZIMListPtrZIMFace& iFaces, ZIMBody* iBody) {
  for (ZIMFace* face : iFaces) ZIMQRXDebug::PutColor(face, kFillRed, kFillGreen, kFillBlue);
  if (ZIMVY_NQRX::GetDebug("Dravonicet")) {
    ZIMVY_NQRX::Save("FacesAfterDravonicet", iFaces);
    ZIMVY_NQRX::Save("BodyAfterDravonicet", iBody);
  }
}

}  // namespace

int ZIMTopRibUnTwistVFill::FillEdges(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody,
                                     ZIMShell* iShell, ZIMFillFunction iFillFunction, ZIMTopFillingInput& iInput,
                                     ZIMQRXJournalList* iJournal, int iExpectedFaces, bool iFillType,
                                     ZIMListPtrZIMFace& oFaces, const std::vector<double>* iTolerances) {
  int result = kInternalError;
  ZIM_RETURN_IF_NULL(iFactory && iConfig && iBody && iShell && iFillFunction, result);

  ZIMWire* wire = HoldFreeBorders(iInput, iBody);
  ShowFillingInput(iInput);

  double g0Gap = 0, g1Gap = 0;
  iInput.GetGaps(g0Gap, g1Gap);
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R16SP4, iConfig,
                "ZIMTopRibUnTwistVFill::FillEdges according to Fillet_R16SP4"))
    g1Gap = 0;

  const ZIMTopData data(iConfig, iJournal);
  ZIMTopFillingTool tool(iFillType ? kTwistZoneFill : kCornerFill);
  std::unique_ptr<ZIMTopFillingReport> report;
  int diagnostic = 0;
  oFaces.RemoveAll();
  try {
    diagnostic = iFillFunction(iFactory, data, &tool, iBody, iShell, &iInput, report);
    if (diagnostic == 0 && report) {
      report->SetConfig(iConfig);
      diagnostic = JudgeDeviations(*report, iFactory, iConfig, iTolerances, g0Gap, g1Gap);
      TakeReportedFaces(*report, iExpectedFaces, diagnostic, result, oFaces);
    } else {
      // The function's own failure, or no report to judge.
      result = kFillFailed;
    }
  } catch (const ZIMError&) {
    // The fill function's own failure: the result stays an internal error.
    diagnostic = kDiagnosticError;
  }

  if (wire) {
    iBody->RemoveDomain(wire);
    iFactory->Remove(wire);
  }
  report.reset();

  if (diagnostic != 0) DropRejectedFaces(diagnostic, iShell, oFaces);
  if (!oFaces.IsEmpty()) {
    result = kSuccess;
    ShowFilledFaces(oFaces, iBody);
  }
  return result;
}

bool ZIMTopRibUnTwistVFill::FillZone() {
  ZIMBlendMacroTool* macroTool = _Rib ? _Rib->GetBlendMacroTool() : nullptr;
  if (!_FillFunction || !_MacroTool || !macroTool || !_Factory || !_FillShell || !_Shell) {
    _FailureType = kFillRequiredButNotAvailable;
    return false;
  }
  const int nbEdges = _SideEdges[0].Size() + _SideEdges[1].Size() + _NewEdges.Size() + _FillEdges.Size();
  const int nbFaces = _SideFaces[0].Size() + _SideFaces[1].Size() + _NewFaces.Size() + _FillCells.Size();
  // A border without any edge cannot be filled: that is no success, even after a reconfigured ribbon ran.
  if (nbEdges != nbFaces || nbEdges == 0) {
    _FailureType = kConfigurationNotSupportedYet;
    return false;
  }

  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  ZIMTopFillingInput input(_CreationBody, config);
  const ZIMListPtrZIMGeometry inputFaces = AppendFillBorder(input);
  ZIMListPtrZIMFace faces;
  _FailureType =
      FillEdges(_Factory, config, _CreationBody, _FillShell, _FillFunction, input, nullptr, 1, true, faces, nullptr);
  if (faces.IsEmpty()) return false;
  ZIMFace* fill = faces.First();
  if (_SideEdges[0].IsEmpty()) {
    // The face cannot be oriented without a side edge; it does not stay in the shell.
    if (_FillShell->Contains(fill)) _FillShell->RemoveCell(fill);
    _FailureType = kInternalError;
    return false;
  }
  OrientFillInShell(fill);
  if (_ReconfigRib) GiveFillToReconfigRib(fill);
  GiveFillToZone(fill, *macroTool);
  if (_Journal) _Journal->ReportCreation(inputFaces, fill);
  _FailureType = kSuccess;
  _FillFunctionUsed = true;
  return true;
}

ZIMListPtrZIMGeometry ZIMTopRibUnTwistVFill::AppendFillBorder(ZIMTopFillingInput& ioInput) const {
  ZIMListPtrZIMGeometry inputFaces;
  for (int side = 0; side < kSides; ++side)
    for (int index = 1; index <= _SideEdges[side].Size(); ++index) {
      ioInput.Append(_SideEdges[side][index], 1, _SideFaces[side][index], kPlainSide, 0);
      inputFaces.AppendIfAbsent(_SideFaces[side][index]);
    }
  for (int index = 1; index <= _FillEdges.Size(); ++index) {
    ZIMFace* face = _FillFlags[index] != 0 ? ZIMCast<ZIMFace>(_FillCells[index]) : nullptr;
    ioInput.Append(_FillEdges[index], 1, face, kPlainSide, 0);
  }
  for (int index = 1; index <= _NewEdges.Size(); ++index) {
    ioInput.Append(_NewEdges[index], 1, _NewFaces[index], kPlainSide, 0);
    inputFaces.AppendIfAbsent(_NewFaces[index]);
  }
  return inputFaces;
}

void ZIMTopRibUnTwistVFill::OrientFillInShell(ZIMFace* ioFill) {
  // The fill runs against the first side edge as the side face does.
  ZIMEdge* edge = _SideEdges[0].First();
  ZIMFace* sideFace = _SideFaces[0].First();
  short orientation = _SideOrientation[0] == edge->GetSideOnFace(ioFill) ? 1 : -1;
  short sideOrientation = 1;
  if (!_Shell->Owns(sideFace, &sideOrientation) && !_FillShell->Owns(sideFace, &sideOrientation))
    ThrowInternalError(kCodeBadSectionIndex);
  if (orientation != sideOrientation) {
    ioFill->Invert();
    orientation = static_cast<short>(-orientation);
  }
  if (_FillShell->Contains(ioFill)) _FillShell->RemoveCell(ioFill);
  _FillShell->AddCell(ioFill, orientation);
}

void ZIMTopRibUnTwistVFill::GiveFillToReconfigRib(ZIMFace* iFill) {
  // The reconfigured ribbon's sections take the fill in place of their faces, which go.
  for (int index = _ReconfigRib->GetStartOfRib(); index <= _ReconfigRib->GetEndOfRib(); ++index) {
    auto* nuplet = ToBlendNuplet(_ReconfigRib->GetNuplet(index));
    if (!nuplet) continue;
    ZIMListPtrZIMFace former;
    nuplet->GetFaces(_ReconfigPos[0], _ReconfigPos[1], former);
    nuplet->SetFace(iFill, _ReconfigPos[0], _ReconfigPos[1]);
    ZIMBlendGeoNuplet* geometry = Required(nuplet->GetBlendGeoNuplet());
    if (!geometry->IsSurfaceTwistChecked()) geometry->SetSurfaceTwistChecked(true);
    for (ZIMFace* face : former) {
      if (face == iFill) continue;
      if (_FillShell->Contains(face)) _FillShell->RemoveCell(face);
      if (_Journal) _Journal->ReportDeletion(face);
      _Factory->Remove(face);
    }
  }
}

void ZIMTopRibUnTwistVFill::GiveFillToZone(ZIMFace* iFill, ZIMBlendMacroTool& iMacroTool) {
  // Every section of the zone takes the fill as its face on every blend surface.
  for (int index = _FirstNuplet;;) {
    if (auto* nuplet = _Rib->HasIndex(index) ? ToBlendNuplet(_Rib->GetNuplet(index)) : nullptr) {
      for (int surface = 1; surface <= iMacroTool.GetNbSurface(); ++surface) {
        int left = 0, right = 0;
        iMacroTool.GetSurfBrdr(surface, left, right);
        nuplet->SetFace(iFill, left, right);
      }
    }
    if (index == _LastNuplet) break;
    const int next = _Rib->GetAdjacentNupletIndex(kForward, index, true);
    if (next == 0) break;
    index = next;
  }
}
