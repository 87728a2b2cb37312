#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMSurParam.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/topology_types.h"

class ZIMPointOnCurve;
class ZIMPointOnSurface;

/// Finds where the relimitation of a closed draft ribbon starts: the faces of the shell that a curve (a rule line, or
/// a ray) meets first along its orientation, starting from given faces and widening to adjacent ones, each with a side.
/// The marks and cached intersections that it lays on cells and surfaces are removed when it is destroyed, and so are
/// the intersection points that it made in the factory.
class ZIMDrftRlmInitOnClosedRibbon : public ZIMQRXVirtual {
 public:
  /// The curve runs over the limits; iFacesA are the ribbon's initial faces, iFacesB the candidate faces, iFace the
  /// face below the curve (may be null). With iMode 1 the curve is followed towards increasing parameters, otherwise
  /// towards decreasing ones. A null body, shell, factory or curve throws "TopOpIntRibbonInternalError".
  ZIMDrftRlmInitOnClosedRibbon(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMShell* iShell,
                               ZIMGeoFactory* iFactory, const ZIMListPtrZIMFace& iFacesA,
                               const ZIMListPtrZIMFace& iFacesB, ZIMFace* iFace, ZIMCurve* iCurve,
                               const ZIMCrvLimits& iLimits, int iMode);
  ZIMDrftRlmInitOnClosedRibbon(const ZIMDrftRlmInitOnClosedRibbon&) = delete;
  ZIMDrftRlmInitOnClosedRibbon& operator=(const ZIMDrftRlmInitOnClosedRibbon&) = delete;
  ~ZIMDrftRlmInitOnClosedRibbon() override;

  /// Appends the faces met, and one side per face of oFaces, all that of the first: kPositionInside when the first
  /// face's best point lies in it or on its border, kPositionOutside when it lies outside. False when no face is met.
  /// Without candidate faces and without a face below the curve, throws "TopOpIntBadTopology". Run once.
  bool Run(ZIMListPtrZIMFace& oFaces, ZIMRawCollint& oSides);
  /// The surface and the parameter on it of the best point of the first face met. Before Run has found one, throws
  /// "TopOpIntBadTopology".
  ZIMSurface* GetBestSurParam(ZIMSurParam& oParam) const;

 private:
  /// The curve-surface intersection points of one surface, at the same positions; the points are the factory's.
  using SurfacePoints = ZIMList<ZIMPointOnSurface*>;
  using CurvePoints = ZIMList<ZIMPointOnCurve*>;
  /// A best point: on the face's surface, and on the curve.
  struct BestPoint {
    ZIMPointOnSurface* onSurface = nullptr;
    ZIMPointOnCurve* onCurve = nullptr;
  };

  struct FaceMeeting;

  // The run
  /// The start faces that meet the curve: the candidates, or the neighbours of the face below the curve; failing
  /// them, the faces around them.
  ZIMListPtrZIMFace MeetStartFaces();
  /// The result faces from the best faces met: a best point outside the first face lets its neighbours compete.
  /// False, reported, when the first is null.
  bool ChooseResultFaces(const ZIMListPtrZIMFace& iBest);
  /// The side of every face from the first one's best point, which becomes the best surface parameter.
  void ReadBestPoint(const ZIMListPtrZIMFace& iFaces, ZIMRawCollint& oSides);

  // Marks and neighbours
  void Marquage(const ZIMListPtrZIMFace& iFaces);
  /// Appends the unmarked faces of the body's shells across the face's edges, and marks them one level deeper.
  void FindAdjFaces(ZIMFace* iFace, ZIMListPtrZIMFace& oFaces);

  // Intersections and the choice of points
  /// Appends the faces whose surface meets the curve, each with its best point.
  void Intersect(const ZIMListPtrZIMFace& iFaces, ZIMListPtrZIMFace& oFaces);
  /// The face's best point among those that an earlier face found on its surface.
  BestPoint ReadSurfacePoints(ZIMFace* iFace, ZIMSurface* iSurface);
  /// Intersects the curve with the face's surface, which keeps the points; the face's best point among them. Nothing,
  /// reported, when no intersection can be made.
  std::optional<BestPoint> MeetSurface(FaceMeeting& ioMeeting, ZIMFace* iFace, ZIMSurface* iSurface);
  /// The face keeps its best point.
  void RecordBestPoint(ZIMFace* iFace, const BestPoint& iBest);
  BestPoint GetBestPoint(ZIMFace* iFace, const SurfacePoints& iOnSurface, const CurvePoints& iOnCurve);
  /// -1 when the second point is better, 0 when they are equal, 1 when the first is better.
  int GetBestPointOnSameSurface(const ZIMPointOnSurface* iPos1, const ZIMPointOnCurve* iPoc1, short iPosition1,
                                const ZIMPointOnSurface* iPos2, const ZIMPointOnCurve* iPoc2, short iPosition2) const;
  /// The first face along the curve, then the faces set apart with it.
  void Tri(const ZIMListPtrZIMFace& iFaces, ZIMListPtrZIMFace& oFaces);
  ZIMPointOnSurface* GetBestPos(const ZIMFace* iFace) const;
  ZIMPointOnCurve* GetBestPoc(const ZIMFace* iFace) const;
  /// The position of the face's best point on it, or kPositionUndetermined without one.
  short GetBestPosition(ZIMFace* iFace) const;

  // Attributed cells
  void RetireAttribut() noexcept;
  void AddCellWithAttribute(ZIMCell* iCell);
  int GetNbCellsWithAttribute() const;
  /// From 1; outside 1..count throws "TopOpIntBadTopology".
  ZIMCell* GetCellWithAttribute(int iIndex) const;
  /// Takes the cached list off the surface, removes its points from the factory and deletes it.
  template <class Points>
  void RetireSurfaceList(ZIMSurface* iSurface, int iKey, std::vector<std::unique_ptr<Points>>& ioOwned) noexcept;

  int _MarkKey;
  int _MarkLevel = 1;
  int _BestPosKey;
  int _BestPocKey;
  int _SurPosKey;
  int _SurPocKey;
  ZIMBody* _Body;
  ZIMShell* _Shell;
  ZIMCurve* _Curve;
  ZIMCrvLimits _CurveLimits;
  int _Orientation;
  ZIMListPtrZIMFace _ResultFaces;
  std::unique_ptr<ZIMListPtrZIMFace> _InitialFaces;
  ZIMGeoFactory* _Factory;
  ZIMFace* _FaceBelowCurve;
  ZIMTopData _TopData;
  ZIMTopologicalOperator _TopOp;
  ZIMListPtrZIMFace _CandidateFaces;
  ZIMListPtrZIMCell _AttributedCells;
  ZIMSurface* _BestSurface = nullptr;
  ZIMSurParam _BestSurParam;
  bool _BestFound = false;
  /// The lists cached on surfaces, which the surfaces' attributes point to.
  std::vector<std::unique_ptr<SurfacePoints>> _SurfacePointLists;
  std::vector<std::unique_ptr<CurvePoints>> _CurvePointLists;
};
