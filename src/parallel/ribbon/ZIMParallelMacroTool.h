#pragma once

#include <memory>
#include <span>
#include <vector>

#include "geometry/ZIMSurParam.h"
#include "geoops/connect/ZIMParallelConnectTool.h"
#include "math/ZIMMathSetOfPointsND.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"

class ZIMCompositeLaw;
class ZIMConnect;
class ZIMDistanceTool;
class ZIMLaw;
class ZIMParallelTool;

/// What all the parallel ribbons of one run share: the factory, the distance tool and its law (for a corner, a
/// constant law of the radius), the laws of the wire's edges, the curvature-check mode, the points at which a corner
/// ribbon starts and must stop, and the connects that the sections make.
///
/// Support 1 is the wire (the guide), support 2 the shell; both roll. It makes one parallel tool, which it hands out
/// again, cleared, to every later ribbon.
///
/// It owns its tool (through the base), the connects, the copies of the starting and ending points and their faces,
/// and the corner's radius law. The distance tool, the laws and the factory are not owned.
class ZIMParallelMacroTool : public ZIMTopRibMacroTool {
 public:
  ZIM_POOLED_ALLOCATION(ZIMParallelMacroTool);

  /// For the parallel of a wire. iLaws has one law per wire edge, or is empty; iDistanceTool may be null. iFlags are
  /// the base's duplication flags, or null.
  ZIMParallelMacroTool(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory, ZIMDistanceTool* iDistanceTool,
                       std::span<ZIMLaw* const> iLaws, ZIMBody* iCreationBody, const ZIMListPtrZIMBody& iSupportBodies,
                       const ZIMListPtrZIMDomain& iSupportDomains, const ZIMRawCollint& iOrientations,
                       const ZIMRawCollint* iFlags);
  /// For the circle of a corner about a point. A side of -1 turns the tool's way, any other the other way. A null
  /// factory is reported, and leaves the macro tool without law.
  ZIMParallelMacroTool(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory, double iRadius, int iSide,
                       ZIMBody* iCreationBody, const ZIMListPtrZIMBody& iSupportBodies,
                       const ZIMListPtrZIMDomain& iSupportDomains, const ZIMRawCollint& iOrientations,
                       const ZIMRawCollint* iFlags);
  /// Deletes each connect once, and the copies of the points; the rest is only forgotten.
  ~ZIMParallelMacroTool() override;

  // ---- The family's answers

  int GetNbRollingSupp() const override { return 2; }
  int GetNbGuideSupp() const override { return 0; }
  int GetPosRolling(int iRank) const override { return iRank; }
  int GetPosGuide(int /*iRank*/) const override { return 0; }
  /// The one parallel tool, cleared when it was made before.
  ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport& iSupports) override;
  /// kSupportGuide (2) for the wire, kSupportRolling (1) for the shell.
  int GetSupportType(int iSupport) const override;
  bool IsStoppedByFreeEdge(int /*iSupport*/) override { return true; }

  // ---- Context

  ZIMGeoFactory* GetFactory() const { return _Factory; }
  /// Null for a corner.
  ZIMDistanceTool* GetDistanceTool() const { return _DistanceTool; }
  /// The distance tool's law, or the corner's radius law.
  ZIMLaw* GetLaw() const;
  /// One per wire edge, or empty.
  std::span<ZIMLaw* const> GetLaws() const { return _Laws; }
  int GetSide() const { return _Side; }
  /// kThrow, the default, checks as the connect tools do.
  void SetCheckCurvature(ZIMParallelTwistCheck iMode) { _CheckCurvature = iMode; }
  ZIMParallelTwistCheck GetCheckCurvature() const { return _CheckCurvature; }
  /// Set while the initialisation looks for first sections on internal edges of the search body.
  void SetEdgeInitMode(bool iIsOn) { _EdgeInitMode = iIsOn; }
  bool GetEdgeInitMode() const { return _EdgeInitMode; }

  // ---- Starting and ending points of a corner: surface parameters (u, v), one face each

  /// Replaces the starting points and their faces by copies (iFaces has at least one face per point), and makes them
  /// pending for the next section made. Null clears them.
  void SetStartingPoints(const ZIMMathSetOfPointsND* iPoints, std::span<ZIMFace* const> iFaces);
  /// The same for the ending points; the set is required.
  void SetEndingPoints(const ZIMMathSetOfPointsND& iPoints, std::span<ZIMFace* const> iFaces);
  /// The pending starting points, once; null afterwards. They stay the macro tool's.
  const ZIMMathSetOfPointsND* TakeStartingPoints();
  /// The first starting point on the face.
  bool GetStartingPointOfFace(ZIMFace* iFace, ZIMSurParam& oPoint) const;
  /// The first ending point on the face.
  bool GetEndingPointOfFace(ZIMFace* iFace, ZIMSurParam& oPoint) const;
  /// The first ending point, when ioFace is null (it then gets the first ending face) or is that face.
  bool GetFirstEndingPoint(ZIMFace*& ioFace, ZIMSurParam& oPoint) const;

  // ---- Connects of the sections

  /// Takes the connect over, unless it already has it.
  void AddConnect(ZIMConnect* iConnect);
  /// Deletes it, when it has it.
  void RemoveConnect(ZIMConnect* iConnect);
  bool HasConnect(const ZIMConnect* iConnect) const;
  int GetNbConnects() const { return static_cast<int>(_Connects.size()); }

 private:
  void SetPropagationType(const ZIMSoftwareConfiguration* iConfig);
  void CreateRadiusLaw(double iRadius, ZIMSoftwareConfiguration* iConfig);

  ZIMDistanceTool* _DistanceTool = nullptr;
  ZIMLaw* _Law = nullptr;
  std::vector<ZIMLaw*> _Laws;
  int _Side = 0;
  ZIMGeoFactory* _Factory = nullptr;
  ZIMParallelTwistCheck _CheckCurvature = ZIMParallelTwistCheck::kThrow;
  /// Points into _StartingPoints until the first section takes it.
  const ZIMMathSetOfPointsND* _PendingStartingPoints = nullptr;
  std::unique_ptr<ZIMMathSetOfPointsND> _StartingPoints;
  std::unique_ptr<ZIMMathSetOfPointsND> _EndingPoints;
  std::vector<ZIMFace*> _EndingFaces;
  std::vector<ZIMFace*> _StartingFaces;
  bool _EdgeInitMode = false;
  /// The corner's radius law, which the macro tool made; removed from the factory with it.
  ZIMCompositeLaw* _OwnedLaw = nullptr;
  std::vector<std::unique_ptr<ZIMConnect>> _Connects;
};
