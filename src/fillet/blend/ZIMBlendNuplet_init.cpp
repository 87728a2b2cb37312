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

inline constexpr int kInitChannel = 6;
/// Entry of the previous-support table that no previous support has set.
inline constexpr int kUnsetSupportType = 99;
/// Entry of that table for the support that a bumper stopped.
inline constexpr int kStoppedByBumper = 2;
inline constexpr int kRollingType = 1;
inline constexpr int kGuideType = 2;
inline constexpr int kMaxGeoParams = 8;

bool IsFace(const ZIMCell* iCell) { return iCell && iCell->GetDimension() == kFaceDimension; }
bool IsEdge(const ZIMCell* iCell) { return iCell && iCell->GetDimension() == kEdgeDimension; }

/// Whether a cutting type at a piece's end is a bumper of an edge input.
bool IsBumperCut(ZIMConnectCut iCut) {
  return iCut == ZIMConnectCut::kBumper1 || iCut == ZIMConnectCut::kBumper2 || iCut == ZIMConnectCut::kBumper3 ||
         iCut == ZIMConnectCut::kBumper4;
}

}  // namespace

// ---- Start and exit data of the connect

/// The working state of one call of ComputeInitAndExitData, once the connect is made: the types of the previous
/// section's supports, and the start or exit contact being read.
class ZIMBlendNuplet::ContactReading {
 public:
  ContactReading(ZIMBlendNuplet& ioSection, int iDirection, ZIMBlendTool& ioTool, ZIMConnect& ioConnect)
      : section(ioSection),
        direction(iDirection),
        tool(ioTool),
        connect(ioConnect),
        config(ioSection.GetSoftwareConfiguration()),
        traced(GetTraceOption(kBlendTraceChannel)),
        nbSupports(ioTool.GetNbSupports()),
        readsPrevious(ioConnect.TakesPreviousSupportTypes()),
        previousTypes(readsPrevious ? static_cast<std::size_t>(nbSupports) : 0, kUnsetSupportType),
        paramTolerance(ZIMGetTolerance(ioSection.GetFactory()).GetParameterTolerance()),
        lengthTolerance(ZIMGetTolerance(ioSection.GetFactory()).GetResolution()) {}

  /// Reads contact iIndex (0 the start, then the exits) into the tool's parameter slots, and sets its qualities.
  void ReadContact(int iIndex);
  /// The connect learns the types of the previous section's supports, once every one of them is known, if it takes
  /// them.
  void SetPreviousSupportTypes();

 private:
  /// What one contact gives, as its supports are read.
  struct Contact {
    int index = 0;
    ZIMSupContacts supports;
    /// The previous section, read only for a connect that takes its supports.
    ZIMTopRibNuplet* previous = nullptr;
    /// The position of the previous section's support that a bumper stopped, or 0.
    int bumper = 0;
    /// Whether the contact is the start as the tool gave it: no parameter moved across a seam, no singularity.
    bool fromInit = true;
    bool switched = false;
    ZIMVertex* firstRollingVertex = nullptr;
    bool firstRollingSeen = false;
  };

  /// Reads each support's parameters of the contact; false when a support has no cell or its contact no vertex.
  bool ReadSupports(Contact& ioContact);
  void RecordPreviousType(const Contact& iContact, int iPosition);
  void ReadFaceParam(Contact& ioContact, int iPosition, ZIMFace* iFace, ZIMSurParam& oParam);
  /// A start on the seam of a closed surface, read on the other side of it where the support's limits hold it there.
  std::optional<ZIMSurParam> OtherSideOfSeam(ZIMTopRibSupport* iSupport, ZIMSurface* iSurface,
                                             const ZIMSurParam& iParam, bool iNeedSwitch) const;
  void ReadEdgeParam(const Contact& iContact, int iPosition, ZIMEdge* iEdge, ZIMCrvParam& oParam) const;
  /// Two rolling supports whose contacts end at one vertex make the contact singular.
  void CheckSingular(Contact& ioContact, const ZIMSupContact& iSupport);
  /// A start that lies beside some supports is carried over onto one of them; true when one took it.
  bool ReportStart(const Contact& iContact);
  void TraceQuality(int iIndex) const;

