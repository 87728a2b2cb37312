// The flat ending of a pointed fillet end: an ending shell round the chain's end vertex, on which the point vertex is
// laid down, and one planar ribbon per support face towards it give the edges that close the end and the targets of
// the smoothing.

#include "fillet/ends/ZIMSmartFlatEnding.h"

#include <cmath>
#include <memory>
#include <optional>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMMassProperties1D.h"
#include "math/ZIMTolerance.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/edge_lengths.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/small_bodies.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/ZIMTopPointEndedFilletManager.h"

namespace {

/// The place of the flat end, and its tolerance, in local radii from the end.
constexpr double kLengthFactor = 2.0;
constexpr double kToleranceFactor = 0.4;
/// The part of the width at which the planar ribbons are cut.
constexpr double kWidthFactor = 0.6 * 0.5;
/// Half the width: how far from it a section boundary may serve as the cut.
constexpr double kTrimToleranceFactor = 0.5;

/// The tangent of the chain's edge at the vertex, turned to run along the ribbon.
ZIMMathVector ChainTangentAt(ZIMEdge* iEdge, ZIMVertex* iVertex, bool iReversed) {
  ZIMCrvParam param;
  ZIMMathVector tangent;
  if (!TopologicalBasic::GetGeometryOn(iVertex, iEdge, param)) return tangent;
  tangent = iEdge->EvalDerivative(param);
  return iReversed ? -tangent : tangent;
}

/// The faces of the body that a host cell of a laid vertex stands for: the face itself, or the faces an edge bounds.
ZIMListPtrZIMFace FacesOfHost(ZIMCell* iHost, ZIMBody* iBody) {
  ZIMListPtrZIMFace faces;
  if (auto* face = ZIMCast<ZIMFace>(iHost))
    faces.Append(face);
  else if (auto* edge = ZIMCast<ZIMEdge>(iHost))
    TopologicalBasic::GetBnddFaces(edge, iBody, faces);
  return faces;
}

}  // namespace

ZIMSmartFlatEnding::ZIMSmartFlatEnding(ZIMBlendRib* iRib, int iDirection) : ZIMSmartTargetRibEnd(iRib, iDirection) {}

ZIMSmartFlatEnding::~ZIMSmartFlatEnding() {
  if (_PointEndedBody) CleanPointEndedBody();
}

int ZIMSmartFlatEnding::GetType() const { return kFlatEnding; }

int ZIMSmartFlatEnding::PrepareRibbon() {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool, 0);
  LocateStartAtLength(_Length, _Tolerance, true);
  return 0;
}

int ZIMSmartFlatEnding::ComputeTargetDef() {
  // A missing link refuses the strategy: answering 0 would make it apply.
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool && _Factory, kTracksDoNotMeet);

  int end = 0;
  ZIMTopRibNuplet* section = _Rib->GetEndNuplet(_Direction, &end);
  ZIM_RETURN_IF_NULL(section, kTracksDoNotMeet);
  EndSupports supports;
  if (const int refusal = ReadEndSupports(section, supports); refusal != 0) return refusal;
  _PointVertex = supports.contacts[0].GetEndVertex();
  if (!_PointVertex || _PointVertex != supports.contacts[1].GetEndVertex()) return kTracksDoNotMeet;
  ZIMEdgeRibbon* chain = _MacroTool->GetSA();
  if (!chain) return kNoChain;
  SetEdgeRibbon(chain);

  ChainEnd chainEnd;
  if (const int refusal = FindChainEnd(chain, supports.contacts, chainEnd); refusal != 0) return refusal;

  auto* blendSection = ToBlendNuplet(section);
  const double radius = blendSection ? blendSection->GetLocalRadius(_Direction) : 0;
  const double tolerance = ZIMGetTolerance(_Factory).GetResolution();
  if (std::abs(radius) <= tolerance) return kNoRadius;
  if (IsBetweenFillets(supports, radius, tolerance)) return kBetweenFillets;

  ZIMListPtrZIMCell around;
  TopologicalBasic::GetAllBnddCell(_CommonVertex, _MacroTool->GetCreationBody(), around);

  const ZIMMathVector tangent = ChainDirectionAtEnd(chainEnd);
  const ZIMMathDirection target(tangent * (-_Direction));
  SetTargetDirection(0, target);
  SetTargetDirection(1, target);
  const ZIMMathVector normal = MeanSupportNormal(supports);

  _LastIndices = {end, end};
  _StartIndex = end;
  _Length = kLengthFactor * radius;
  _Tolerance = kToleranceFactor * radius;
  if (const std::optional<int> code = TakeOverOtherChainEnd(chainEnd)) return *code;

  return BuildFlatEnd({supports.positions, supports.faces, tangent, normal}, supports.contacts, around, tolerance);
}

