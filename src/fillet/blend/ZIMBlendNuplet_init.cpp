// Where a fillet section starts and where it may stop: the connect's start and exit data, a start beside a support
// carried over onto it, and the candidate and border queries of the propagation.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/distance/lay_down.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathSetOfPointsND.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/ZIMXParam.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "ribbon/utilities/relimitation_queries.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/sharpness.h"

namespace {

inline constexpr int kTraceOption = 6;
inline constexpr int kInitChannel = 6;
/// Entry of the previous-support table that no previous support has set.
inline constexpr int kUnsetSupportType = 99;
/// Entry of that table for the support that a bumper stopped.
inline constexpr int kStoppedByBumper = 2;
inline constexpr int kRollingType = 1;
inline constexpr int kGuideType = 2;
inline constexpr int kMaxGeoParams = 8;

bool IsFace(const ZIMCell* iCell) { return iCell && iCell->GetDimension() == 2; }
bool IsEdge(const ZIMCell* iCell) { return iCell && iCell->GetDimension() == 1; }

/// Whether a cutting type at a piece's end is a bumper of an edge input.
bool IsBumperCut(ZIMConnectCut iCut) {
  return iCut == ZIMConnectCut::kBumper1 || iCut == ZIMConnectCut::kBumper2 || iCut == ZIMConnectCut::kBumper3 ||
         iCut == ZIMConnectCut::kBumper4;
}

}  // namespace

// ---- Start and exit data of the connect

