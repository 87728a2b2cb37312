/*
 * Builds one connect tool for each cell of the guide wire at construction, then hands these tools
 * out by cell number and creates and copies the sections of the ribbon. Both constructors fill the
 * same vector in cell order, so the lookups rely on entry 0 belonging to cell 1. The kind of the
 * first cell decides for the whole wire between corner tools and parallel connect tools. Starting
 * points and connects pass through the macro tool, which is reached by a cast of the base class's
 * macro tool.
 */
#include "parallel/ribbon/ZIMParallelTool.h"

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLaw.h"
#include "geoops/connect/ZIMConnectTool.h"
#include "geoops/connect/ZIMEuclidianCornerTool.h"
#include "geoops/connect/ZIMParallelConnectTool.h"
#include "geoops/distance/ZIMDistanceTool.h"
#include "parallel/ribbon/ZIMParallelGeoNuplet.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelNuplet.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMWire.h"
#include "topops/parallel/ZIMTopDistanceTool.h"

namespace {

/// The radius of the circle about a point wire: the mean of the law's extreme values; 0 without law.
double MeanValue(const ZIMLaw* iLaw) {
  if (!iLaw) return 0;
  double low = 0;
  double high = 0;
  iLaw->GetValueRange(low, high);
  // This is the midpoint of the range, not an average along the law: a law that stays at 2 and
  // rises to 6 only near its end still gives 4.
  return (low + high) * 0.5;
}

/// The wire's cells are vertices: it is a point wire, whose parallel is a circle.
bool IsPointWire(const ZIMDomain* iWire) {
  // Only the first cell is examined, so its dimension stands for the whole wire; a null or empty
  // wire is no point wire.
  return iWire && iWire->GetNbCells() > 0 && iWire->GetCell(1)->GetDimension() == kVertexDimension;
}

/// The mapping law of cell iCell (from 1), or null.
ZIMLaw* MappingOf(std::span<ZIMLaw* const> iLaws, int iCell) {
  return iCell >= 1 && iCell <= static_cast<int>(iLaws.size()) ? iLaws[iCell - 1] : nullptr;
}

}  // namespace

// The macro tool must not be null, since its configuration is read at once, whereas the distance
// tool may be. The mapping laws are kept as a view, not copied.
ZIMParallelTool::ZIMParallelTool(ZIMGeoFactory* iFactory, ZIMDistanceTool* iDistanceTool,
                                 std::span<ZIMLaw* const> iLaws, ZIMParallelMacroTool* iMacroTool,
                                 ZIMBody* iCreationBody, const ZIMListPtrZIMBody& iSupportBodies,
                                 const ZIMListPtrZIMDomain& iSupportDomains)
    : ZIMTopRibTool(iMacroTool, iCreationBody, iSupportBodies, iSupportDomains),
      _Factory(iFactory),
      _Law(iDistanceTool ? iDistanceTool->GetLaw() : nullptr),
      _Laws(iLaws),
      _Side(iDistanceTool ? iDistanceTool->GetSide() : 0) {
  ZIMSoftwareConfiguration* config = iMacroTool->GetSoftwareConfiguration();
  ZIMDomain* wire = GetSupportDomain(ZIMParallelNuplet::kGuide);
  const int nbCells = wire ? wire->GetNbCells() : 0;
  const bool pointWire = IsPointWire(wire);
  // False without a distance tool, which is what allows the branch below to dereference it
  // unchecked.
  const bool nonApproxLaw =
      iDistanceTool && HasLevel(ZIMQRXVersionLevel_Parallel_NonApproxLaw, config, "ZIMParallelTool::ZIMParallelTool");
  const ZIMTopDistanceTool* topTool = dynamic_cast<const ZIMTopDistanceTool*>(iDistanceTool);
  ZIMBody* shellBody = GetSupportBody(ZIMParallelNuplet::kRolling);
  ZIMShell* shell = ZIMCast<ZIMShell>(GetSupportDomain(ZIMParallelNuplet::kRolling));
  ZIMWire* wireDomain = ZIMCast<ZIMWire>(wire);

  for (int cell = 1; cell <= nbCells; ++cell) {
    if (pointWire) {
      _ConnectTools.push_back(std::make_unique<ZIMEuclidianCornerTool>(config, _Side, MeanValue(_Law)));
      continue;
    }
    auto connectTool = std::make_unique<ZIMParallelConnectTool>(config, iDistanceTool, MappingOf(_Laws, cell));
    if (nonApproxLaw) {
      // A law that keeps one value is its own exact form.
      const ZIMCompositeLaw* composite = iDistanceTool->GetCompositeLaw();
      double low = 0;
      double high = 0;
      if (composite) composite->GetValueRange(low, high);
      // With a resolution of 0.001, a range of 5 to 5.0004 counts as constant and one of 5 to 5.01
      // as variable. Without a composite law or a factory the spread cannot be judged, so the law
      // is taken as variable.
      const bool variable = !composite || !_Factory || high - low >= _Factory->GetResolution();
      if (variable && topTool) {
        // Two tests are needed, because the optional may hold a null pointer.
        if (const std::optional<ZIMLaw*> exact = topTool->GetNonApproxLaw(); exact && *exact)
          connectTool->SetNonApproxLaw(*exact);
      }
      // The diagnostic is passed on for a constant law too, independently of the exact law above.
      if (topTool) {
        if (const std::optional<int> diagnostic = topTool->GetApproxDiagnostic())
          connectTool->SetApproxDiagnostic(*diagnostic);
      }
    }
    connectTool->SetAttributes(shellBody, shell, wireDomain, ZIMCast<ZIMEdge>(wire->GetCell(cell)));
    _ConnectTools.push_back(std::move(connectTool));
  }
}