int ZIMSmartFlatEnding::ReadEndSupports(ZIMTopRibNuplet* iSection, EndSupports& oSupports) {
  oSupports.positions = GetRollingPositions();
  for (int s = 0; s < 2; ++s) {
    ZIMTopRibSupport* support = iSection->GetSupp(oSupports.positions[s]);
    oSupports.faces[s] = ZIMCast<ZIMFace>(support->GetSuppCell());
    if (!oSupports.faces[s]) return kSupportNotFace;
    oSupports.orientations[s] = static_cast<short>(support->GetOrientation());
    iSection->GetSupContact(_Direction, ZIMTopRibPropagation::kNormal, oSupports.positions[s], &oSupports.contacts[s]);
  }
  return 0;
}

bool ZIMSmartFlatEnding::IsBetweenFillets(const EndSupports& iSupports, double iRadius, double iTolerance) const {
  ZIMBody* body = _MacroTool->GetCreationBody();
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  int matching = 0;
  for (int s = 0; s < 2; ++s) {
    std::array<ZIMFace*, 2> adjacent{};
    if (!GetAdjacentSupportFaces(iSupports.faces[s], body, adjacent)) continue;
    // The fillet's radius where this side's contact lies on it.
    ZIMSurParam param;
    iSupports.contacts[s].GetSurParam(config, iSupports.faces[s], param);
    const double faceRadius = static_cast<ZIMFilletSurface*>(iSupports.faces[s]->GetSurface())->GetRadius(param);
    if (std::abs(std::abs(faceRadius) - std::abs(iRadius)) <= iTolerance) ++matching;
  }
  return matching == 2;
}

ZIMMathVector ZIMSmartFlatEnding::ChainDirectionAtEnd(const ChainEnd& iEnd) const {
  const bool reversed = iEnd.orientation != _Rib->GetOriVsSA();
  ZIMMathVector tangent = ChainTangentAt(_EndEdge, _CommonVertex, reversed);
  if (iEnd.otherEdge)
    tangent = (tangent + ChainTangentAt(iEnd.otherEdge, _CommonVertex, iEnd.otherOrientation != _Rib->GetOriVsSA()))
                  .Normalized();
  return tangent;
}

ZIMMathVector ZIMSmartFlatEnding::MeanSupportNormal(const EndSupports& iSupports) const {
  // The mean of the support normals n (N times the support's orientation), turned away from the ball. Support 1 lies on
  // the left of T about n, so T times this mean points towards support 1, and side 0's planar ribbon runs on it.
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  ZIMMathVector normal;
  for (int s = 0; s < 2; ++s) {
    ZIMSurParam param;
    ZIMMathVector faceNormal;
    if (!TopologicalBasic::GetGeometryOn(config, iSupports.faces[s], _CommonVertex, _CommonVertex, param) ||
        !iSupports.faces[s]->EvalNormal(param, faceNormal))
      continue;
    normal = normal + (iSupports.orientations[s] == 1 ? -faceNormal : faceNormal);
  }
  return normal.Normalized();
}

std::optional<int> ZIMSmartFlatEnding::TakeOverOtherChainEnd(const ChainEnd& iEnd) {
  if (!iEnd.otherEdge) return std::nullopt;
  auto* other = dynamic_cast<ZIMSmartTargetRibEnd*>(_Rib->GetSmartRibEnd(-_Direction));
  if (!other || other->GetType() != GetType()) return std::nullopt;
  const int code = TakeOverOtherEnd(other);
  return code == 0 ? 0 : code + kTakeOverOffset;
}