bool ZIMBlendNuplet::ComputeInitAndExitData(int iDirection) {
  CheckIfPointedBlend(iDirection);
  std::unique_ptr<ZIMConnect> created = CreateOpConnect(iDirection);
  if (!created) return false;
  ZIMBlendTool* tool = Required(GetBlendTool());
  tool->SaveConnect(std::move(created));
  ZIMConnect* connect = Required(tool->GetConnect());
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool traced = GetTraceOption(kTraceOption);

  if (HasLevel(ZIMQRXVersionLevel_Connect_SmoothLimiting, config,
               "ZIMBlendNuplet::ComputeInitAndExitData according to Connect_SmoothLimiting"))
    for (int rank = 1; rank <= tool->GetNbRollingSupp(); ++rank) SetSmoothLimitingOnConnect(tool->GetPosRolling(rank));

  const int nbSupports = tool->GetNbSupports();
  std::vector<int> previousTypes(static_cast<std::size_t>(nbSupports), kUnsetSupportType);
  const double paramTolerance = ZIMGetTolerance(GetFactory()).GetParameterTolerance();
  const double lengthTolerance = ZIMGetTolerance(GetFactory()).GetResolution();

  for (int contactIndex = 0; contactIndex <= tool->GetNbExitContact(); ++contactIndex) {
    if (traced) Trace("ZIMBlendNuplet::ComputeInitAndExitData : Init/Exit num ", contactIndex);
    ZIMSupContacts contacts;
    const bool ok = tool->GetContacts(contactIndex, iDirection, this, contacts, nullptr);
    tool->SetTopQuality(contactIndex, ok);
    if (!ok) {
      if (traced) Trace("ZIMBlendNuplet::ComputeInitAndExitData : Contact !");
      continue;
    }
    if (traced) Trace("ZIMBlendNuplet::ComputeInitAndExitData : NbSupp= ", nbSupports);

    bool fromInit = true;
    bool switched = false;
    bool complete = true;
    ZIMTopRibNuplet* previous = tool->GetPrevNuplet();
    int bumper = 0;
    if (previous) bumper = static_cast<ZIMBlendNuplet*>(previous)->WasStoppedByABumper(iDirection);
    ZIMVertex* firstRollingVertex = nullptr;
    bool firstRollingSeen = false;

    for (int position = 1; position <= nbSupports; ++position) {
      if (position > static_cast<int>(contacts.size())) ThrowInternalError(kCodeBadSupportIndex);
      ZIMTopRibSupport* support = GetSupp(position);
      const ZIMSupContact& contact = contacts[static_cast<std::size_t>(position - 1)];
      if (previous) {
        const int slot = connect->GetInputOfSupport(position - 1);
        if (slot >= 0 && slot < nbSupports) {
          if (position == bumper) {
            previousTypes[static_cast<std::size_t>(slot)] = kStoppedByBumper;
          } else {
            ZIMTopRibSupport* before = previous->GetSupp(position);
            previousTypes[static_cast<std::size_t>(slot)] = before->HasSuppCell() ? before->GetDimension() : 0;
            if (!before->HasSuppCell()) ZIMQRXnull();
          }
        }
      }
      if (!support->HasSuppCell() || !contact.GetEndVertex()) {
        tool->SetTopQuality(contactIndex, false);
        complete = false;
        break;
      }
      ZIMCell* cell = support->GetSuppCell();
      if (traced) Trace("ZIMBlendNuplet::ComputeInitAndExitData : support ", position, " ", support->GetString());
      ZIMXParam* slotParam = tool->GetContactXParam(contactIndex, position);

      if (IsFace(cell)) {
        auto* face = static_cast<ZIMFace*>(cell);
        ZIMSurParam& uv = slotParam->AsSurParam();
        contact.GetSurParam(config, face, uv);
        const bool needSwitch = IsMultiFaceNotchActivated(config) && tool->GetNeedUVSwitch(position);
        ZIMSurface* surface = face->GetSurface();
        if (contactIndex == 0 && (contact.GetBaseCell() == face || needSwitch) && surface &&
            (surface->IsClosedInU() || surface->IsClosedInV())) {
          const ZIMSurLimits limits = surface->GetLimits();
          double u = uv.GetParamU();
          double v = uv.GetParamV();
          bool moved = false;
          if (surface->IsClosedInU()) {
            if (std::abs(limits.GetLowU() - u) < paramTolerance) {
              u = limits.GetHighU();
              moved = true;
            } else if (std::abs(limits.GetHighU() - u) < paramTolerance) {
              u = limits.GetLowU();
              moved = true;
            }
          }
          if (surface->IsClosedInV()) {
            if (std::abs(limits.GetLowV() - v) < paramTolerance) {
              v = limits.GetHighV();
              moved = true;
            } else if (std::abs(limits.GetHighV() - v) < paramTolerance) {
              v = limits.GetLowV();
              moved = true;
            }
          }
          if (moved && !needSwitch &&
              HasLevel(ZIMQRXVersionLevel_Fillet_ImprovedUVSwitch, config, "ZIMBlendNuplet::ComputeInitAndExitData")) {
            ZIMFace* limitsFace = nullptr;
            ZIMSurface* limitsSurface = nullptr;
            short orientation = 0;
            ZIMSurLimits supportLimits;
            support->GetGeometry(-1.0, config, limitsFace, limitsSurface, orientation, supportLimits);
            if (!supportLimits.IsContaining(ZIMSurParam(u, v))) moved = false;
          }
          if (moved) {
            if (traced)
              Trace("ZIMBlendNuplet::ComputeInitAndExitData : OtherSurface ", position, ", param = ", u, " ", v);
            uv = ZIMSurParam(u, v);
            fromInit = false;
            switched = true;
          }
        }
      } else {
        if (traced) Trace("ZIMBlendNuplet::ComputeInitAndExitData :      edge");
        ZIMCrvParam& param = slotParam->AsCrvParam();
        auto* edge = static_cast<ZIMEdge*>(cell);
        contact.GetCrvParam(edge, param);
        if ((support->GetSupportType() & kGuideType) && contact.GetBaseCell() == edge) {
          // A closed guide edge meets itself: a start at its closing point is taken at the other end.
          ZIMEdgeCurve* curve = edge->GetCurve();
          const ZIMCrvLimits limits = edge->GetLimits();
          if (curve) {
            const ZIMMathPoint at = contact.GetEndVertex()->GetMathPoint();
            const ZIMCrvParam start = limits.GetLow();
            const ZIMCrvParam end = limits.GetHigh();
            if (curve->EvalPoint(start).DistanceTo(at) < lengthTolerance &&
                curve->EvalPoint(end).DistanceTo(at) < lengthTolerance) {
              if (traced) Trace("ZIMBlendNuplet::ComputeInitAndExitData :      Fermee !!!!!!!!!");
              const ZIMCrvParam middle(0.5, start, end);
              param = param.GetValue() > middle.GetValue() ? start : end;
            }
          }
        }
      }

      if (support->GetSupportType() & kRollingType) {
        if (!firstRollingSeen) {
          firstRollingSeen = true;
          firstRollingVertex = contact.GetEndVertex();
        } else if (contact.GetEndVertex() == firstRollingVertex) {
          tool->SetSingular(contactIndex, true);
          fromInit = false;
        }
      }
    }

    bool reported = false;
    if (complete && !ReadGeoNuplet() && nbSupports >= 2 && fromInit && !switched) {
      std::vector<int> toReport;
      for (int position = 1; position <= nbSupports; ++position) {
        const int type = contacts[static_cast<std::size_t>(position - 1)].GetContactType();
        if ((type & kContactOnBorder) || (type & kContactOwnCell)) toReport.push_back(position);
      }
      if (toReport.size() > 1) {
        // A support whose contact is not at its end vertex is tried later.
        for (std::size_t rank = 0; rank + 1 < toReport.size(); ++rank) {
          const ZIMSupContact& contact = contacts[static_cast<std::size_t>(toReport[rank] - 1)];
          if (contact.GetLinkCell() != contact.GetEndVertex()) std::swap(toReport[rank], toReport[rank + 1]);
        }
        for (const int position : toReport) {
          if (ReportInit(position, contacts, tool->GetContactXParam(contactIndex, 1))) {
            reported = true;
            break;
          }
        }
      }
    }
    tool->SetMathQuality(contactIndex, switched || reported);
    if (traced) {
      bool top = false, math = false, singular = false, valid = false;
      tool->GetQuality(contactIndex, top, math, singular, valid);
      Trace("ZIMBlendNuplet::ComputeInitAndExitData : valid Topo, Math, Singular, Status = ", top, " ", math, " ",
            singular, " ", valid);
    }
  }

  if (std::none_of(previousTypes.begin(), previousTypes.end(), [](int iType) { return iType == kUnsetSupportType; }))
    connect->SetPreviousSupportTypes(previousTypes);
  return true;
}

