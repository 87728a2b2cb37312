#pragma once

#include <iosfwd>
#include <vector>

#include "topology/topology_types.h"

/// The boundary of a hole to fill, handed to a fill function: edges of a body appended one by one, each with the
/// orientation in which the boundary runs along it, the face that the fill must be tangent to along it (none for a
/// free border), a side type and a side index. Side types: 0 a plain boundary (index 0); 1 the two transversal ends
/// and 2 the two tracks of a ribbon (index 1 or 2); in a query, 3 means all. The input refers to the body, the
/// configuration, the edges and the faces, and owns none of them.
///
/// The hints (cutting curves, parabola, draft reorder) are recorded for the fill function; the input itself does no
/// geometry beyond measuring its gaps.
class ZIMTopFillingInput {
 public:
  /// One appended edge.
  struct Boundary {
    ZIMEdge* edge = nullptr;
    short orientation = 1;
    ZIMFace* tangentTo = nullptr;
    int sideType = 0;
    int sideIndex = 0;
  };
  /// Side types.
  static constexpr int kPlainSide = 0;
  static constexpr int kTransversalSide = 1;
  static constexpr int kTrackSide = 2;
  /// In a query, every side type.
  static constexpr int kAllSides = 3;

  ZIMTopFillingInput(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig) : _Body(iBody), _Config(iConfig) {}
  /// Appends each edge, plain, with orientation 1 and the face at the same index when there is one.
  ZIMTopFillingInput(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, const ZIMListPtrZIMEdge& iEdges,
                     const ZIMListPtrZIMFace& iFaces);

  ZIMBody* GetBody() const { return _Body; }
  ZIMSoftwareConfiguration* GetConfig() const { return _Config; }

  // ---- Boundary

  /// A null edge is reported and not appended.
  void Append(ZIMEdge* iEdge, short iOrientation, ZIMFace* iTangentTo, int iSideType, int iSideIndex);
  /// Appends the edges of that side type and index, in the order of their appends; type 3 takes every edge, and
  /// index 0 every index of the type. oFaces and oOrientations, when given, get the tangent face and orientation of
  /// each in parallel.
  void GetEdges(int iSideType, int iSideIndex, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMFace* oFaces = nullptr,
                std::vector<short>* oOrientations = nullptr) const;
  const std::vector<Boundary>& GetBoundaries() const { return _Boundaries; }

  /// The largest mismatch where two boundary edges meet at a vertex: oG0 the distance between the two edges' points
  /// there, oG1 the angle in radians between the tangent planes of their faces (only where both have one). Both 0
  /// when nothing meets.
  void GetGaps(double& oG0, double& oG1) const;

  // ---- Hints for the fill function

  void ForceComputeOfCuttingCurve(int iMode) { _CuttingCurveMode = iMode; }
  int GetCuttingCurveMode() const { return _CuttingCurveMode; }
  /// Asks the fill function to cut the hole along its cutting curve and disconnect the side edges there. The edges of
  /// the input stay those appended until the fill function splits them.
  void ComputeCuttingCurveSplitEdgesThenDisconnect() { _CutAndDisconnect = true; }
  bool IsCutAndDisconnectAsked() const { return _CutAndDisconnect; }
  void SetAdvancedParabola() { _AdvancedParabola = true; }
  bool IsAdvancedParabola() const { return _AdvancedParabola; }
  void SetFillForDraftReorder(bool iReorder) { _DraftReorder = iReorder; }
  bool IsFillForDraftReorder() const { return _DraftReorder; }

  // ---- Debugging

  /// Whether every record has an edge of the body, a valid orientation and a known side type.
  bool Check() const;
  void Dump(std::ostream& ioStream) const;
  /// Writes the edges and faces under the key, when the debug facility is on.
  void Save(const char* iKey) const;

 private:
  ZIMBody* _Body;
  ZIMSoftwareConfiguration* _Config;
  std::vector<Boundary> _Boundaries;
  int _CuttingCurveMode = 0;
  bool _CutAndDisconnect = false;
  bool _AdvancedParabola = false;
  bool _DraftReorder = false;
};
