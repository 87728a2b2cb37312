// The connect of a blend section: the solver that rolls the fillet's cross-section between its rolling supports.

#include <array>
#include <memory>
#include <optional>
#include <vector>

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
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "topology/BoundingOfDomain.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"

namespace {

constexpr int kConnectChannel = 9;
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

/// What the connect's form is chosen from, and the flags that the supports give.
struct ConnectInputs {
  std::vector<RollingSupport> rolling;
  bool doNotExtend = false;
  bool extendsOnReducedLimits = false;
};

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

std::unique_ptr<ZIMConnect> ZIMBlendNuplet::CreateOpConnect(int iDirection) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool isKeepKeep =
      ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_KeepKeep, config, "ZIMBlendNuplet::CreateOpConnect");
  ZIMQRXActivateDebug* debug = GetTopRibDebug(kConnectChannel);

  GetTool();
  ZIMBlendTool* tool = Required(GetBlendTool());
  ZIMGeoFactory* factory = tool->GetCreationBody()->GetFactory();
  ZIMConnectTool* law = tool->GetConnectTool();
  if (!law) return nullptr;
  ZIMBlendMacroTool* macroTool = Required(GetBlendMacroTool());

  const int count = tool->GetNbRollingSupp();
  if (count > 2) ThrowInternalError(kCodeBadSupportIndex);

  // The kinds of the rolling supports.
  ConnectInputs inputs;
  for (int rank = 1; rank <= count; ++rank) {
    RollingSupport rolling;
    rolling.position = tool->GetPosRolling(rank);
    if (rolling.position < 1 || rolling.position > GetDimension()) ThrowInternalError(kCodeBadSupportIndex);
    rolling.support = GetSupp(rolling.position);
    if (const ZIMCell* cell = rolling.support->GetSuppCell())
      rolling.kind = cell->GetDimension();
    else
      ZIMQRXnull();
    inputs.rolling.push_back(rolling);
  }
  const bool areAllEdges =
      std::ranges::all_of(inputs.rolling, [](const RollingSupport& iRolling) { return iRolling.kind == kEdgeKind; });
  const double edgeExtension =
      areAllEdges && HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, config) ? kEdgeExtension : 0;

  // Their geometry and limits.
  for (RollingSupport& rolling : inputs.rolling) {
    if (rolling.support->DoNotExtendSurface()) {
      inputs.doNotExtend = true;
      inputs.extendsOnReducedLimits = rolling.support->GetExtendSurfaceOnReducedLimits();
    }
    if (rolling.kind == kFaceKind) {
      const int rank = static_cast<int>(&rolling - inputs.rolling.data()) + 1;
      const int ownPosition = GetPosRolling(rank);
      std::optional<ZIMSurParam> previous;
      if (IsMultiFaceNotchActivated(config) && tool->GetInitContactIsOut(ownPosition)) {
        // A start outside the face: the limits must reach it.
        try {
          ZIMSupContacts contacts;
          if (tool->GetContacts(kInitContact, iDirection, this, contacts))
            if (ZIMFace* face = ZIMCast<ZIMFace>(GetSupp(ownPosition)->GetSuppCell())) {
              ZIMSurParam param;
              contacts[ownPosition - 1].GetSurParam(config, face, param);
              previous = param;
            }
        } catch (const ZIMError&) {
          previous.reset();
        }
      }
      const bool extend = ShouldExtandGeoLimits(rolling.position);
      int needsUVSwitch = 0;
      rolling.support->GetGeometry(kFaceExtension, config, rolling.face, rolling.surface, rolling.orientation,
                                   rolling.connectLimits, extend, &rolling.faceLimits, previous ? &*previous : nullptr,
                                   &needsUVSwitch);
      if (inputs.extendsOnReducedLimits) WidenToCentralBox(rolling.surface, rolling.connectLimits);
      // Limits that had to cross the seam to reach the start: the start is read on the other side of it.
      if (needsUVSwitch) tool->SetNeedUVSwitch(ownPosition, true);
      if (GetTraceOption(9))
        Trace("ZIMBlendNuplet::CreateOpConnect Support ", rank, " ", rolling.support->GetString(),
              " GetGeometry returned: ", " - Connect Limits=", rolling.connectLimits.GetLowU(), " ",
              rolling.connectLimits.GetLowV(), " ", rolling.connectLimits.GetHighU(), " ",
              rolling.connectLimits.GetHighV(), " - Face    Limits=", rolling.faceLimits.GetLowU(), " ",
              rolling.faceLimits.GetLowV(), " ", rolling.faceLimits.GetHighU(), " ", rolling.faceLimits.GetHighV());
    } else if (rolling.kind == kEdgeKind) {
      rolling.support->GetGeometry(config, rolling.edge, rolling.curve, rolling.orientation, edgeExtension,
                                   rolling.curveLimits, false);
    } else {
      ThrowInternalError(kCodeBadCellKind);
    }
  }

  std::unique_ptr<ZIMConnect> connect;
  if (count == 2) {
    const int kinds = inputs.rolling[0].kind + inputs.rolling[1].kind;
    const auto mayExtrapolate = [&] { return !(ZIMExtrapolationFixed() && inputs.doNotExtend); };
    if (kinds == 2 * kFaceKind) {
      // Two faces, the reference one first.
      const int reference = macroTool->GetRefSupport() - 1;
      const int other = 1 - reference;
      RollingSupport& first = inputs.rolling[reference];
      RollingSupport& second = inputs.rolling[other];
      connect = CreateConnect(factory, config, first.surface, first.orientation, second.surface, second.orientation,
                              law, ZIMSkillValue::kRunOnRequest);
      if (!connect) return nullptr;
      std::vector<int> order(kMaxNbSupports, 0);
      order[reference] = 0;
      order[other] = 1;
      connect->SetSupportOrder(order);
      connect->SetLimits(first.connectLimits, second.connectLimits);

      bool isExtrapolated = !(ZIMExtrapolationFixed() && inputs.doNotExtend && !inputs.extendsOnReducedLimits);
      if (isExtrapolated && HasLevel(ZIMQRXVersionLevel_Fillet_InfiniteFace, config)) {
        ZIMRibInit* init = macroTool->GetBlendInit();
        const ZIMBlendParams* options = init ? init->GetSkinOptions() : nullptr;
        if (options && options->GetRelimitationMode(1) == ZIMBlendParams::kRelimitationMin &&
            options->GetRelimitationMode(2) == ZIMBlendParams::kRelimitationMin &&
            ((first.face && first.face->IsInfinite()) || (second.face && second.face->IsInfinite())))
          isExtrapolated = false;
      }
      if (isExtrapolated) {
        connect->AllowExtrapolation(0);
        connect->AllowExtrapolation(1);
      }
      DebugStop(kConnectChannel, "ZIMBlendNuplet::CreateOpConnect", first.face, second.face);
      connect->SetCellLimits(0, first.faceLimits);
      connect->SetCellLimits(1, second.faceLimits);
      if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP4, config))
        connect->SetExtendOnReducedLimits(inputs.extendsOnReducedLimits);
      if (!SetCommonCurve(*this, *connect, iDirection, first, second)) return nullptr;
    } else if (kinds == kFaceKind + kEdgeKind) {
      // An edge and a face, the edge first.
      const int edgeIndex = inputs.rolling[0].kind == kEdgeKind ? 0 : 1;
      RollingSupport& edgeSupport = inputs.rolling[edgeIndex];
      RollingSupport& faceSupport = inputs.rolling[1 - edgeIndex];
      const ZIMConnectToolType type = law->GetType();
      if (edgeSupport.support->GetNumberOfBumpers() == 2) {
        if (!tool->HasKeepEdge(edgeSupport.edge)) SetTransition(true);
        ZIMConnectEdge edge;
        GetBumperGeoInformations(edgeSupport.support, edgeSupport.edge, edge);
        edge.curve = edgeSupport.curve;
        if (type == ZIMConnectToolType::kConstantFillet || type == ZIMConnectToolType::kVariableFillet) {
          connect = CreateConnect(factory, config, edge, faceSupport.surface, faceSupport.orientation, law,
                                  ZIMSkillValue::kRunOnRequest);
          if (!connect) return nullptr;
          std::vector<int> order(kMaxNbSupports, 0);
          order[edgeIndex] = 0;
          order[1 - edgeIndex] = 1;
          connect->SetSupportOrder(order);
          connect->SetLimits(0, edgeSupport.curveLimits);
          connect->SetLimits(1, faceSupport.connectLimits);
          if (mayExtrapolate()) {
            connect->AllowExtrapolation(0);
            connect->AllowExtrapolation(1);
          }
          DebugStop(kConnectChannel, "ZIMBlendNuplet::CreateOpConnect", edgeSupport.edge, faceSupport.face);
        }
      }
      // A chordal law has no edge-and-face form, whatever the edge's bumpers.
      if (type == ZIMConnectToolType::kChordalFillet || type == ZIMConnectToolType::kVariableChordalFillet)
        ThrowInternalError(kCodeBadRadius);
    } else if (isKeepKeep && kinds == 2 * kEdgeKind) {
      // Two edges, each a keep edge of another group, or none.
      std::array<int, 2> groups{};
      bool isQualified = true;
      for (int index = 0; index < 2; ++index) {
        ZIMEdge* edge = Required(inputs.rolling[index].edge);
        bool isExclusive = false;
        macroTool->HasKeepEdge(edge, &isExclusive, nullptr, &groups[index]);
        isQualified = isQualified && !isExclusive;
      }
      if (isQualified && (groups[0] == 0 || groups[0] != groups[1]) &&
          law->GetType() == ZIMConnectToolType::kConstantFillet) {
        std::array<ZIMConnectEdge, 2> edges;
        for (int index = 0; index < 2; ++index) {
          if (inputs.rolling[index].support->GetNumberOfBumpers() != 2) ThrowInternalError(kCodeBadSectionIndex);
          GetBumperGeoInformations(inputs.rolling[index].support, inputs.rolling[index].edge, edges[index]);
          edges[index].curve = inputs.rolling[index].curve;
        }
        if (debug) {
          Trace(std::string(72, '-'));
          Trace("FILLET KEEP EDGE KEEP EDGE");
          Trace("Supports :");
          for (int index = 0; index < 2; ++index) {
            Trace("Edge ", inputs.rolling[index].edge->GetTag(), " Crv ", edges[index].curve->GetTag());
            for (const ZIMConnectEdge::Bumper& bumper : edges[index].bumpers)
              Trace("     PCurve/BumperOrn/OriPCurve ", bumper.pcurve ? bumper.pcurve->GetTag() : 0, " ",
                    bumper.orientation, " ", bumper.side);
          }
          Trace(std::string(72, '-'));
        }
        connect = CreateConnect(factory, config, edges[0], edges[1], law, ZIMSkillValue::kRunOnRequest);
        if (!connect) return nullptr;
        connect->SetSupportOrder({0, 1, 0, 0});
        connect->SetLimits(0, inputs.rolling[0].curveLimits);
        connect->SetLimits(1, inputs.rolling[1].curveLimits);
        if (mayExtrapolate()) {
          connect->AllowExtrapolation(0);
          connect->AllowExtrapolation(1);
        }
        DebugStop(kConnectChannel, "ZIMBlendNuplet::CreateOpConnect", inputs.rolling[0].edge, inputs.rolling[1].edge);
      }
    }
  }

  if (debug) CleanDebug();
  if (!connect && GetTraceOption()) Trace("ZIMBlendNuplet::CreateOpConnect RETURN2=NULL");
  return connect;
}