bool ZIMBlendNuplet::ReportInit(int iSupport, const ZIMSupContacts& iContacts, ZIMXParam* ioParams) {
  ZIMBlendTool* tool = Required(GetBlendTool());
  ZIMConnect* connect = tool->GetConnect();
  if (!connect) ThrowInternalError(kCodeBadArgument);
  ZIMCell* cell = GetSupp(iSupport)->GetSuppCell();
  if (!IsFace(cell) && !IsEdge(cell)) ThrowInternalError(kCodeBadArgument);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool traced = GetTraceOption(kTraceOption);
  int slot = connect->GetInputOfSupport(iSupport - 1);
  const ZIMSupContact& contact = iContacts[static_cast<std::size_t>(iSupport - 1)];
  ZIMCell* link = contact.GetLinkCell();
  if (!link) return false;
  if (traced)
    Trace("ZIMBlendNuplet::ReportInit support ", iSupport, ", dimension ", cell->GetDimension(),
          GetSupp(iSupport)->GetSupportType() & kGuideType ? ", De type Guide " : ", De type Rolling ");

  // The re-convergence, and what a small move writes back.
  bool isLargeMove = false;
  auto reconverge = [&](ZIMPCurve* iBorder, ZIMPointOnEdgeCurve* iPoint, const ZIMCurve* iOn,
                        std::optional<ZIMCrvLimits> iLimits) {
    ZIMConnectPoint point{};
    GetGeoParamFromXParam(connect, ioParams, point);
    if (traced)
      for (int index = 0; index < GetGeoPointDimension(); ++index)
        Trace("ZIMBlendNuplet::ReportInit ioInitPoint [", index, "]= ", point[static_cast<std::size_t>(index)]);
    ZIMCrvParam param = iPoint->GetParam(iOn);
    if (traced) Trace("ZIMBlendNuplet::ReportInit ioInitParam = ", param.GetValue());
    DebugStop(kInitChannel, "Point BEFORE Reconv");
    bool small = false;
    if (!connect->Reconverge(iBorder, slot, point, param, small, iLimits)) {
      if (traced) Trace("ZIMBlendNuplet::ReportInit Reconvergence KO");
      DebugStop(kInitChannel, "KO Reconvergence");
      return false;
    }
    if (!small) {
      if (traced) Trace("ZIMBlendNuplet::ReportInit Reconvergence OK MAIS GRANDE DEFORMATION");
      DebugStop(kInitChannel, "KO grande deformation");
      isLargeMove = true;
      return false;
    }
    isLargeMove = false;
    iPoint->SetParam(iOn, param);
    GetXParamFromGeoParam(connect, point, ioParams);
    if (traced) Trace("ZIMBlendNuplet::ReportInit Reconvergence OK");
    DebugStop(kInitChannel, "Point AFTER Reconv");
    return true;
  };

  bool done = false;
  if (IsEdge(cell)) {
    auto* edge = static_cast<ZIMEdge*>(cell);
    ZIMVertex* vertex = nullptr;
    if (IsEdge(link)) {
      vertex = contact.GetEndVertex();
      slot = -1;
    } else {
      vertex = static_cast<ZIMVertex*>(link);
    }
    ZIMPointOnEdgeCurve* point = vertex ? TopologicalBasic::GetGeometryOn(vertex, edge) : nullptr;
    ZIMEdgeCurve* curve = edge->GetCurve();
    if (!point || !curve) return false;
    done = reconverge(nullptr, point, curve, std::nullopt);
  } else {
    auto* face = static_cast<ZIMFace*>(cell);
    ZIMListPtrZIMEdge edges;
    ZIMVertex* vertex = nullptr;
    if (IsEdge(link)) {
      edges.Append(static_cast<ZIMEdge*>(link));
      vertex = contact.GetEndVertex();
    } else {
      vertex = static_cast<ZIMVertex*>(link);
      ZIMTopTools::GetBnddEdgesOnFace(vertex, face, edges);
      if (IsFace(contact.GetBaseCell())) {
        const int before = edges.Size();
        ZIMListPtrZIMEdge more;
        ZIMTopTools::GetBnddEdgesOnFace(vertex, static_cast<ZIMFace*>(contact.GetBaseCell()), more);
        for (ZIMEdge* edge : more) edges.Append(edge);
        if (edges.Size() > before) edges.RemoveDuplicates();
      }
      // The track edge is tried last.
      ZIMCell* track = contact.GetTrackCell();
      if (!IsEdge(track)) {
        edges.RemoveAll();
      } else if (const int at = edges.Locate(static_cast<ZIMEdge*>(track)); at != 0 && at < edges.Size()) {
        std::swap(edges[at], edges[edges.Size()]);
      }
    }
    for (int rank = 1; rank <= edges.Size() && !done; ++rank) {
      ZIMEdge* edge = edges[rank];
      try {
        ZIMEdgeCurve* curve = edge->GetCurve();
        if (!curve || !vertex) continue;
        // The border on the face: the edge's own p-curve, or, across a multi-face notch, the edge laid down on the
        // face's surface, which keeps the edge curve's parameter.
        ZIMPCurve* pcurve = nullptr;
        const ZIMCurve* paramCurve = nullptr;
        std::optional<ZIMCrvLimits> limits;
        if (IsMultiFaceNotchActivated(config) && !edge->IsOnBoundaryOf(face)) {
          limits = edge->GetLimits();
          pcurve = CreatePCurveOnSurface(curve, *limits, face->GetSurface());
          paramCurve = curve;
        } else {
          pcurve = TopologicalBasic::GetGeometryOn(config, edge, face);
          paramCurve = pcurve;
          if (pcurve) limits = curve->GetLimitsOn(pcurve);
        }
        if (!pcurve) continue;
        ZIMPointOnEdgeCurve* point = TopologicalBasic::GetGeometryOn(vertex, edge);
        if (!point) {
          // The vertex gets its place on the edge, as the face sees it.
          ZIMCrvParam onFace;
          ZIMPCurve* onEdge = TopologicalBasic::GetGeometryOn(config, vertex, edge, face, onFace);
          if (!onEdge) continue;
          point = GetFactory()->CreatePointOnEdgeCurve(onEdge, onFace, curve);
          if (ZIMMacroPoint* macroPoint = vertex->GetMacroPoint()) macroPoint->AddPoint(point);
        }
        done = reconverge(pcurve, point, paramCurve, limits);
      } catch (const ZIMError&) {
        // A failed attempt on one edge leaves the next one to try.
      }
    }
  }
  if (traced) {
    Trace(done          ? "ZIMBlendNuplet::ReportInit OK+SMALLDef"
          : isLargeMove ? "ZIMBlendNuplet::ReportInit OK+BIGDef"
                        : "ZIMBlendNuplet::ReportInit KO");
    Trace("ZIMBlendNuplet::ReportInit : FIN : ", done);
  }
  if (!done) DebugStop(kInitChannel, isLargeMove ? "KO grande def" : "KO Reconverg");
  return done;
}

