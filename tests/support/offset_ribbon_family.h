#pragma once

// A ribbon family whose tracks are known in closed form, to drive the ribbon core on real bodies.
//
// The two supports meet along a *spine*: the line where two planes cross, the circle where a plane cuts a cylinder
// square to its axis, or an edge support itself, a line or a circle. On a face the track is the curve of that face at a
// fixed distance from the spine, on the side of the other support's normal n (about which the ball rolls), or, beside
// an edge support, on the side where the face lies. On an edge support the track is the spine. All tracks take the
// spine's own parameter: the length along it, which is the cylinder's u, or the edge's own.
//
// A solution covers the supports' extent along the spine, where they have one (a plane has none along a circle), and
// runs on by the overshoot at both ends, so that the core has borders to cut it at.

#include <array>
#include <memory>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMCrvParam.h"
#include "math/ZIMMathCircle.h"
#include "math/ZIMMathLine.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"

class ZIMPCurve;
class ZIMSurface;

/// What the family is asked for.
struct OffsetLaw {
  OffsetLaw(double iDistance = 10, double iOvershoot = 20, std::optional<double> iCircleDistance = {})
      : distance(iDistance), overshoot(iOvershoot), circleDistance(iCircleDistance) {}

  /// From the spine to each track on a face.
  double distance;
  /// How far a solution runs beyond the supports.
  double overshoot;
  /// The distance from a circle, when it is not the distance from a line.
  std::optional<double> circleDistance;
};

/// The two tracks of one solution: a curve on each support over one range of the spine's parameter.
class OffsetGeoNuplet : public ZIMTopRibGeoNuplet {
 public:
  static constexpr int kNbTracks = 2;

  struct Track {
    /// Over the p-curve on the support's surface, or over a line along an edge support.
    ZIMEdgeCurve* curve = nullptr;
    /// Null on an edge support.
    ZIMPCurve* reference = nullptr;
    /// Of the spine, about the support's n, on which the ribbon lies; 0 on the spine itself.
    int side = 0;
    ZIMPerEnd<ZIMCrvParam> ends;
  };

  OffsetGeoNuplet() = default;
  explicit OffsetGeoNuplet(const OffsetGeoNuplet* iModel);

  int GetDimension() const override { return kNbTracks; }
  ZIMGeometry* GetTrack(int iTrack) override;
  void SetTrack(int iTrack, ZIMGeometry* iGeometry) override;
  short GetTrackDimension(int iTrack) override;
  ZIMPCurve* GetReference(int iTrack) override;
  const ZIMCrvParam* GetEndParam(int iTrack, int iEnd) override;
  int GetSide(int iTrack) override;

  void SetTrack(int iTrack, const Track& iDescription);

 private:
  std::array<Track, kNbTracks> _Tracks;
  /// A point that replaced a curve track, as degenerate tracks do.
  std::array<ZIMGeometry*, kNbTracks> _Points{};
};

/// A section of the family: two rolling supports, faces or edges.
class OffsetNuplet : public ZIMTopRibNuplet {
 public:
  OffsetNuplet() : ZIMTopRibNuplet(OffsetGeoNuplet::kNbTracks) {}

  /// One solution, or none when the supports do not meet along a line or a circle of the family.
  void ComputeSolOnNuplet(int iDirection, ZIMListPtrZIMTopRibNuplet& oSolutions, int& ioUsedInit,
                          int& ioUsedExit) override;
};

class OffsetMacroTool;

class OffsetTool : public ZIMTopRibTool {
 public:
  OffsetTool(OffsetMacroTool* iMacroTool, ZIMBody* iBody, const ZIMListPtrZIMBody& iSupportBodies,
             const ZIMListPtrZIMDomain& iDomains);

  ZIMTopRibNuplet* CreateNuplet() override { return new OffsetNuplet(); }
  using ZIMTopRibTool::CreateNuplet;
  ZIMTopRibGeoNuplet* CloneGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) override;

  const OffsetLaw& GetLaw() const;
};

/// Two rolling supports and one tool, shared by all the family's ribbons.
class OffsetMacroTool : public ZIMTopRibMacroTool {
 public:
  OffsetMacroTool(ZIMSoftwareConfiguration* iConfig, const OffsetLaw& iLaw);