  ZIMBlendNuplet& section;
  const int direction;
  ZIMBlendTool& tool;
  ZIMConnect& connect;
  ZIMSoftwareConfiguration* const config;
  const bool traced;
  const int nbSupports;
  /// Whether the connect takes the previous section's supports: without it, neither they nor the bumper that stopped
  /// that section are read.
  const bool readsPrevious;
  std::vector<int> previousTypes;
  const double paramTolerance;
  const double lengthTolerance;
};

void ZIMBlendNuplet::ContactReading::ReadContact(int iIndex) {
  if (traced) Trace("ZIMBlendNuplet::ComputeInitAndExitData : Init/Exit num ", iIndex);
  Contact contact;
  contact.index = iIndex;
  const bool ok = tool.GetContacts(iIndex, direction, &section, contact.supports, nullptr);
  tool.SetTopQuality(iIndex, ok);
  if (!ok) {
    if (traced) Trace("ZIMBlendNuplet::ComputeInitAndExitData : Contact !");
    return;
  }
  if (traced) Trace("ZIMBlendNuplet::ComputeInitAndExitData : NbSupp= ", nbSupports);
  if (readsPrevious) contact.previous = tool.GetPrevNuplet();
  if (contact.previous) contact.bumper = static_cast<ZIMBlendNuplet*>(contact.previous)->WasStoppedByABumper(direction);

  const bool complete = ReadSupports(contact);
  const bool reported = complete && ReportStart(contact);
  tool.SetMathQuality(iIndex, contact.switched || reported);
  if (traced) TraceQuality(iIndex);
}

bool ZIMBlendNuplet::ContactReading::ReadSupports(Contact& ioContact) {
  for (int position = 1; position <= nbSupports; ++position) {
    if (position > static_cast<int>(ioContact.supports.size())) ThrowInternalError(kCodeBadSupportIndex);
    ZIMTopRibSupport* support = section.GetSupp(position);
    const ZIMSupContact& onSupport = ioContact.supports[static_cast<std::size_t>(position - 1)];
    if (ioContact.previous) RecordPreviousType(ioContact, position);
    if (!support->HasSuppCell() || !onSupport.GetEndVertex()) {
      tool.SetTopQuality(ioContact.index, false);
      return false;
    }
    ZIMCell* cell = support->GetSuppCell();
    if (traced) Trace("ZIMBlendNuplet::ComputeInitAndExitData : support ", position, " ", support->GetString());
    ZIMXParam* slotParam = tool.GetContactXParam(ioContact.index, position);
    if (IsFace(cell))
      ReadFaceParam(ioContact, position, static_cast<ZIMFace*>(cell), slotParam->AsSurParam());
    else
      ReadEdgeParam(ioContact, position, static_cast<ZIMEdge*>(cell), slotParam->AsCrvParam());
    if (support->GetSupportType() & kRollingType) CheckSingular(ioContact, onSupport);
  }
  return true;
}

void ZIMBlendNuplet::ContactReading::RecordPreviousType(const Contact& iContact, int iPosition) {
  const int slot = connect.GetInputOfSupport(iPosition - 1);
  if (slot < 0 || slot >= nbSupports) return;
  if (iPosition == iContact.bumper) {
    previousTypes[static_cast<std::size_t>(slot)] = kStoppedByBumper;
    return;
  }
  ZIMTopRibSupport* before = iContact.previous->GetSupp(iPosition);
  previousTypes[static_cast<std::size_t>(slot)] = before->HasSuppCell() ? before->GetDimension() : 0;
  if (!before->HasSuppCell()) ZIMQRXnull();
}