void ZIMBlendNuplet::SetSmoothLimitingOnConnect(int iSupport) {
  ZIMBlendTool* tool = GetBlendTool();
  ZIMConnect* connect = tool ? tool->GetConnect() : nullptr;
  if (!connect) return;
  const int slot = connect->GetInputOfSupport(iSupport - 1);
  ZIMCell* cell = GetSupp(iSupport)->GetSuppCell();
  if (!IsFace(cell)) return;
  auto* face = static_cast<ZIMFace*>(cell);
  ZIMLoop* loop = face->GetLoop(1);
  if (!loop) return;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMBody* body = GetMacroTool()->GetCreationBody();
  for (int position = loop->GetNbCells(); position >= 1; --position) {
    short side = 0;
    ZIMEdge* edge = loop->GetEdge(position, &side);
    if (!edge || !IsSmoothEdge(config, edge, face, body)) continue;
    short pcurveOrientation = 1;
    ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(config, edge, face, &pcurveOrientation);
    ZIMEdgeCurve* curve = edge->GetCurve();
    if (!pcurve || !curve) continue;
    const bool sideBefore = side == -1;
    const bool sameSense = pcurveOrientation * face->GetOrientation() == 1;
    connect->AddSmoothLimiting(slot, pcurve, curve->GetLimitsOn(pcurve), sideBefore == sameSense ? 1 : -1);
  }
}