int ZIMSmartFlatEnding::BuildFlatEnd(const PlanarStart& iStart, std::array<ZIMSupContact, 2>& ioContacts,
                                     const ZIMListPtrZIMCell& iAround, double iTolerance) {
  _Width = LocateStartAtLength(_Length, _Tolerance, false);
  if (std::abs(_Width) <= iTolerance) return kNoWidth;
  if (!BuildPointEndedBody()) {
    CleanPointEndedBody();
    return kNoPointEndedBody;
  }
  ZIMListPtrZIMFace endingFaces;
  std::vector<ZIMSurParam> endingParams;
  if (!LayDownEndVertex(endingFaces, endingParams)) {
    CleanPointEndedBody();
    return kNotLaidDown;
  }
  _Width *= kWidthFactor;
  SetEdgeOrder(1);

  const int code = LayPlanarRibs(iStart, ioContacts, iAround, endingFaces, endingParams);
  CleanPointEndedBody();
  return code;
}

int ZIMSmartFlatEnding::FindChainEnd(ZIMEdgeRibbon* iChain, std::array<ZIMSupContact, 2>& ioContacts, ChainEnd& oEnd) {
  const int sense = IsAtChainEnd() ? 1 : -1;
  ZIMListPtrZIMEdge* chainEdges = iChain->GetMacroEdge(false);
  const ZIMRawCollint& chainOrientations = iChain->GetOriEdge();
  ZIMCell* link = ioContacts[0].GetLinkCell();
  if (link && link == ioContacts[1].GetLinkCell()) {
    if (!chainEdges || chainEdges->IsEmpty() || chainOrientations.IsEmpty()) return kNoChain;
    const int last = chainEdges->Size();
    _EndEdge = sense == 1 ? (*chainEdges)[last] : (*chainEdges)[1];
    oEnd.orientation = sense == 1 ? chainOrientations[last] : chainOrientations[1];
    if (iChain->IsClosed() || iChain->GetStartVertex() == iChain->GetEndVertex()) {
      oEnd.otherEdge = sense == 1 ? (*chainEdges)[1] : (*chainEdges)[last];
      oEnd.otherOrientation = sense == 1 ? chainOrientations[1] : chainOrientations[last];
    }
    ZIMVertex* chainEnd = sense == 1 ? iChain->GetEndVertex() : iChain->GetStartVertex();
    if (link == chainEnd) {
      _CommonVertex = chainEnd;
    } else if (link == _EndEdge) {
      // The tracks end inside the end edge: they are redirected to a clone of the chain's vertex, linked to the edge.
      _CommonVertex = chainEnd;
      ZIMCloneManager clones(_Factory);
      clones.Add(_CommonVertex);
      clones.Run();
      _PointVertex = clones.ReadImage(_CommonVertex);
      // Only the contacts are redirected: the section stays as it is while the strategy may still be refused.
      for (int s = 0; s < 2; ++s) {
        ioContacts[s].SetEndVertex(_PointVertex);
        ioContacts[s].SetLinkCell(_EndEdge);
      }
    }
  }
  if (!_CommonVertex || !_EndEdge || !TopologicalBasic::IsOnBorder(_CommonVertex, _EndEdge)) return kNoChainEnd;
  return 0;
}

