#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/ZIMList.h"
#include "geometry/ZIMCrvLimits.h"
#include "geoops/distance/ZIMDistanceTool.h"
#include "math/ZIMMathVector.h"
#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"

class ZIMLaw;

/// The link between an edge of a cleaned guide and the raw edge that it replaces on the support, with the faces under
/// it.
class CleanCurveEdgeMap {
 public:
  CleanCurveEdgeMap(ZIMEdge* iCleaned, const ZIMCrvLimits& iLimits, ZIMEdge* iRaw, ZIMListPtrZIMFace iFaces,
                    ZIMRawCollint iOrientations)
      : _Edge3D(iCleaned),
        _Limits(iLimits),
        _Edge2D(iRaw),
        _Faces(std::move(iFaces)),
        _Orientations(std::move(iOrientations)) {}

  ZIMEdge* GetEdge3D() const { return _Edge3D; }
  void SetEdge3D(ZIMEdge* iEdge) { _Edge3D = iEdge; }
  const ZIMCrvLimits& GetLimits() const { return _Limits; }
  void SetLimits(const ZIMCrvLimits& iLimits) { _Limits = iLimits; }
  ZIMEdge* GetEdge2D() const { return _Edge2D; }
  const ZIMListPtrZIMFace& GetFaces() const { return _Faces; }
  const ZIMRawCollint& GetOrientations() const { return _Orientations; }

 private:
  ZIMEdge* _Edge3D;
  ZIMCrvLimits _Limits;
  ZIMEdge* _Edge2D;
  ZIMListPtrZIMFace _Faces;
  ZIMRawCollint _Orientations;
};

/// A distance tool that knows the cells of the support: the base of the library's Euclidean tool. Besides the side and
/// the law it stores the options of the parallel's cleanings and the bodies they work on, and answers which faces
/// carry the guide.
///
/// The options are read back as absent until they are set. The tool refers to the factory, the bodies and the laws
/// without owning them; it owns its edge maps.
class ZIMTopDistanceTool : public ZIMDistanceTool {
 public:
  /// The kinds of a topological tool.
  static constexpr short kTopEuclidian = 3;
  static constexpr short kTopGeodesic = 4;
  /// What GetType adds while edge maps are set.
  static constexpr short kMappedGuide = 2;

  /// Keeps the configuration of the data, which outlives the tool.
  ZIMTopDistanceTool(ZIMGeoFactory* iFactory, const ZIMTopData* iData, short iSide, ZIMCompositeLaw* iLaw);
  ~ZIMTopDistanceTool() override;

  ZIMGeoFactory* GetFactory() const { return _Factory; }
  /// The configuration of the data given, without its journal.
  const ZIMTopData& GetTopData() const { return _Data; }

  // ---- The questions of the parallel about the vertices of its guide
  // -------------------------------------------------

  /// Non-zero when the image candidate (a point body) is the parallel image of that vertex of the wire on the support.
  virtual int IsParallelImage(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMGeometry* iSupport, ZIMGeometry* iWire,
                              std::span<ZIMLaw* const> iMappingLaws, ZIMGeometry* iImage, ZIMGeometry* iVertex) = 0;
  /// The parallel images of that vertex of the wire on the support, as a new body of points; null when none is found.
  virtual void ComputeParallelImage(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMGeometry* iSupport,
                                    ZIMGeometry* iWire, std::span<ZIMLaw* const> iMappingLaws, ZIMBody*& oImage,
                                    ZIMGeometry* iVertex) = 0;
  /// The same, for the end vertex of the wire given with its tangent there; iVertexBody is the body of that vertex.
  virtual void ComputeParallelImageFromTangent(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMGeometry* iSupport,
                                               ZIMGeometry* iWire, std::span<ZIMLaw* const> iMappingLaws,
                                               ZIMBody*& oImage, ZIMGeometry* iVertexBody, ZIMVertex* iEndVertex,
                                               const ZIMMathVector& iTangent) = 0;

  // ---- Options
  // -------------------------------------------------------------------------------------------------------

