// The connect of a blend section: the solver that rolls the fillet's cross-section between its rolling supports.

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConnectTool.h"
#include "geoops/connect/ZIMVariableFilletTool.h"
#include "geoops/connect/support_order.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "topology/BoundingOfDomain.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"

namespace {

constexpr int kNoKind = 0;
constexpr int kEdgeKind = 1;
constexpr int kFaceKind = 2;
/// The limits of a face support grow by this share; an edge support of a two-edge fillet grows by the other.
constexpr double kFaceExtension = 0.2;
constexpr double kEdgeExtension = 0.01;

/// The geometry of one rolling support, as the connect takes it.
struct RollingSupport {
  int position = 0;
  ZIMTopRibSupport* support = nullptr;
  int kind = kNoKind;
  ZIMFace* face = nullptr;
  ZIMSurface* surface = nullptr;
  short orientation = 1;
  ZIMSurLimits connectLimits;
  ZIMSurLimits faceLimits;
  ZIMEdge* edge = nullptr;
  ZIMEdgeCurve* curve = nullptr;
  ZIMCrvLimits curveLimits;
};

/// Support iFirst (0 or 1) is the connect's first input, the other its second.
void SetPairOrder(ZIMConnect& ioConnect, int iFirst) {
  ZIMSupportOrder order;
  order.resize(kMaxNbSupports, 0);
  order[iFirst] = 0;
  order[1 - iFirst] = 1;
  ioConnect.SetSupportOrder(order);
}

void AllowBothExtrapolations(ZIMConnect& ioConnect) {
  ioConnect.AllowExtrapolation(0);
  ioConnect.AllowExtrapolation(1);
}

/// Within the central tenth of the surface, the connect limits become that central box.
void WidenToCentralBox(ZIMSurface* iSurface, ZIMSurLimits& ioLimits) {
  const ZIMSurLimits current = iSurface->GetLimits();
  const ZIMSurLimits centre(ZIMSurParam(0.45, 0.45, current), ZIMSurParam(0.55, 0.55, current));
  if (centre.IsContaining(ioLimits)) ioLimits = centre;
}

/// Gives the connect of two faces the edge between them, when their common edges make one chain. False when the
/// connect cannot be made.
bool SetCommonCurve(ZIMBlendNuplet& ioSection, ZIMConnect& ioConnect, int iDirection, const RollingSupport& iFirst,
                    const RollingSupport& iSecond) {
  ZIMSoftwareConfiguration* config = ioSection.GetSoftwareConfiguration();
  ZIMBlendTool* tool = ioSection.GetBlendTool();
  ZIMBlendMacroTool* macroTool = ioSection.GetBlendMacroTool();
  ZIMListPtrZIMCell* common = tool->GetCommonCells(iFirst.face, iSecond.face);
  if (!common) return false;

  // While a ribbon start is sought, only the edges of the fillet's chain count.
  ZIMEdgeRibbon* chain = macroTool->GetLookingForRibbonInit() ? macroTool->GetSA() : nullptr;
  ZIMListPtrZIMCell kept;
  bool isSameCurve = true;
  for (ZIMCell* cell : *common) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge || (chain && !chain->IsLyingOn(edge))) continue;
    if (!kept.IsEmpty() && ZIMCast<ZIMEdge>(kept.First())->GetCurve() != edge->GetCurve()) isSameCurve = false;
    kept.Append(edge);
  }
  if (kept.IsEmpty()) return true;
  int nbPieces = 1;
  if (kept.Size() > 1 && !isSameCurve) {
    BoundingOfDomain bounding;
    bounding.Run(kept);
    nbPieces = bounding.GetNumberOfCells();
  }
  if (nbPieces >= 3) return true;  // Several chains: no edge stands for the fillet.

  ZIMEdge* edge = ZIMCast<ZIMEdge>(kept.First());
  if (!edge) return false;
  short edgeOrientation = 1;
  ZIMEdgeCurve* curve = edge->GetCurve(&edgeOrientation);
  if (!edge->GetStartVertex() || !edge->GetEndVertex()) {
    ioConnect.SetCommonCurve(curve);
    return true;
  }

  ZIMCrvParam middle;
  ioSection.ComputeParamOnCommonCurve(iDirection, edge, middle);
  std::array<short, 2> sides{};
  for (const RollingSupport* rolling : {&iFirst, &iSecond}) {
    const short faceOrientation = rolling->face->GetOrientation();
    const short side = edge->GetSideOnFace(rolling->face);
    short pcurveOrientation = 1;
    if (!HasLevel(ZIMQRXVersionLevel_Fillet_R18SP1, config)) {
      if (!TopologicalBasic::GetGeometryOn(config, edge, rolling->face, &pcurveOrientation))
        ThrowInternalError(kCodeBadSectionIndex);
    } else {
      if (!curve) return false;
      const ZIMPCurve* pcurve = curve->GetPCurve(rolling->surface);
      if (!pcurve) ThrowInternalError(kCodeBadSectionIndex);
      pcurveOrientation = static_cast<short>(curve->GetOrientation(pcurve) * edgeOrientation);
    }
    // The reference face is the connect's first input.
    sides[rolling == &iFirst ? 0 : 1] = static_cast<short>(pcurveOrientation * side * faceOrientation);
  }
  ioConnect.SetCommonCurve(curve, middle, sides);
  return true;
}

}  // namespace

