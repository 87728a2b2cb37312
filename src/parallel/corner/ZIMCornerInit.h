#pragma once

#include <span>
#include <vector>

#include "geometry/ZIMSurParam.h"
#include "geoops/intersection/ZIMIntersectionSign.h"
#include "math/ZIMMathSetOfPointsND.h"
#include "parallel/ribbon/ZIMWireInit.h"

/// The initialisation of the ribbon that traces, on a shell, the circle of a radius around a centre point: the
/// parallel of a point. It uses the macro tool and the ribbon of the wire parallel, specialised for a single point.
///
/// Optional starting and ending points, surface parameters (u, v) on faces of the shell, fix where the circle starts
/// and where it must stop; without them the ribbon runs over the whole circle, and with starting points only it stops
/// where it started. Once points are imposed, no ribbon is searched on other faces after the given one is used up.
///
/// It owns the arrays of its ending faces, not the faces; the centre domain, the bodies and the shell are the
/// caller's.
class ZIMCornerInit : public ZIMWireInit {
 public:
  /// iResult is the body the ribbon creates in; iInput holds the centre domain iCentre; the circle lies on iShell of
  /// iSupport. No starting or ending points.
  ZIMCornerInit(ZIMQRXJournalList* iJournal, ZIMBody* iResult, ZIMBody* iInput, ZIMVertexInVolume* iCentre,
                ZIMBody* iSupport, ZIMShell* iShell, double iRadius);
  /// Not copyable, as no initialisation is.
  ZIMCornerInit(const ZIMCornerInit&) = delete;
  ZIMCornerInit& operator=(const ZIMCornerInit&) = delete;
  ~ZIMCornerInit() override;

  // ---- Starting and ending points, appended to those already given -------------------------------------------------
  // The sign is not used.

  /// The start face and the imposed state are left as they are.
  void SetStartingPoints(const ZIMSetOfSurParams& iPoints, const ZIMIntersectionSign* iSign = nullptr);
  /// The face becomes the start face, and the points are imposed.
  void SetStartingPoints(const ZIMSetOfSurParams& iPoints, ZIMFace* iFace, const ZIMIntersectionSign* iSign = nullptr);
  /// One face per point, from iFaces (which has at least as many); a non-empty set replaces the ending faces. The
  /// points are imposed.
  void SetEndingPoints(const ZIMSetOfSurParams& iPoints, std::span<ZIMFace* const> iFaces,
                       const ZIMIntersectionSign* iSign = nullptr);
  /// The same for iPoints.size() points given one by one; an empty span changes only the imposed state.
  void SetEndingPoints(std::span<const ZIMSurParam> iPoints, std::span<ZIMFace* const> iFaces,
                       const ZIMIntersectionSign* iSign = nullptr);

  double GetRadius() const { return _Radius; }

  // ---- Framework ---------------------------------------------------------------------------------------------------

  /// Finds the start face under the centre, makes the corner macro tool and the first ribbon, and looks for its first
  /// sections, on the start face, then on the faces that share a starting point, then on the faces around. False
  /// when no face of the shell carries the centre or no first section was found.
  bool Init() override;
  ToolType GetTypeOfTool() override { return ToolType::kCorner; }

 private:
  /// Hands the starting points to the macro tool, each on the start face, and as ending points too when there are no
  /// ending points of their own.
  void GiveStartingPoints();
  /// The face that the circle starts on: the one given, when the support shell holds it, with the orientations of the
  /// centre's cell and of the face in its shell; else, or without starting points, one found under the centre's cell.
  void FindStartFace(short& ioFirst, short& ioSecond);
  /// The macro tool of the circle's ribbon, on the wire of the centre and the support shell with their orientations.
  void MakeMacroTool(int iCentreOrientation, int iShellOrientation);
  /// Moves the start to a face next to the start face that carries a starting point; true when the ribbon started
  /// there.
  bool RetryOnAdjacentFaces();

  double _Radius = 0;
  /// Handed to the macro tool as the side of its circle.
  int _Mode = 1;
  ZIMVertexInVolume* _Centre = nullptr;
  ZIMMathSetOfPointsND _StartingPoints{2};
  ZIMMathSetOfPointsND _EndingPoints{2};
  std::vector<ZIMFace*> _EndingFaces;
};