bool ZIMBlendNuplet::SetInitDataOnConnect(ZIMConnect* iConnect, bool& oInitSet, bool& oExitSet) {
  oInitSet = false;
  oExitSet = false;
  ZIM_RETURN_IF_NULL(iConnect, false);
  ZIMBlendTool* tool = Required(GetBlendTool());
  const bool traced = GetTraceOption(kTraceOption);
  const int nbContacts = tool->GetNbExitContact();
  if (traced) Trace("ZIMBlendNuplet::SetInitDataOnConnect : NbInitExits = ", nbContacts);

  ZIMMathSetOfPointsND points(GetGeoPointDimension());
  int accepted = 0;
  int exits = 0;
  const int nbSupports = tool->GetNbSupports();
  for (int contactIndex = 0; contactIndex <= nbContacts; ++contactIndex) {
    bool top = false, math = false, singular = false, valid = false;
    tool->GetQuality(contactIndex, top, math, singular, valid);
    if (traced) {
      Trace("ZIMBlendNuplet::SetInitDataOnConnect : Init/Exit num ", contactIndex);
      Trace("ZIMBlendNuplet::SetInitDataOnConnect : valid Topo, Math, Singular, Status = ", top, " ", math, " ",
            singular, " ", valid);
    }
    const bool full = top && (math || oInitSet) && valid;
    if (!full && !singular) continue;

    ZIMConnectPoint point{};
    int count = 0;
    for (int slot = 0; slot < nbSupports; ++slot) {
      const int support = iConnect->GetSupportOfInput(slot);
      if (support < 0) continue;
      const int position = support + 1 > nbSupports ? support : support + 1;
      GetContactParam(position, contactIndex, point, count);
    }
    UpdatePointGeom(point);
    if (count > kMaxGeoParams) ThrowInternalError(kCodeBadArgument);
    if (singular)
      iConnect->AddSingularPoint(point);
    else
      points.Add(std::span<const double>(point.data(), static_cast<std::size_t>(GetGeoPointDimension())));
    if (full) {
      if (contactIndex == 0) {
        oInitSet = true;
      } else {
        ++exits;
      }
      ++accepted;
    }
  }
  oExitSet = exits > 0;
  const bool answer = accepted > 0 && !points.IsEmpty();
  if (answer) iConnect->SetStartingPoints(points, ZIMConnectStartMode::kPassThrough);
  if (const ZIMConnectPoint* pointed = tool->PointedBlend_GetNewPoint(nullptr, nullptr, nullptr))
    iConnect->AddSingularPoint(*pointed);
  return answer;
}

