#pragma once

#include <memory>
#include <span>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "geoops/connect/ZIMParallelConnectTool.h"
#include "ribbon/model/ZIMTopRibTool.h"

class ZIMConnect;
class ZIMConnectTool;
class ZIMDistanceTool;
class ZIMLaw;
class ZIMParallelConnectTool;
class ZIMParallelMacroTool;

/// The tool of the parallel family: the section factory of the parallel ribbons and the cross-section laws that their
/// connects roll, one per cell of the wire (support domain 1): a ZIMParallelConnectTool for a wire of edges, a
/// ZIMEuclidianCornerTool for a point wire. It also keeps the side of the parallel and the face recorded by the last
/// exit coupling of a section.
///
/// The macro tool makes it once and hands it out again after Clear. It owns its connect tools; not the factory, the
/// distance tool or the laws.
class ZIMParallelTool : public ZIMTopRibTool {
 public:
  ZIM_POOLED_ALLOCATION(ZIMParallelTool);

  /// For a macro tool with a distance tool: the side and the law are the tool's (0 and none without it). iLaws holds
  /// one mapping law per wire cell, or is empty.
  ZIMParallelTool(ZIMGeoFactory* iFactory, ZIMDistanceTool* iDistanceTool, std::span<ZIMLaw* const> iLaws,
                  ZIMParallelMacroTool* iMacroTool, ZIMBody* iCreationBody, const ZIMListPtrZIMBody& iSupportBodies,
                  const ZIMListPtrZIMDomain& iSupportDomains);
  /// For corner ribbons, which have no distance tool: the side is -1 when iSide is -1, else +1.
  ZIMParallelTool(ZIMGeoFactory* iFactory, ZIMLaw* iLaw, std::span<ZIMLaw* const> iLaws, int iSide,
                  ZIMParallelMacroTool* iMacroTool, ZIMBody* iCreationBody, const ZIMListPtrZIMBody& iSupportBodies,
                  const ZIMListPtrZIMDomain& iSupportDomains);
  ~ZIMParallelTool() override;

  void Clear() override;
  /// An empty ZIMParallelNuplet, given the macro tool's pending starting points.
  ZIMTopRibNuplet* CreateNuplet() override;
  using ZIMTopRibTool::CreateNuplet;
  /// A new ZIMParallelGeoNuplet copied from the given one.
  ZIMTopRibGeoNuplet* CloneGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) override;

  /// The law of wire cell iCell, from 1; 0 gives the first. Null out of range.
  ZIMConnectTool* GetConnectTool(int iCell) const;
  /// The same when it is a parallel law, else null.
  ZIMParallelConnectTool* GetParallelConnectTool(int iCell) const;
  /// +1 or -1; 0 for a distance tool without side.
  int GetSide() const { return _Side; }
  ZIMLaw* GetLaw() const { return _Law; }
  ZIMGeoFactory* GetFactory() const { return _Factory; }

  /// The macro tool's list of connects takes the connect over, unless it holds it already.
  void AddConnect(ZIMConnect* iConnect);

  /// Passed on to the parallel connect tools; kThrow, their own default, changes nothing.
  void SetCheckCurvature(ZIMParallelTwistCheck iMode);

  /// The face that a section's exit coupling recorded; null at creation.
  ZIMFace* GetCouplingFace() const { return _CouplingFace; }
  void SetCouplingFace(ZIMFace* iFace) { _CouplingFace = iFace; }

  ZIMParallelMacroTool* GetParallelMacroTool() const;

 private:
  ZIMGeoFactory* _Factory = nullptr;
  ZIMLaw* _Law = nullptr;
  std::span<ZIMLaw* const> _Laws;
  /// Entry i - 1 belongs to cell i of the wire.
  std::vector<std::unique_ptr<ZIMConnectTool>> _ConnectTools;
  int _Side = 0;
  ZIMFace* _CouplingFace = nullptr;
};