void ZIMBlendNuplet::ContactReading::ReadFaceParam(Contact& ioContact, int iPosition, ZIMFace* iFace,
                                                   ZIMSurParam& oParam) {
  const ZIMSupContact& onSupport = ioContact.supports[static_cast<std::size_t>(iPosition - 1)];
  onSupport.GetSurParam(config, iFace, oParam);
  const bool needSwitch = IsMultiFaceNotchActivated(config) && tool.GetNeedUVSwitch(iPosition);
  ZIMSurface* surface = iFace->GetSurface();
  if (ioContact.index != 0 || !(onSupport.GetBaseCell() == iFace || needSwitch) || !surface ||
      !(surface->IsClosedInU() || surface->IsClosedInV()))
    return;
  const std::optional<ZIMSurParam> moved = OtherSideOfSeam(section.GetSupp(iPosition), surface, oParam, needSwitch);
  if (!moved) return;
  if (traced)
    Trace("ZIMBlendNuplet::ComputeInitAndExitData : OtherSurface ", iPosition, ", param = ", moved->GetParamU(), " ",
          moved->GetParamV());
  oParam = *moved;
  ioContact.fromInit = false;
  ioContact.switched = true;
}

std::optional<ZIMSurParam> ZIMBlendNuplet::ContactReading::OtherSideOfSeam(ZIMTopRibSupport* iSupport,
                                                                           ZIMSurface* iSurface,
                                                                           const ZIMSurParam& iParam,
                                                                           bool iNeedSwitch) const {
  const ZIMSurLimits limits = iSurface->GetLimits();
  double u = iParam.GetParamU();
  double v = iParam.GetParamV();
  bool moved = false;
  // A parameter on one limit of a closed direction goes to the other.
  const auto acrossSeam = [&](double& ioValue, double iLow, double iHigh) {
    if (std::abs(iLow - ioValue) < paramTolerance) {
      ioValue = iHigh;
      moved = true;
    } else if (std::abs(iHigh - ioValue) < paramTolerance) {
      ioValue = iLow;
      moved = true;
    }
  };
  if (iSurface->IsClosedInU()) acrossSeam(u, limits.GetLowU(), limits.GetHighU());
  if (iSurface->IsClosedInV()) acrossSeam(v, limits.GetLowV(), limits.GetHighV());
  if (moved && !iNeedSwitch &&
      HasLevel(ZIMQRXVersionLevel_Fillet_ImprovedUVSwitch, config, "ZIMBlendNuplet::ComputeInitAndExitData")) {
    ZIMFace* limitsFace = nullptr;
    ZIMSurface* limitsSurface = nullptr;
    short orientation = 0;
    ZIMSurLimits supportLimits;
    iSupport->GetGeometry(-1.0, config, limitsFace, limitsSurface, orientation, supportLimits);
    if (!supportLimits.IsContaining(ZIMSurParam(u, v))) moved = false;
  }
  if (!moved) return std::nullopt;
  return ZIMSurParam(u, v);
}

void ZIMBlendNuplet::ContactReading::ReadEdgeParam(const Contact& iContact, int iPosition, ZIMEdge* iEdge,
                                                   ZIMCrvParam& oParam) const {
  if (traced) Trace("ZIMBlendNuplet::ComputeInitAndExitData :      edge");
  const ZIMSupContact& onSupport = iContact.supports[static_cast<std::size_t>(iPosition - 1)];
  onSupport.GetCrvParam(iEdge, oParam);
  if (!(section.GetSupp(iPosition)->GetSupportType() & kGuideType) || onSupport.GetBaseCell() != iEdge) return;
  ZIMEdgeCurve* curve = iEdge->GetCurve();
  if (!curve) return;
  // A closed guide edge meets itself: a start at its closing point is taken at the other end.
  const ZIMCrvLimits limits = iEdge->GetLimits();
  const ZIMMathPoint at = onSupport.GetEndVertex()->GetMathPoint();
  const ZIMCrvParam start = limits.GetLow();
  const ZIMCrvParam end = limits.GetHigh();
  if (!(curve->EvalPoint(start).DistanceTo(at) < lengthTolerance &&
        curve->EvalPoint(end).DistanceTo(at) < lengthTolerance))
    return;
  if (traced) Trace("ZIMBlendNuplet::ComputeInitAndExitData :      Fermee !!!!!!!!!");
  const ZIMCrvParam middle(0.5, start, end);
  oParam = oParam.GetValue() > middle.GetValue() ? start : end;
}