void ZIMBlendNuplet::GetContactParam(int iSupport, int iContact, ZIMConnectPoint& ioPoint, int& ioCount) const {
  ZIMBlendTool* tool = Required(GetBlendTool());
  ZIMXParam* param = tool->GetContactXParam(iContact, iSupport);
  ZIM_RETURN_IF_NULL(param);
  if (IsFace(GetSupp(iSupport)->GetSuppCell())) {
    if (ioCount + 2 > kMaxGeoParams) ThrowInternalError(kCodeBadArgument);
    ioPoint[static_cast<std::size_t>(ioCount)] = param->GetSurParam().GetParamU();
    ioPoint[static_cast<std::size_t>(ioCount + 1)] = param->GetSurParam().GetParamV();
    ioCount += 2;
  } else {
    if (ioCount + 1 > kMaxGeoParams) ThrowInternalError(kCodeBadArgument);
    ioPoint[static_cast<std::size_t>(ioCount)] = param->GetCrvParam().GetValue();
    ioCount += 1;
  }
  DebugStop(kInitChannel, "GetContactParam");
}

// ---- The end of the section

int ZIMBlendNuplet::WasStoppedByABumper(int iEnd) {
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R17SP2, GetSoftwareConfiguration(),
                "ZIMBlendNuplet::WasStoppedByABumper according to Fillet_R17SP2"))
    return 0;
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  int found = 0;
  bool faceAtBorder = false;
  for (int rank = 1; rank <= macroTool->GetNbRollingSupp(); ++rank) {
    const int support = macroTool->GetPosRolling(rank);
    const ZIMSupContact contact = GetSupContact(iEnd, support);
    ZIMTopRibSupport* own = GetSupp(support);
    const int dimension = own->HasSuppCell() ? own->GetDimension() : 0;
    if (dimension == 1 && (contact.GetContactType() & kContactOwnCell)) {
      ZIMBlendGeoNuplet* geometry = static_cast<ZIMBlendGeoNuplet*>(ReadGeoNuplet());
      ZIMConnectPiece* piece = geometry ? geometry->GetConnectPiece() : nullptr;
      if (!piece) continue;
      const std::array<ZIMConnectCut, 2> cuts = piece->GetCuttingTypes();
      const bool atPieceEnd = (geometry->GetCommonTrackOrientation() == 1) == (iEnd == kForward);
      if (IsBumperCut(atPieceEnd ? cuts[1] : cuts[0])) found = found == 0 ? support : 0;
    } else if (dimension == 2 && (contact.GetContactType() & kContactOnBorder)) {
      faceAtBorder = true;
    }
  }
  return faceAtBorder ? 0 : found;
}