/// The working state of one call of CreateOpConnect: the tool and its law, the rolling supports as the connect takes
/// them, and the connect once made.
class ZIMBlendNuplet::ConnectBuilder {
 public:
  ConnectBuilder(ZIMBlendNuplet& ioSection, int iDirection)
      : section(ioSection),
        direction(iDirection),
        config(ioSection.GetSoftwareConfiguration()),
        isKeepKeep(
            ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_KeepKeep, config, "ZIMBlendNuplet::CreateOpConnect")),
        debug(GetTopRibDebug(kConnectTraceChannel)) {}

  /// The tool, its factory, its law and the macro tool; false when the tool has no law.
  bool FindLaw();
  /// The kind of each rolling support, from the dimension of its cell; more than two throw kCodeBadSupportIndex.
  void ReadRollingKinds();
  /// The geometry and limits of each rolling support, and the flags that the supports set on the way.
  void ReadRollingGeometry();
  /// The connect of the two rolling supports, when their kinds have a form; false when one was due and could not be
  /// made.
  bool MakeConnect();
  /// The connect made, or null, once the debug display is cleaned.
  std::unique_ptr<ZIMConnect> Finish();

 private:
  void ReadFaceGeometry(int iRank, RollingSupport& ioRolling);
  /// Where the start contact lies on the face of that position, when it lies outside the face.
  std::optional<ZIMSurParam> StartOutsideFace(int iOwnPosition);
  /// Two faces, the reference one first.
  bool ConnectFaces();
  /// Whether the connect between two faces may extrapolate them: not past an infinite face that both relimitations
  /// keep at their minimum.
  bool MayExtrapolateFaces(const RollingSupport& iFirst, const RollingSupport& iSecond) const;
  /// An edge and a face, the edge first; a chordal law throws kCodeBadRadius.
  bool ConnectEdgeAndFace();
  /// Two edges, each a keep edge of another group, or none, for a constant law.
  bool ConnectKeepEdges();
  bool AreOfOtherGroups() const;
  void TraceKeepEdges(const std::array<ZIMConnectEdge, 2>& iEdges) const;
  /// Whether the supports let the connect extrapolate them.
  bool MayExtrapolate() const { return !(ZIMExtrapolationFixed() && doNotExtend); }

  ZIMBlendNuplet& section;
  const int direction;
  ZIMSoftwareConfiguration* const config;
  const bool isKeepKeep;
  ZIMQRXActivateDebug* const debug;
  ZIMBlendTool* tool = nullptr;
  ZIMGeoFactory* factory = nullptr;
  ZIMConnectTool* law = nullptr;
  ZIMBlendMacroTool* macroTool = nullptr;
  /// At most two, as ReadRollingKinds checks, held inside the builder.
  ZIMInlineVector<RollingSupport, 2> rolling;
  bool doNotExtend = false;
  bool extendsOnReducedLimits = false;
  std::unique_ptr<ZIMConnect> connect;
};