void ZIMBlendNuplet::ContactReading::CheckSingular(Contact& ioContact, const ZIMSupContact& iSupport) {
  if (!ioContact.firstRollingSeen) {
    ioContact.firstRollingSeen = true;
    ioContact.firstRollingVertex = iSupport.GetEndVertex();
  } else if (iSupport.GetEndVertex() == ioContact.firstRollingVertex) {
    tool.SetSingular(ioContact.index, true);
    ioContact.fromInit = false;
  }
}

bool ZIMBlendNuplet::ContactReading::ReportStart(const Contact& iContact) {
  if (section.ReadGeoNuplet() || nbSupports < 2 || !iContact.fromInit || iContact.switched) return false;
  std::vector<int> toReport;
  for (int position = 1; position <= nbSupports; ++position) {
    const int type = iContact.supports[static_cast<std::size_t>(position - 1)].GetContactType();
    if ((type & kContactOnBorder) || (type & kContactOwnCell)) toReport.push_back(position);
  }
  if (toReport.size() <= 1) return false;
  // A support whose contact is not at its end vertex is tried later.
  for (std::size_t rank = 0; rank + 1 < toReport.size(); ++rank) {
    const ZIMSupContact& onSupport = iContact.supports[static_cast<std::size_t>(toReport[rank] - 1)];
    if (onSupport.GetLinkCell() != onSupport.GetEndVertex()) std::swap(toReport[rank], toReport[rank + 1]);
  }
  for (const int position : toReport)
    if (section.ReportInit(position, iContact.supports, tool.GetContactXParam(iContact.index, 1))) return true;
  return false;
}

void ZIMBlendNuplet::ContactReading::TraceQuality(int iIndex) const {
  bool top = false, math = false, singular = false, valid = false;
  tool.GetQuality(iIndex, top, math, singular, valid);
  Trace("ZIMBlendNuplet::ComputeInitAndExitData : valid Topo, Math, Singular, Status = ", top, " ", math, " ", singular,
        " ", valid);
}

void ZIMBlendNuplet::ContactReading::SetPreviousSupportTypes() {
  if (readsPrevious &&
      std::none_of(previousTypes.begin(), previousTypes.end(), [](int iType) { return iType == kUnsetSupportType; }))
    connect.SetPreviousSupportTypes(previousTypes);
}

bool ZIMBlendNuplet::ComputeInitAndExitData(int iDirection) {
  CheckIfPointedBlend(iDirection);
  // Nothing of the section has changed yet: a pointed fillet keeps it as it came, to compute it again from there.
  if (_PointedRestart && !*_PointedRestart && Required(GetBlendTool())->PointedBlend_GetPointed())
    _PointedRestart->reset(GetBlendTool()->CloneNuplet(this));
  std::unique_ptr<ZIMConnect> created = CreateOpConnect(iDirection);
  if (!created) return false;
  ZIMBlendTool* tool = Required(GetBlendTool());
  tool->SaveConnect(std::move(created));
  ContactReading reading(*this, iDirection, *tool, *Required(tool->GetConnect()));
  if (HasLevel(ZIMQRXVersionLevel_Connect_SmoothLimiting, GetSoftwareConfiguration(),
               "ZIMBlendNuplet::ComputeInitAndExitData according to Connect_SmoothLimiting"))
    for (int rank = 1; rank <= tool->GetNbRollingSupp(); ++rank) SetSmoothLimitingOnConnect(tool->GetPosRolling(rank));
  for (int index = 0; index <= tool->GetNbExitContact(); ++index) reading.ReadContact(index);
  reading.SetPreviousSupportTypes();
  return true;
}