bool ZIMBlendNuplet::IncludeContact(int iEnd, int iContact, ZIMSupContacts& ioContacts, double iTolerance) {
  ZIMBlendGeoNuplet* geometry = static_cast<ZIMBlendGeoNuplet*>(ReadGeoNuplet());
  if (!geometry) ThrowRibbonInternalError();
  ZIMTopRibTool* tool = GetTool();
  bool top = false, math = false, singular = false, valid = false;
  tool->GetQuality(iContact, top, math, singular, valid);
  if (!geometry->GetInfoPointingPoint() && singular) {
    // Without a pointing point, a singular contact whose supports all end at one vertex is left out.
    const int nbContacts = std::min(GetDimension(), static_cast<int>(ioContacts.size()));
    if (nbContacts < 1) return false;
    bool allSame = true;
    for (int contact = 1; contact < nbContacts; ++contact)
      if (ioContacts[static_cast<std::size_t>(contact)].GetEndVertex() != ioContacts.front().GetEndVertex())
        allSame = false;
    if (allSame) return false;
  }
  return ZIMTopRibNuplet::IncludeContact(iEnd, iContact, ioContacts, iTolerance);
}

// ---- Candidates

bool ZIMBlendNuplet::HasNewCandidates(int iDirection, int iSupport) {
  ZIMTopRibTool* tool = GetTool();
  for (int rank = 1; rank <= tool->GetNbRollingSupp(); ++rank) {
    const int support = tool->GetPosRolling(rank);
    if (iSupport != 0 && support != iSupport) continue;
    GetNupletCand(iDirection);
    ZIMTopRibSupCand* candidates = HasSupCand(iDirection, support);
    if (!candidates) continue;
    ZIMTopRibSupport* own = GetSupp(support);
    ZIM_RETURN_IF_NULL(own, false);
    ZIMCell* cell = own->HasSuppCell() ? own->GetSuppCell() : nullptr;
    for (int index = 1; index <= candidates->GetNbSupportCandidates(); ++index) {
      ZIMTopRibSupport* candidate = candidates->ReadSupportCandidate(index);
      if (candidate && candidate->HasSuppCell() && candidate->GetSuppCell() != cell) return true;
    }
  }
  return false;
}

void ZIMBlendNuplet::UnLockSuppCand(int iDirection, int iSupport) {
  ZIMTopRibTool* tool = GetTool();
  for (int rank = 1; rank <= tool->GetNbRollingSupp(); ++rank) {
    const int support = tool->GetPosRolling(rank);
    if (iSupport != 0 && support != iSupport) continue;
    if (ZIMTopRibSupCand* candidates = HasSupCand(iDirection, support)) candidates->UnLock();
  }
}

// ---- Border contacts along a list of sections

void ZIMBlendNuplet::GetNextBorderContact(int iDirection, int iSupport, ZIMRawCollPV* iNuplets, int* iStart, int* iEnd,
                                          bool iCyclic, int iIndex, int& oIndex, ZIMSupContact& oContact) {
  oIndex = iIndex;
  oContact = GetSupContact(iDirection, iSupport);
  if (!iNuplets || !iStart || !iEnd || *iStart < 1 || *iEnd < 1 || oContact.GetContactType() == kContactOnBorder)
    return;
  const int start = iNuplets->Locate(this);
  if (start == 0) ThrowInternalError(kCodeBadArgument);
  int position = start;
  while (true) {
    position = GetNextIndexInList(iNuplets, *iStart, *iEnd, iCyclic, iDirection, position);
    if (position == 0 || position == start) return;
    auto* section = static_cast<ZIMBlendNuplet*>((*iNuplets)[position]);
    ZIM_RETURN_IF_NULL(section);
    oContact = section->GetSupContact(iDirection, iSupport);
    oIndex = position;
    if (oContact.GetContactType() == kContactOnBorder) return;
  }
}

ZIMCell* ZIMBlendNuplet::GetNewLinkCellFromVertex(const ZIMSupContact& iContact) {
  ZIMCell* link = iContact.GetLinkCell();
  if (!link || link->GetDimension() != 0) ThrowInternalError(kCodeBadArgument);
  auto* vertex = static_cast<ZIMVertex*>(link);
  if (IsFace(iContact.GetBaseCell())) {
    auto* face = static_cast<ZIMFace*>(iContact.GetBaseCell());
    for (ZIMEdge* edge : face->GetEdges())
      if (edge && (edge->GetStartVertex() == vertex || edge->GetEndVertex() == vertex ||
                   TopologicalBasic::GetGeometryOn(vertex, edge)))
        return edge;
  }
  return vertex;
}