int ZIMSmartFlatEnding::LayPlanarRibs(const PlanarStart& iStart, std::array<ZIMSupContact, 2>& ioContacts,
                                      const ZIMListPtrZIMCell& iAround, const ZIMListPtrZIMFace& iEndingFaces,
                                      const std::vector<ZIMSurParam>& iEndingParams) {
  std::array<std::unique_ptr<ZIMPlanarRibMaker>, 2> makers;
  std::array<std::unique_ptr<ZIMRlmRib>, 2> planar;
  const int supportSide = _MacroTool->GetPosRolling(1);
  try {
    for (int s = 0; s < 2; ++s)
      planar[s] = LayPlanarRib(s, iStart, ioContacts[s], iAround, iEndingFaces, iEndingParams, makers[s]);
    if (planar[0] && planar[1]) {
      int first = planar[0]->GetEndNupletIndex(kForward);
      int second = planar[1]->GetEndNupletIndex(kBackward);
      ZIMJointRecord record;
      if (planar[0]->CheckContinuity(planar[0]->GetNuplet(first), kForward, planar[1]->GetNuplet(second), kBackward,
                                     record, nullptr, false, nullptr))
        planar[0]->ConnectNuplet(planar[0]->GetNupletList(), kForward, first, planar[1]->GetNupletList(), kBackward,
                                 second, record.get());
    }
  } catch (const ZIMError& error) {
    planar = {};
    makers = {};
    if (!FilteredFlush(error)) throw;
    return kPlanarRibFailed;
  }

  for (int s = 0; s < 2; ++s)
    if (planar[s]) planar[s]->UnsetCutting(supportSide, false, false, false, false, true);
  planar = {};
  makers = {};
  return GetNbEdges() > 0 ? kApplies : kNoEdge;
}

std::unique_ptr<ZIMRlmRib> ZIMSmartFlatEnding::LayPlanarRib(int iSide, const PlanarStart& iStart,
                                                            ZIMSupContact& ioContact, const ZIMListPtrZIMCell& iAround,
                                                            const ZIMListPtrZIMFace& iEndingFaces,
                                                            const std::vector<ZIMSurParam>& iEndingParams,
                                                            std::unique_ptr<ZIMPlanarRibMaker>& oMaker) {
  const int supportSide = _MacroTool->GetPosRolling(1);
  const ZIMMathVector planeNormal =
      iSide == 0 ? Cross(iStart.tangent, iStart.normal) : -Cross(iStart.tangent, iStart.normal);
  const int side = iSide == 0 ? kBackward : kForward;
  oMaker = MakePlanarRibMaker(iStart.positions[iSide], planeNormal, side);
  // The faces round the vertex, this side's support face first.
  ZIMListPtrZIMFace candidates;
  candidates.Append(iStart.faces[iSide]);
  for (ZIMCell* cell : iAround)
    if (auto* face = ZIMCast<ZIMFace>(cell); face && face != iStart.faces[0] && face != iStart.faces[1])
      candidates.Append(face);
  bool ran = false;
  for (ZIMFace* face : candidates) {
    ioContact.SetBaseCell(face);
    for (int j = 1; j <= iEndingFaces.Size(); ++j) {
      if (ran) oMaker->Clean();
      oMaker->SetEndingShell(_EndingShell, iEndingFaces[j], iEndingParams[j - 1], nullptr, planeNormal, nullptr, false);
      oMaker->SetInit(ioContact, false);
      oMaker->Run(true);
      ran = true;
      if (!oMaker->ReadRib()) continue;
      std::unique_ptr<ZIMRlmRib> planar = oMaker->GetRib();
      TrimPlanarRib(planar.get(), side);
      const int before = GetNbEdges();
      CollectTrackTarget(planar.get(), supportSide, iSide, side);
      if (GetNbEdges() != before) SetTargetFlag(iSide, true);
      return planar;
    }
  }
  return nullptr;
}

bool ZIMSmartFlatEnding::BuildPointEndedBody() {
  ZIMEdgeRibbon* chain = _MacroTool ? _MacroTool->GetSA() : nullptr;
  ZIM_RETURN_IF_NULL(_Rib && _Factory && chain, false);
  ZIMBody* body = _MacroTool->GetCreationBody();
  ZIMTopPointEndedFilletManager manager(_Factory, ZIMTopData(_MacroTool->GetSoftwareConfiguration()));
  manager.SetVertexInCommun(_CommonVertex);
  manager.SetInputBody(body);
  manager.SetPropagationEdgeList({chain->GetSA()});
  manager.SetDistanceForExtrapolation(_Width);
  manager.Run();
  _PointEndedBody = manager.GetResult();
  if (!_PointEndedBody || _PointEndedBody->GetNbDomains() != 1) return false;
  _EndingShell = ZIMCast<ZIMShell>(_PointEndedBody->GetDomain(1));
  if (!_EndingShell) return false;
  body->AddDomain(_EndingShell, ZIMLocation::kFull);
  return true;
}