  void SetTolerance(double iTolerance) { _Tolerance = iTolerance; }
  std::optional<double> GetTolerance() const { return _Tolerance; }
  void SetAngleTolerance(double iRadians) { _AngleTolerance = iRadians; }
  std::optional<double> GetAngleTolerance() const { return _AngleTolerance; }
  void SetSmoothing(int iMode) { _Smoothing = iMode; }
  std::optional<int> GetSmoothing() const { return _Smoothing; }
  /// 0 none, 1 G1, 2 G2.
  void SetNewSmoothing(int iMode) { _NewSmoothing = iMode; }
  std::optional<int> GetNewSmoothing() const { return _NewSmoothing; }
  void SetCleaningMode(int iMode) { _CleaningMode = iMode; }
  std::optional<int> GetCleaningMode() const { return _CleaningMode; }
  void SetOutputWireCleaning3DMode(int iMode) { _OutputWireCleaning3DMode = iMode; }
  std::optional<int> GetOutputWireCleaning3DMode() const { return _OutputWireCleaning3DMode; }
  void SetCurvatureRatio(double iRatio) { _CurvatureRatio = iRatio; }
  std::optional<double> GetCurvatureRatio() const { return _CurvatureRatio; }
  /// The law before its approximation; not owned.
  void SetNonApproxLaw(ZIMLaw* iLaw) { _NonApproxLaw = iLaw; }
  std::optional<ZIMLaw*> GetNonApproxLaw() const;
  /// Bit 0: the law was approximated.
  void SetApproxDiagnostic(int iDiagnostic) { _ApproxDiagnostic = iDiagnostic; }
  std::optional<int> GetApproxDiagnostic() const { return _ApproxDiagnostic; }
  void SetToleranceDistribution(std::vector<double> iDistribution) {
    _ToleranceDistribution = std::move(iDistribution);
  }

  /// The bodies of the cleanings, which the tool reads for itself: the support shell, the guide laid on it, and the
  /// guide in space. Not owned.
  void SetShellBody(ZIMBody* iBody) { _ShellBody = iBody; }
  void SetBody2D(ZIMBody* iBody) { _Body2D = iBody; }
  void SetBody3D(ZIMBody* iBody) { _Body3D = iBody; }

  /// The tolerances of the three cleanings: the resolution without cleaning.
  double GetCleanInputWireTolerance() const;
  double GetComputeParallelTolerance() const;
  double GetCleanOutputWireTolerance() const;

  /// Whether the law keeps one value within the resolution, or not; both false without law.
  bool IsConstantLaw() const;
  bool IsVariableLaw() const;
  /// The sign of the law, +1 or -1; 0 when it changes sign or there is none.
  int GetSign() const;

  // ---- The faces under the guide
  // -------------------------------------------------------------------------------------

  /// Empties the lists, then gives the faces of the shell body under a cell of the guide, with their sides in the
  /// shell. Without edge maps the cell is looked up on the shell itself.
  virtual void FindSupportFaces(ZIMCell* iCell, ZIMListPtrZIMFace& oFaces, ZIMRawCollint& oOrientations) const;
  /// The same at a parameter of the guide's curve, with the surface parameters of the point on each face.
  virtual void FindSupportFaces(ZIMCurve* iCurve, const ZIMCrvParam& iParam, ZIMListPtrZIMCell& oCells,
                                ZIMRawCollint& oOrientations, std::vector<ZIMSurParam>* oSurParams) const;
  /// +1 when the curve runs with the guide there, -1 against it, where an edge of the wire bodies given runs on it;
  /// otherwise the curve is the guide's own and runs with it. 2 for no curve.
  virtual short GetCurve3DOrientation(ZIMCurve* iCurve, const ZIMCrvParam& iParam) const;
  /// How far apart the guide and its cleaned image lie between those points; 0 without cleaning.
  virtual double FindFalseGap(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMCurve* iGuide, const ZIMCrvParam& iMiddle,
                              const ZIMCrvParam& iEnd) const;

  // ---- Edge maps of a cleaned guide
  // ------------------------------------------------------------------------------------

  void SetEdgeMaps(std::vector<std::unique_ptr<CleanCurveEdgeMap>> iMaps);
  /// Widens the limits of the map of that cleaned edge to take in those limits too.
  void ExpandMaps(ZIMEdge* iEdge, const ZIMCrvLimits& iLimits);

 protected:
  /// Copies the options, not the maps, into another tool.
  void CopyOptionsTo(ZIMTopDistanceTool& ioCopy) const;

  ZIMGeoFactory* _Factory;
  ZIMTopData _Data;
  /// Added to the type: kMappedGuide while edge maps are set, else 0.
  short _TypeOffset = 0;

 private:
  std::optional<double> _Tolerance;
  std::optional<double> _AngleTolerance;
  std::optional<int> _Smoothing;
  std::optional<int> _NewSmoothing;
  std::optional<int> _CleaningMode;
  std::optional<int> _OutputWireCleaning3DMode;
  std::optional<double> _CurvatureRatio;
  ZIMLaw* _NonApproxLaw = nullptr;
  std::optional<int> _ApproxDiagnostic;
  std::vector<double> _ToleranceDistribution;
  ZIMBody* _ShellBody = nullptr;
  ZIMBody* _Body2D = nullptr;
  ZIMBody* _Body3D = nullptr;
  std::vector<std::unique_ptr<CleanCurveEdgeMap>> _EdgeMaps;
};