// Any side other than -1 becomes +1, so 0 is turned into 1 here, while the other constructor keeps
// the distance tool's value.
ZIMParallelTool::ZIMParallelTool(ZIMGeoFactory* iFactory, ZIMLaw* iLaw, std::span<ZIMLaw* const> iLaws, int iSide,
                                 ZIMParallelMacroTool* iMacroTool, ZIMBody* iCreationBody,
                                 const ZIMListPtrZIMBody& iSupportBodies, const ZIMListPtrZIMDomain& iSupportDomains)
    : ZIMTopRibTool(iMacroTool, iCreationBody, iSupportBodies, iSupportDomains),
      _Factory(iFactory),
      _Law(iLaw),
      _Laws(iLaws),
      _Side(iSide == -1 ? -1 : 1) {
  ZIMSoftwareConfiguration* config = iMacroTool->GetSoftwareConfiguration();
  ZIMDomain* wire = GetSupportDomain(ZIMParallelNuplet::kGuide);
  const int nbCells = wire ? wire->GetNbCells() : 0;
  const bool pointWire = IsPointWire(wire);
  for (int cell = 1; cell <= nbCells; ++cell) {
    if (pointWire)
      _ConnectTools.push_back(std::make_unique<ZIMEuclidianCornerTool>(config, _Side, MeanValue(_Law)));
    else
      _ConnectTools.push_back(
          std::make_unique<ZIMParallelConnectTool>(config, _Side, _Law, MappingOf(_Laws, cell), true));
  }
}

ZIMParallelTool::~ZIMParallelTool() = default;

// Only the base class is reset: the connect tools, laws and side stay as constructed, so the tool
// can be used again without rebuilding them.
void ZIMParallelTool::Clear() { ZIMTopRibTool::Clear(); }

ZIMTopRibNuplet* ZIMParallelTool::CreateNuplet() {
  auto* section = new ZIMParallelNuplet();
  if (ZIMParallelMacroTool* macroTool = GetParallelMacroTool()) {
    if (const ZIMMathSetOfPointsND* points = macroTool->TakeStartingPoints()) section->SetStartingPoints(points);
  }
  return section;
}

ZIMTopRibGeoNuplet* ZIMParallelTool::CloneGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) {
  // A geometry of another class fails the cast and reaches the constructor as null.
  return new ZIMParallelGeoNuplet(dynamic_cast<const ZIMParallelGeoNuplet*>(iGeoNuplet));
}

ZIMConnectTool* ZIMParallelTool::GetConnectTool(int iCell) const {
  // Cells 0 and 1 both give entry 0, and cell 3 gives entry 2; a negative cell gives a negative
  // index, which the next test rejects.
  const int index = iCell == 0 ? 0 : iCell - 1;
  if (index < 0 || index >= static_cast<int>(_ConnectTools.size())) return nullptr;
  return _ConnectTools[index].get();
}

ZIMParallelConnectTool* ZIMParallelTool::GetParallelConnectTool(int iCell) const {
  ZIMConnectTool* tool = GetConnectTool(iCell);
  // The type is checked before the static cast, so the corner tools of a point wire give null
  // here.
  return tool && tool->GetType() == ZIMConnectToolType::kParallel ? static_cast<ZIMParallelConnectTool*>(tool)
                                                                  : nullptr;
}

void ZIMParallelTool::AddConnect(ZIMConnect* iConnect) {
  ZIMParallelMacroTool* macroTool = GetParallelMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  macroTool->AddConnect(iConnect);
}

void ZIMParallelTool::SetCheckCurvature(ZIMParallelTwistCheck iMode) {
  // Calling with kThrow after another mode leaves that other mode in force.
  if (iMode == ZIMParallelTwistCheck::kThrow) return;
  for (const std::unique_ptr<ZIMConnectTool>& tool : _ConnectTools) {
    if (tool && tool->GetType() == ZIMConnectToolType::kParallel)
      static_cast<ZIMParallelConnectTool*>(tool.get())->SetCheckTwist(iMode);
  }
}

ZIMParallelMacroTool* ZIMParallelTool::GetParallelMacroTool() const {
  return dynamic_cast<ZIMParallelMacroTool*>(GetMacroTool());
}