namespace {

/// The edges of the face at the vertex, and those of the contact's base face, where the start may re-converge; the
/// track edge comes last, and without a track edge there is none.
ZIMListPtrZIMEdge BorderEdgesAtVertex(ZIMVertex* iVertex, ZIMFace* iFace, const ZIMSupContact& iContact) {
  ZIMListPtrZIMEdge edges;
  ZIMTopTools::GetBnddEdgesOnFace(iVertex, iFace, edges);
  if (IsFace(iContact.GetBaseCell())) {
    const int before = edges.Size();
    ZIMListPtrZIMEdge more;
    ZIMTopTools::GetBnddEdgesOnFace(iVertex, static_cast<ZIMFace*>(iContact.GetBaseCell()), more);
    for (ZIMEdge* edge : more) edges.Append(edge);
    if (edges.Size() > before) edges.RemoveDuplicates();
  }
  ZIMCell* track = iContact.GetTrackCell();
  if (!IsEdge(track)) {
    edges.RemoveAll();
  } else if (const int at = edges.Locate(static_cast<ZIMEdge*>(track)); at != 0 && at < edges.Size()) {
    std::swap(edges[at], edges[edges.Size()]);
  }
  return edges;
}

}  // namespace

/// One carrying over of a section's start onto a support: the connect re-converges the start point onto the border
/// of the support, and a small move writes the new place back into the start's parameter slots.
class ZIMBlendNuplet::InitReport {
 public:
  InitReport(ZIMBlendNuplet& ioSection, ZIMConnect& ioConnect, int iSlot, ZIMXParam* ioParams)
      : section(ioSection),
        connect(ioConnect),
        slot(iSlot),
        params(ioParams),
        config(ioSection.GetSoftwareConfiguration()),
        traced(GetTraceOption(kBlendTraceChannel)) {}

  /// An edge support: the start re-converges on the edge curve, at the contact's vertex.
  bool OntoEdge(ZIMEdge* iEdge, const ZIMSupContact& iContact);
  /// A face support: the start re-converges on the first border edge at the contact that takes it.
  bool OntoFace(ZIMFace* iFace, const ZIMSupContact& iContact);
  void TraceOutcome(bool iDone) const;

 private:
  /// The border of the face along iEdge, with the vertex's point on it; false when the edge gives none.
  bool OntoBorderEdge(ZIMEdge* iEdge, ZIMFace* iFace, ZIMVertex* iVertex);
  /// The connect re-converges on iBorder (the support itself when null), from the point's parameter on iOn. True
  /// for a small move, which is written back; a large move is remembered.
  bool Reconverge(ZIMPCurve* iBorder, ZIMPointOnEdgeCurve* iPoint, const ZIMCurve* iOn,
                  std::optional<ZIMCrvLimits> iLimits);

  ZIMBlendNuplet& section;
  ZIMConnect& connect;
  int slot;
  ZIMXParam* params;
  ZIMSoftwareConfiguration* config;
  bool traced;
  bool isLargeMove = false;
};

bool ZIMBlendNuplet::ReportInit(int iSupport, const ZIMSupContacts& iContacts, ZIMXParam* ioParams) {
  ZIMBlendTool* tool = Required(GetBlendTool());
  ZIMConnect* connect = tool->GetConnect();
  if (!connect) ThrowInternalError(kCodeBadArgument);
  ZIMCell* cell = GetSupp(iSupport)->GetSuppCell();
  if (!IsFace(cell) && !IsEdge(cell)) ThrowInternalError(kCodeBadArgument);
  const ZIMSupContact& contact = iContacts[static_cast<std::size_t>(iSupport - 1)];
  if (!contact.GetLinkCell()) return false;
  if (GetTraceOption(kBlendTraceChannel))
    Trace("ZIMBlendNuplet::ReportInit support ", iSupport, ", dimension ", cell->GetDimension(),
          GetSupp(iSupport)->GetSupportType() & kGuideType ? ", De type Guide " : ", De type Rolling ");

  InitReport report(*this, *connect, connect->GetInputOfSupport(iSupport - 1), ioParams);
  const bool done = IsEdge(cell) ? report.OntoEdge(static_cast<ZIMEdge*>(cell), contact)
                                 : report.OntoFace(static_cast<ZIMFace*>(cell), contact);
  report.TraceOutcome(done);
  return done;
}

