#pragma once

#include <array>
#include <optional>
#include <vector>

#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMSurParam.h"
#include "healing/model/ZIMTopOpObject.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

/// An edge with its two ends and its one or two faces; it is ready once it has them all. Each geometric fact is
/// computed on first use, and kept whatever happens to the geometry afterwards.
class ZIMTopOpEdge : public ZIMTopOpObject {
 public:
  ZIMTopOpEdge(ZIMEdge* iEdge, ZIMTopOpContainer* iContainer);

  ZIMEdge* GetCell() const;
  int GetCellTag() const { return _CellTag; }
  ZIMEdgeCurve* GetEdgeCurve() const;
  virtual bool IsNonManifold() const { return false; }
  bool IsReady() const { return _IsReady; }
  void SetReady(bool iIsReady) { _IsReady = iIsReady; }

  // Ends

  virtual void SetStartVertex(ZIMTopOpVertex* iVertex);
  virtual void SetEndVertex(ZIMTopOpVertex* iVertex);
  ZIMTopOpVertex* GetStartVertex() const;
  ZIMTopOpVertex* GetEndVertex() const;
  bool HasStartVertex() const { return _StVertex != nullptr; }
  bool HasEndVertex() const { return _EnVertex != nullptr; }
  bool IsStartVertex(const ZIMTopOpVertex* iVertex) const;
  bool IsEndVertex(const ZIMTopOpVertex* iVertex) const;
  /// The point of that end on the input curve.
  ZIMPointOnEdgeCurve* GetPOEC(const ZIMTopOpVertex* iVertex) const;
  /// Null when they share no end; throws when they share both.
  ZIMTopOpVertex* GetCommonVertex(const ZIMTopOpEdge* iOther) const;

  // Faces

  /// Finds its faces in the shell, and sets them.
  virtual void LinkFaces();
  /// The second is null on a free border. Ignored once `HasFaces`.
  virtual void SetFaces(ZIMTopOpFace* iFace1, ZIMTopOpFace* iFace2);
  /// Has `SetFaces` find the sides too.
  void SetComputeSides() { _ComputeSides = true; }
  virtual bool HasFaces();
  virtual ZIMTopOpFace* GetFace1() const;
  virtual ZIMTopOpFace* GetFace2() const;
  virtual int GetNbFaces();
  /// The ranks of its two faces, by which `GetFace` and the p-curves by index take them.
  static constexpr int kFirstFace = 1;
  static constexpr int kSecondFace = 2;
  static constexpr bool IsAFaceRank(int iIndex) { return iIndex == kFirstFace || iIndex == kSecondFace; }
  /// From 1: kFirstFace or kSecondFace, unless the edge is non-manifold.
  virtual ZIMTopOpFace* GetFace(int iIndex) const;
  virtual ZIMSurface* GetSurf1() const;
  virtual ZIMSurface* GetSurf2() const;
  virtual short GetSideInFace(const ZIMTopOpFace* iFace) const;
  /// It bounds exactly one face of the shell.
  virtual bool IsFreeBorder();

  virtual int GetNbCommonFaces(ZIMTopOpEdge* iOther);
  /// Null when there is none; throws when there are two.
  virtual ZIMTopOpFace* GetCommonFace(ZIMTopOpEdge* iOther);
  /// False, and nulls, unless they share both faces.
  virtual bool GetCommonFaces(ZIMTopOpEdge* iOther, std::array<ZIMTopOpFace*, 2>& oFaces);

  // Input p-curves. The optional outputs are those of `ZIMEdge::GetPCurve`.