bool ZIMBlendNuplet::ConnectBuilder::FindLaw() {
  section.GetTool();
  tool = Required(section.GetBlendTool());
  factory = tool->GetCreationBody()->GetFactory();
  law = tool->GetConnectTool();
  if (!law) return false;
  macroTool = Required(section.GetBlendMacroTool());
  return true;
}

void ZIMBlendNuplet::ConnectBuilder::ReadRollingKinds() {
  const int count = tool->GetNbRollingSupp();
  if (count > 2) ThrowInternalError(kCodeBadSupportIndex);
  for (int rank = 1; rank <= count; ++rank) {
    RollingSupport& added = rolling.AppendMade([] { return RollingSupport(); });
    added.position = tool->GetPosRolling(rank);
    added.support = section.GetSuppChecked(added.position);
    if (const ZIMCell* cell = added.support->GetSuppCell())
      added.kind = cell->GetDimension();
    else
      ZIMQRXnull();
  }
}

void ZIMBlendNuplet::ConnectBuilder::ReadRollingGeometry() {
  const bool areAllEdges =
      std::ranges::all_of(rolling, [](const RollingSupport& iRolling) { return iRolling.kind == kEdgeKind; });
  // The edges of a fillet between two edges grow a little, so that its ends meet.
  const double edgeExtension =
      areAllEdges && HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, config) ? kEdgeExtension : 0;
  // The flags of the supports read so far govern the limits of the next face.
  for (int rank = 1; rank <= static_cast<int>(rolling.size()); ++rank) {
    RollingSupport& current = rolling[rank - 1];
    if (current.support->DoNotExtendSurface()) {
      doNotExtend = true;
      extendsOnReducedLimits = current.support->GetExtendSurfaceOnReducedLimits();
    }
    if (current.kind == kFaceKind)
      ReadFaceGeometry(rank, current);
    else if (current.kind == kEdgeKind)
      current.support->GetGeometry(config, current.edge, current.curve, current.orientation, edgeExtension,
                                   current.curveLimits, false);
    else
      ThrowInternalError(kCodeBadCellKind);
  }
}

void ZIMBlendNuplet::ConnectBuilder::ReadFaceGeometry(int iRank, RollingSupport& ioRolling) {
  const int ownPosition = section.GetPosRolling(iRank);
  const std::optional<ZIMSurParam> start = StartOutsideFace(ownPosition);
  const bool extend = section.ShouldExtandGeoLimits(ioRolling.position);
  int needsUVSwitch = 0;
  ioRolling.support->GetGeometry(kFaceExtension, config, ioRolling.face, ioRolling.surface, ioRolling.orientation,
                                 ioRolling.connectLimits, extend, &ioRolling.faceLimits, start ? &*start : nullptr,
                                 &needsUVSwitch);
  if (extendsOnReducedLimits) WidenToCentralBox(ioRolling.surface, ioRolling.connectLimits);
  // Limits that had to cross the seam to reach the start: the start is read on the other side of it.
  if (needsUVSwitch) tool->SetNeedUVSwitch(ownPosition, true);
  if (GetTraceOption(kConnectTraceChannel)) {
    const ZIMSurLimits& limits = ioRolling.connectLimits;
    const ZIMSurLimits& onFace = ioRolling.faceLimits;
    Trace("ZIMBlendNuplet::CreateOpConnect Support ", iRank, " ", ioRolling.support->GetString(),
          " GetGeometry returned: ", " - Connect Limits=", limits.GetLowU(), " ", limits.GetLowV(), " ",
          limits.GetHighU(), " ", limits.GetHighV(), " - Face    Limits=", onFace.GetLowU(), " ", onFace.GetLowV(), " ",
          onFace.GetHighU(), " ", onFace.GetHighV());
  }
}