bool ZIMSmartFlatEnding::LayDownEndVertex(ZIMListPtrZIMFace& oFaces, std::vector<ZIMSurParam>& oParams) {
  oFaces.RemoveAll();
  oParams.clear();
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool && _Factory && _PointVertex && _PointEndedBody, false);
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  ZIMBody* vertexBody = CreateBodyMonoVertex(_PointVertex, _Factory);
  std::unique_ptr<ZIMLayDownOperator> layDown =
      ZIMCreateTopLayDown(_Factory, ZIMTopData(config), vertexBody, _PointEndedBody);
  ZIMBody* result = nullptr;
  if (layDown) {
    layDown->Run();
    result = layDown->GetResult();
    const int diagnostic = layDown->GetDiagnostic();
    ZIMListPtrZIMCell vertices;
    if (result) result->GetAllCells(0, vertices);
    if ((diagnostic == ZIMLayDownOperator::kLaid || diagnostic == ZIMLayDownOperator::kAlreadyLaid) &&
        vertices.Size() == 1)
      TakeLaidVertex(static_cast<ZIMVertex*>(vertices[1]), oFaces, oParams);
  }
  if (result && result != vertexBody) _Factory->Remove(result, ZIMRemoveMode::kWithDependencies);
  layDown.reset();
  _Factory->Remove(vertexBody);
  return !oFaces.IsEmpty();
}

void ZIMSmartFlatEnding::TakeLaidVertex(ZIMVertex* iLaid, ZIMListPtrZIMFace& oFaces,
                                        std::vector<ZIMSurParam>& oParams) {
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  ZIMTopologicalOperator* topOp = _MacroTool->GetTopologicalOperator();
  // What the lay-down leaves are dormant records.
  ZIMListPtrZIMCell hosts;
  if (topOp) topOp->GetAllCellSupports(iLaid, hosts, true);
  for (ZIMCell* host : hosts) {
    if (!host->IsInBody(_PointEndedBody)) continue;
    for (ZIMFace* face : FacesOfHost(host, _PointEndedBody)) {
      ZIMSurParam param;
      if (!TopologicalBasic::GetGeometryOn(config, face, host, iLaid, param)) continue;
      oFaces.Append(face);
      oParams.push_back(param);
    }
  }
  // The point vertex stays: the contacts end at it, and it takes the laid vertex's points on the ending shell.
  if (topOp) topOp->MergeVertices(_PointVertex, iLaid);
}