  void ResetPCurveIterator() { _PCurveCursor = 0; }
  /// That of each face in turn, then null.
  virtual ZIMPCurve* NextPCurve();
  virtual ZIMPCurve* GetPCurve(const ZIMTopOpFace* iFace) const;
  virtual ZIMPCurve* GetPCurveInFace(const ZIMTopOpFace* iFace, short* oOrientation = nullptr,
                                     ZIMCrvParam* oStart = nullptr, ZIMCrvParam* oEnd = nullptr) const;
  virtual ZIMPCurve* GetPCurveAndLimits(int iIndex, short* oOrientation, ZIMCrvLimits* oLimits) const;
  virtual ZIMPCurve* GetPCurveByIndex(int iIndex, short* oOrientation = nullptr, ZIMCrvParam* oStart = nullptr,
                                      ZIMCrvParam* oEnd = nullptr) const;

  // Geometry at an end

  /// Its position on each face: two that differ by the gap, or one on a free border.
  virtual std::vector<ZIMMathPoint> GetVertexPoints(const ZIMTopOpVertex* iVertex);
  /// Their middle.
  virtual ZIMMathPoint GetVertexPoint(const ZIMTopOpVertex* iVertex);
  virtual ZIMSurParam GetVertexPointOnFace(const ZIMTopOpVertex* iVertex, const ZIMTopOpFace* iFace) const;
  /// A unit vector that points away from the edge.
  ZIMMathVector GetTangentAtVertex(const ZIMTopOpVertex* iVertex);
  /// The distance between the ends.
  double GetChord();

  // Sharpness. A free border is smooth, but has no angle.

  virtual bool IsLocallySmooth(const ZIMTopOpVertex* iVertex);
  virtual double GetAngleAtVertex(const ZIMTopOpVertex* iVertex);
  virtual bool IsSmooth();

  virtual void Dump();
  void DumpShort() const;

 protected:
  /// Called when the edge is found to be a free border, and again if it gets its face only afterwards.
  virtual void CompleteFreeBorder() {}
  virtual double ComputeAngleWithGivenSurface(const ZIMTopOpVertex* iVertex);
  /// Takes the positions of the ends back from the edge's information record, if it has one.
  virtual void RecoverStoredEndPoints();
  /// Throws for a vertex that is neither end.
  bool IsAtStart(const ZIMTopOpVertex* iVertex) const;
  /// Throws unless both edges are ready, or both have their faces.
  void RequireFacesOfBoth(ZIMTopOpEdge& iOther);

  ZIMEdge* _Edge;
  ZIMTopOpVertex* _StVertex = nullptr;
  ZIMTopOpVertex* _EnVertex = nullptr;
  ZIMTopOpFace* _Face1 = nullptr;
  ZIMTopOpFace* _Face2 = nullptr;
  std::optional<short> _Side1;
  std::optional<short> _Side2;
  ZIMSurface* _Surf1 = nullptr;
  ZIMSurface* _Surf2 = nullptr;
  ZIMPCurve* _PCrv1 = nullptr;  // Found by NextPCurve.
  ZIMPCurve* _PCrv2 = nullptr;
  short _CurveOrientation = 1;
  bool _ComputeSides = false;
  int _PCurveCursor = kUnsetCursor;
  double _StAngle = kUnsetMeasure;
  double _EnAngle = kUnsetMeasure;
  std::vector<ZIMMathPoint> _StPoints;
  std::vector<ZIMMathPoint> _EnPoints;

 private:
  void SetEnd(short iSide, ZIMTopOpVertex* iVertex);
  void UpdateReady();
  std::array<ZIMTopOpFace*, 2> FindCommonFaces(ZIMTopOpEdge& iOther);

  int _CellTag = 0;
  ZIMEdgeCurve* _EdgeCurve = nullptr;
  ZIMPointOnEdgeCurve* _StPOEC = nullptr;
  ZIMPointOnEdgeCurve* _EnPOEC = nullptr;
  bool _IsReady = false;
  std::optional<bool> _IsFreeBorder;
  std::optional<bool> _StVertexIsLocallySmooth;
  std::optional<bool> _EnVertexIsLocallySmooth;
  std::optional<bool> _IsSmooth;
  std::optional<ZIMMathVector> _StTangent;
  std::optional<ZIMMathVector> _EnTangent;
  std::optional<double> _Chord;
};