std::optional<ZIMSurParam> ZIMBlendNuplet::ConnectBuilder::StartOutsideFace(int iOwnPosition) {
  if (!IsMultiFaceNotchActivated(config) || !tool->GetInitContactIsOut(iOwnPosition)) return std::nullopt;
  // The limits must reach the start; a start that cannot be read leaves them as they are.
  try {
    ZIMSupContacts contacts;
    if (!tool->GetContacts(kInitContact, direction, &section, contacts)) return std::nullopt;
    ZIMFace* face = ZIMCast<ZIMFace>(section.GetSupp(iOwnPosition)->GetSuppCell());
    if (!face) return std::nullopt;
    ZIMSurParam param;
    contacts[iOwnPosition - 1].GetSurParam(config, face, param);
    return param;
  } catch (const ZIMError&) {
    return std::nullopt;
  }
}

bool ZIMBlendNuplet::ConnectBuilder::MakeConnect() {
  if (rolling.size() != 2) return true;
  const int kinds = rolling[0].kind + rolling[1].kind;
  if (kinds == 2 * kFaceKind) return ConnectFaces();
  if (kinds == kFaceKind + kEdgeKind) return ConnectEdgeAndFace();
  if (isKeepKeep && kinds == 2 * kEdgeKind) return ConnectKeepEdges();
  return true;
}

bool ZIMBlendNuplet::ConnectBuilder::ConnectFaces() {
  const int reference = macroTool->GetRefSupport() - 1;
  const RollingSupport& first = rolling[reference];
  const RollingSupport& second = rolling[1 - reference];
  // A smooth variable fillet asks its law for section planes that vary smoothly.
  if (law->GetType() == ZIMConnectToolType::kVariableFillet &&
      macroTool->GetContinuityMode() == ZIMBlendParams::kContinuitySmooth)
    static_cast<ZIMVariableFilletTool*>(law)->SetContinuityMode(ZIMBlendParams::kContinuitySmooth);
  connect = CreateConnect(factory, config, first.surface, first.orientation, second.surface, second.orientation, law,
                          ZIMSkillValue::kRunOnRequest);
  if (!connect) return false;
  SetPairOrder(*connect, reference);
  connect->SetLimits(first.connectLimits, second.connectLimits);
  if (MayExtrapolateFaces(first, second)) AllowBothExtrapolations(*connect);
  DebugStop(kConnectTraceChannel, "ZIMBlendNuplet::CreateOpConnect", first.face, second.face);
  connect->SetCellLimits(0, first.faceLimits);
  connect->SetCellLimits(1, second.faceLimits);
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP4, config)) connect->SetExtendOnReducedLimits(extendsOnReducedLimits);
  return SetCommonCurve(section, *connect, direction, first, second);
}

bool ZIMBlendNuplet::ConnectBuilder::MayExtrapolateFaces(const RollingSupport& iFirst,
                                                         const RollingSupport& iSecond) const {
  if (ZIMExtrapolationFixed() && doNotExtend && !extendsOnReducedLimits) return false;
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_InfiniteFace, config)) return true;
  ZIMRibInit* init = macroTool->GetBlendInit();
  const ZIMBlendParams* options = init ? init->GetSkinOptions() : nullptr;
  return !(options && options->GetRelimitationMode(1) == ZIMBlendParams::kRelimitationMin &&
           options->GetRelimitationMode(2) == ZIMBlendParams::kRelimitationMin &&
           ((iFirst.face && iFirst.face->IsInfinite()) || (iSecond.face && iSecond.face->IsInfinite())));
}

bool ZIMBlendNuplet::ConnectBuilder::ConnectEdgeAndFace() {
  const int edgeIndex = rolling[0].kind == kEdgeKind ? 0 : 1;
  const RollingSupport& edgeSupport = rolling[edgeIndex];
  const RollingSupport& faceSupport = rolling[1 - edgeIndex];
  const ZIMConnectToolType type = law->GetType();
  if (edgeSupport.support->GetNumberOfBumpers() == 2) {
    if (!tool->HasKeepEdge(edgeSupport.edge)) section.SetTransition(true);
    ZIMConnectEdge edge;
    section.GetBumperGeoInformations(edgeSupport.support, edgeSupport.edge, edge);
    edge.curve = edgeSupport.curve;
    if (type == ZIMConnectToolType::kConstantFillet || type == ZIMConnectToolType::kVariableFillet) {
      connect = CreateConnect(factory, config, edge, faceSupport.surface, faceSupport.orientation, law,
                              ZIMSkillValue::kRunOnRequest);
      if (!connect) return false;
      SetPairOrder(*connect, edgeIndex);
      connect->SetLimits(0, edgeSupport.curveLimits);
      connect->SetLimits(1, faceSupport.connectLimits);
      if (MayExtrapolate()) AllowBothExtrapolations(*connect);
      DebugStop(kConnectTraceChannel, "ZIMBlendNuplet::CreateOpConnect", edgeSupport.edge, faceSupport.face);
    }
  }
  // A chordal law has no edge-and-face form, whatever the edge's bumpers.
  if (type == ZIMConnectToolType::kChordalFillet || type == ZIMConnectToolType::kVariableChordalFillet)
    ThrowInternalError(kCodeBadRadius);
  return true;
}