namespace {

/// The lengths of the track on support 1 from the ribbon's start side, section after section, until the width.
std::vector<double> CumulatedTrackLengths(ZIMRlmRib& iRib, int iStart, int iDir, double iWidth) {
  std::vector<double> lengths;
  double sum = 0;
  for (int index = iStart; iRib.HasIndex(index) && sum < iWidth;
       index = iRib.GetAdjacentNupletIndex(iDir, index, true)) {
    sum += GetTrackLengthOnSupport(iRib.GetNuplet(index), 1);
    lengths.push_back(sum);
    if (iRib.GetAdjacentNupletIndex(iDir, index, true) == 0) break;
  }
  return lengths;
}

/// The section, counted from 1 along the lengths, that the trim ends in, and the share of it kept; a ratio of -1 keeps
/// it whole.
struct TrimChoice {
  int section = 0;
  double ratio = -1;
};

/// The section whose end lies at the width; else the section whose end is nearer the width, within iHalf before or
/// after it (the one after, cut at its middle, when both are as near); else the share of the first section that the
/// width covers.
TrimChoice ChooseTrimSection(const std::vector<double>& iLengths, double iWidth, double iHalf, double iResolution) {
  TrimChoice choice;
  for (size_t k = 0; k < iLengths.size() && choice.section == 0; ++k)
    if (std::abs(iLengths[k] - iWidth) <= iResolution) choice.section = static_cast<int>(k) + 1;
  if (choice.section != 0) return choice;
  int before = 0;
  int after = 0;
  for (size_t k = 0; k < iLengths.size(); ++k) {
    if (iWidth - iHalf < iLengths[k] && iLengths[k] < iWidth) before = static_cast<int>(k) + 1;
    if (after == 0 && iWidth < iLengths[k] && iLengths[k] < iWidth + iHalf) after = static_cast<int>(k) + 1;
  }
  if (before == 0 && after == 0) {
    choice.section = 1;
    choice.ratio = iLengths[0] > 0 ? std::min(iWidth / iLengths[0], 1.0) : 0;
  } else if (before != 0 && after != 0) {
    const double gapBefore = iWidth - iLengths[before - 1];
    const double gapAfter = iLengths[after - 1] - iWidth;
    if (std::abs(gapBefore - gapAfter) < iResolution) {
      choice.section = after;
      choice.ratio = 0.5;
    } else {
      choice.section = gapBefore < gapAfter ? before : after;
    }
  } else {
    choice.section = before != 0 ? before : after;
  }
  return choice;
}

/// Splits the section at that share of its length from its start side; the index follows the piece kept.
void SplitAtShare(ZIMRlmRib& ioRib, int& ioIndex, double iRatio, int iDir) {
  // The split is measured along the curve that carries the section's end parameters.
  ZIMTopRibNuplet* section = ioRib.GetNuplet(ioIndex);
  ZIMCrvParam low;
  ZIMCrvParam high;
  int support = 0;
  section->GetEndParam(kBackward, low, &support);
  section->GetEndParam(kForward, high, &support);
  ZIMCurve* curve = nullptr;
  section->GetEndParam(kBackward, support, low, &curve);
  if (!curve) return;
  ZIMMassProperties1D mass(ioRib.GetSoftwareConfiguration(), curve);
  const double length = mass.GetLength(low, high) * iRatio;
  const ZIMCrvParam at =
      iDir == kForward ? mass.GetParamFromLength(low, length) : mass.GetParamFromLength(high, -length);
  int first = 0;
  int second = 0;
  if (ioRib.Split(ioIndex, at, support, first, second, true, nullptr, true) && iDir == kBackward) ioIndex += 1;
}

}  // namespace

void ZIMSmartFlatEnding::TrimPlanarRib(ZIMRlmRib* iPlanarRib, int iDir) {
  ZIM_RETURN_IF_NULL(iPlanarRib && _Factory);
  const double width = _Width;
  const int start = iPlanarRib->GetEndNupletIndex(-iDir);
  const std::vector<double> lengths = CumulatedTrackLengths(*iPlanarRib, start, iDir, width);
  if (lengths.empty()) return;
  const TrimChoice choice =
      ChooseTrimSection(lengths, width, kTrimToleranceFactor * width, ZIMGetTolerance(_Factory).GetResolution());

  int index = start + (choice.section - 1) * iDir;
  if (choice.ratio > 0 && iPlanarRib->HasIndex(index)) SplitAtShare(*iPlanarRib, index, choice.ratio, iDir);
  iPlanarRib->RemoveFrom(index, iDir, false);
  int origin = iPlanarRib->GetEndNupletIndex(-iDir);
  iPlanarRib->RemoveFrom(origin, -iDir, false);
}

void ZIMSmartFlatEnding::CleanPointEndedBody() {
  ZIMBody* body = _MacroTool ? _MacroTool->GetCreationBody() : nullptr;
  try {
    if (body && _EndingShell) body->RemoveDomain(_EndingShell);
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) throw;
  }
  try {
    if (_Factory && _PointEndedBody) _Factory->Remove(_PointEndedBody, ZIMRemoveMode::kWithDependencies);
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) throw;
  }
  _EndingShell = nullptr;
  _PointEndedBody = nullptr;
}