  int GetNbRollingSupp() const override { return OffsetGeoNuplet::kNbTracks; }
  int GetNbGuideSupp() const override { return 0; }
  int GetPosRolling(int iRank) const override { return iRank; }
  int GetPosGuide(int /*iRank*/) const override { return 0; }
  ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport& iSupports) override;
  /// An edge support may pass onto any edge: 1 for an edge, which carries a track, else 0.
  int GetCellType(ZIMCell* iCell) override;
  bool GetLookForEdgesOnFacesOnSupportSurfaceActivated(ZIMFace* /*iFace*/) override { return _SplitsOnSurface; }

  const OffsetLaw& GetLaw() const { return _Law; }
  /// Whether a track is split on every face of its support's surface in the support's domain, not on its face alone.
  void SetSplitsOnSurface(bool iSplits) { _SplitsOnSurface = iSplits; }

 private:
  OffsetLaw _Law;
  bool _SplitsOnSurface = false;
};

/// The family's ribbon. It may be told never to close, as a family that goes round and round.
class OffsetRib : public ZIMTopRib {
 public:
  bool CheckIfClosed(ZIMTopRibPropagation iMode, bool iConnect, bool iSkipSolutionTest) override;
  void SetNeverCloses() { _NeverCloses = true; }
  /// The record of the joint before a section; null for an ordinary joint.
  const ZIMTopRibNupletConnexion* GetJointRecord(int iIndex) const { return _Connexions[iIndex].get(); }

 private:
  bool _NeverCloses = false;
};

/// A body and the family's macro tool on it. The ribbons lay their tracks in a creation body of their own, which
/// shares the faces of the body. Supports stand on the matter side of their faces, so that the ball rolls inside a
/// solid along its convex edges.
class OffsetScene {
 public:
  /// Support 2 may lie on a body of its own.
  explicit OffsetScene(ZIMBody* iBody, const OffsetLaw& iLaw = OffsetLaw(), ZIMBody* iSecondBody = nullptr);
  OffsetScene(const OffsetScene&) = delete;
  OffsetScene& operator=(const OffsetScene&) = delete;
  /// Deletes the macro tool with the sections left to it, then removes the creation body.
  ~OffsetScene();

  ZIMGeoFactory* GetFactory() const;
  ZIMSoftwareConfiguration* GetConfig() { return &_Config; }
  ZIMBody* GetBody() const { return _Body; }
  ZIMBody* GetCreationBody() const { return _CreationBody; }
  OffsetMacroTool* GetMacroTool() const { return _MacroTool.get(); }
  ZIMTopRibTool* GetTool();

  /// The face of the bodies that holds the point on its surface and in its box; throws unless there is one.
  ZIMFace* FindFace(const ZIMMathPoint& iPoint) const;
  /// The edge of the bodies that holds the point; throws when there is not exactly one.
  ZIMEdge* FindEdge(const ZIMMathPoint& iPoint) const;

  /// A rolling support, undecided, on a face of the bodies: on its matter side for iSide +1, as along a convex edge,
  /// or on the other for -1, as along a concave one. An edge has no side.
  std::unique_ptr<ZIMTopRibSupport> MakeSupport(ZIMCell* iCell, int iSide = 1) const;
  /// A section of the family on those supports, with its tool. The macro tool deletes it, unless somebody else does.
  ZIMTopRibNuplet* MakeSection(ZIMCell* iFirst, ZIMCell* iSecond);
  ZIMTopRibNuplet* MakeSection(const ZIMTopRibSupport& iFirst, const ZIMTopRibSupport& iSecond);

  /// A ribbon of the family that starts with the section that is in on both faces; null when there is none. It must
  /// die before the scene.
  std::unique_ptr<OffsetRib> StartRibbon(ZIMCell* iFirst, ZIMCell* iSecond, int iSide = 1);
  /// Propagates in both directions; answers whether sections were added.
  static bool Propagate(ZIMTopRib& ioRibbon);

  /// Deletes the macro tool and the sections left to it, but keeps the creation body. The ribbons must be gone.
  void DeleteMacroTool() { _MacroTool.reset(); }
  /// The live edges made since the scene was: the tracks, until their last section lets go of them.
  int CountNewEdges() const;

 private:
  ZIMSoftwareConfiguration _Config;
  ZIMBody* _Body;
  ZIMListPtrZIMBody _Bodies;
  ZIMBody* _CreationBody;
  std::unique_ptr<OffsetMacroTool> _MacroTool;
  int _FirstTag;
};

/// The cutting records that the cells of a body hold as context or host, active or dormant.
int CountCuttingRecords(const ZIMBody* iBody);