bool ZIMBlendNuplet::ConnectBuilder::ConnectKeepEdges() {
  if (!AreOfOtherGroups() || law->GetType() != ZIMConnectToolType::kConstantFillet) return true;
  std::array<ZIMConnectEdge, 2> edges;
  for (int index = 0; index < 2; ++index) {
    if (rolling[index].support->GetNumberOfBumpers() != 2) ThrowInternalError(kCodeBadSectionIndex);
    section.GetBumperGeoInformations(rolling[index].support, rolling[index].edge, edges[index]);
    edges[index].curve = rolling[index].curve;
  }
  if (debug) TraceKeepEdges(edges);
  connect = CreateConnect(factory, config, edges[0], edges[1], law, ZIMSkillValue::kRunOnRequest);
  if (!connect) return false;
  SetPairOrder(*connect, 0);
  connect->SetLimits(0, rolling[0].curveLimits);
  connect->SetLimits(1, rolling[1].curveLimits);
  if (MayExtrapolate()) AllowBothExtrapolations(*connect);
  DebugStop(kConnectTraceChannel, "ZIMBlendNuplet::CreateOpConnect", rolling[0].edge, rolling[1].edge);
  return true;
}

bool ZIMBlendNuplet::ConnectBuilder::AreOfOtherGroups() const {
  std::array<int, 2> groups{};
  bool isQualified = true;
  for (int index = 0; index < 2; ++index) {
    bool isExclusive = false;
    macroTool->HasKeepEdge(Required(rolling[index].edge), &isExclusive, nullptr, &groups[index]);
    isQualified = isQualified && !isExclusive;
  }
  return isQualified && (groups[0] == 0 || groups[0] != groups[1]);
}

void ZIMBlendNuplet::ConnectBuilder::TraceKeepEdges(const std::array<ZIMConnectEdge, 2>& iEdges) const {
  Trace(std::string(72, '-'));
  Trace("FILLET KEEP EDGE KEEP EDGE");
  Trace("Supports :");
  for (int index = 0; index < 2; ++index) {
    Trace("Edge ", rolling[index].edge->GetTag(), " Crv ", iEdges[index].curve->GetTag());
    for (const ZIMConnectEdge::Bumper& bumper : iEdges[index].bumpers)
      Trace("     PCurve/BumperOrn/OriPCurve ", bumper.pcurve ? bumper.pcurve->GetTag() : 0, " ", bumper.orientation,
            " ", bumper.side);
  }
  Trace(std::string(72, '-'));
}

std::unique_ptr<ZIMConnect> ZIMBlendNuplet::ConnectBuilder::Finish() {
  if (debug) section.CleanDebug();
  if (!connect && GetTraceOption()) Trace("ZIMBlendNuplet::CreateOpConnect RETURN2=NULL");
  return std::move(connect);
}

std::unique_ptr<ZIMConnect> ZIMBlendNuplet::CreateOpConnect(int iDirection) {
  ConnectBuilder builder(*this, iDirection);
  if (!builder.FindLaw()) return nullptr;
  builder.ReadRollingKinds();
  builder.ReadRollingGeometry();
  if (!builder.MakeConnect()) return nullptr;
  return builder.Finish();
}

ZIMTopRibSupport* ZIMBlendNuplet::GetSuppChecked(int iPosition) const {
  if (iPosition < 1 || iPosition > GetDimension()) ThrowInternalError(kCodeBadSupportIndex);
  return GetSupp(iPosition);
}