bool ZIMBlendNuplet::InitReport::OntoEdge(ZIMEdge* iEdge, const ZIMSupContact& iContact) {
  ZIMCell* link = iContact.GetLinkCell();
  ZIMVertex* vertex = nullptr;
  if (IsEdge(link)) {
    // Reached across an edge: the connect re-converges without a slot of its own.
    vertex = iContact.GetEndVertex();
    slot = -1;
  } else {
    vertex = static_cast<ZIMVertex*>(link);
  }
  ZIMPointOnEdgeCurve* point = vertex ? TopologicalBasic::GetGeometryOn(vertex, iEdge) : nullptr;
  ZIMEdgeCurve* curve = iEdge->GetCurve();
  if (!point || !curve) return false;
  return Reconverge(nullptr, point, curve, std::nullopt);
}

bool ZIMBlendNuplet::InitReport::OntoFace(ZIMFace* iFace, const ZIMSupContact& iContact) {
  ZIMCell* link = iContact.GetLinkCell();
  ZIMListPtrZIMEdge edges;
  ZIMVertex* vertex = nullptr;
  if (IsEdge(link)) {
    edges.Append(static_cast<ZIMEdge*>(link));
    vertex = iContact.GetEndVertex();
  } else {
    vertex = static_cast<ZIMVertex*>(link);
    edges = BorderEdgesAtVertex(vertex, iFace, iContact);
  }
  if (!vertex) return false;
  for (ZIMEdge* edge : edges) {
    try {
      if (OntoBorderEdge(edge, iFace, vertex)) return true;
    } catch (const ZIMError&) {
      // A failed attempt on one edge leaves the next one to try.
    }
  }
  return false;
}

bool ZIMBlendNuplet::InitReport::OntoBorderEdge(ZIMEdge* iEdge, ZIMFace* iFace, ZIMVertex* iVertex) {
  ZIMEdgeCurve* curve = iEdge->GetCurve();
  if (!curve) return false;
  // The border on the face: the edge's own p-curve, or, across a multi-face notch, the edge laid down on the face's
  // surface, which keeps the edge curve's parameter.
  ZIMPCurve* pcurve = nullptr;
  const ZIMCurve* paramCurve = nullptr;
  std::optional<ZIMCrvLimits> limits;
  if (IsMultiFaceNotchActivated(config) && !iEdge->IsOnBoundaryOf(iFace)) {
    limits = iEdge->GetLimits();
    pcurve = CreatePCurveOnSurface(curve, *limits, iFace->GetSurface());
    paramCurve = curve;
  } else {
    pcurve = TopologicalBasic::GetGeometryOn(config, iEdge, iFace);
    paramCurve = pcurve;
    if (pcurve) limits = curve->GetLimitsOn(pcurve);
  }
  if (!pcurve) return false;
  ZIMPointOnEdgeCurve* point = TopologicalBasic::GetGeometryOn(iVertex, iEdge);
  if (!point) {
    // The vertex gets its place on the edge, as the face sees it.
    ZIMCrvParam onFace;
    ZIMPCurve* onEdge = TopologicalBasic::GetGeometryOn(config, iVertex, iEdge, iFace, onFace);
    if (!onEdge) return false;
    point = section.GetFactory()->CreatePointOnEdgeCurve(onEdge, onFace, curve);
    if (ZIMMacroPoint* macroPoint = iVertex->GetMacroPoint()) macroPoint->AddPoint(point);
  }
  return Reconverge(pcurve, point, paramCurve, limits);
}

bool ZIMBlendNuplet::InitReport::Reconverge(ZIMPCurve* iBorder, ZIMPointOnEdgeCurve* iPoint, const ZIMCurve* iOn,
                                            std::optional<ZIMCrvLimits> iLimits) {
  ZIMConnectPoint point{};
  section.GetGeoParamFromXParam(&connect, params, point);
  if (traced)
    for (int index = 0; index < section.GetGeoPointDimension(); ++index)
      Trace("ZIMBlendNuplet::ReportInit ioInitPoint [", index, "]= ", point[static_cast<std::size_t>(index)]);
  ZIMCrvParam param = iPoint->GetParam(iOn);
  if (traced) Trace("ZIMBlendNuplet::ReportInit ioInitParam = ", param.GetValue());
  DebugStop(kInitChannel, "Point BEFORE Reconv");
  bool small = false;
  if (!connect.Reconverge(iBorder, slot, point, param, small, iLimits)) {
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
  section.GetXParamFromGeoParam(&connect, point, params);
  if (traced) Trace("ZIMBlendNuplet::ReportInit Reconvergence OK");
  DebugStop(kInitChannel, "Point AFTER Reconv");
  return true;
}

void ZIMBlendNuplet::InitReport::TraceOutcome(bool iDone) const {
  if (traced) {
    Trace(iDone         ? "ZIMBlendNuplet::ReportInit OK+SMALLDef"
          : isLargeMove ? "ZIMBlendNuplet::ReportInit OK+BIGDef"
                        : "ZIMBlendNuplet::ReportInit KO");
    Trace("ZIMBlendNuplet::ReportInit : FIN : ", iDone);
  }
  if (!iDone) DebugStop(kInitChannel, isLargeMove ? "KO grande def" : "KO Reconverg");
}

void ZIMBlendNuplet::SetSmoothLimitingOnConnect(int iSupport) {
  ZIMBlendTool* tool = GetBlendTool();
  ZIMConnect* connect = tool ? tool->GetConnect() : nullptr;
  // The smoothness of each edge of the face's border is measured only for a connect that is limited by it.
  if (!connect || !connect->TakesSmoothLimitings()) return;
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
  const bool traced = GetTraceOption(kBlendTraceChannel);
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
    if (!full) continue;
    if (contactIndex == 0)
      oInitSet = true;
    else
      ++exits;
    ++accepted;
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
    if (dimension == kEdgeDimension && (contact.GetContactType() & kContactOwnCell)) {
      ZIMBlendGeoNuplet* geometry = static_cast<ZIMBlendGeoNuplet*>(ReadGeoNuplet());
      ZIMConnectPiece* piece = geometry ? geometry->GetConnectPiece() : nullptr;
      if (!piece) continue;
      const std::array<ZIMConnectCut, 2> cuts = piece->GetCuttingTypes();
      const bool atPieceEnd = (geometry->GetCommonTrackOrientation() == 1) == (iEnd == kForward);
      if (IsBumperCut(atPieceEnd ? cuts[1] : cuts[0])) found = found == 0 ? support : 0;
    } else if (dimension == kFaceDimension && (contact.GetContactType() & kContactOnBorder)) {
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
    if (iSupport != kAllSupports && support != iSupport) continue;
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
    if (iSupport != kAllSupports && support != iSupport) continue;
    if (ZIMTopRibSupCand* candidates = HasSupCand(iDirection, support)) candidates->UnLock();
  }
}

// ---- Border contacts along a list of sections

void ZIMBlendNuplet::GetNextBorderContact(int iDirection, int iSupport, ZIMRawCollPV* iNuplets, int* iStart, int* iEnd,
                                          bool iCyclic, int iIndex, int& oIndex, ZIMSupContact& oContact) {
  oIndex = iIndex;
  // Written in place, as an assignment from the new contact would leave it.
  GetSupContact(iDirection, ZIMTopRibPropagation::kNormal, iSupport, &oContact);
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
    section->GetSupContact(iDirection, ZIMTopRibPropagation::kNormal, iSupport, &oContact);
    oIndex = position;
    if (oContact.GetContactType() == kContactOnBorder) return;
  }
}

ZIMCell* ZIMBlendNuplet::GetNewLinkCellFromVertex(const ZIMSupContact& iContact) {
  ZIMCell* link = iContact.GetLinkCell();
  if (!link || link->GetDimension() != kVertexDimension) ThrowInternalError(kCodeBadArgument);
  auto* vertex = static_cast<ZIMVertex*>(link);
  if (IsFace(iContact.GetBaseCell())) {
    auto* face = static_cast<ZIMFace*>(iContact.GetBaseCell());
    for (ZIMEdge* edge : face->GetEdges())
      if (edge && (edge->HasVertex(vertex) || TopologicalBasic::GetGeometryOn(vertex, edge))) return edge;
  }
  return vertex;
}
