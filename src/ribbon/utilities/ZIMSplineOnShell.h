#pragma once

#include <memory>

#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathDirection.h"
#include "math/ZIMMathVector.h"
#include "topology/topology_types.h"

class ZIMPlanarRibMaker;
class ZIMRlmRib;

/// Lays a smooth track on a shell from a start vertex to an end vertex, leaving and reaching them along given
/// directions, and hands over the relimitation ribbon whose track on its support 1 is that curve. The track is the cut
/// of the shell by an intersecting shell: one given by the caller, or a smooth hybrid shell made through the two
/// vertices with their tangents. A second, auxiliary run lays a track between the same vertices on another shell; the
/// face that the two tracks enclose on the intersecting shell can then be cut out.
///
/// Callers set the inputs once (Set, SetStart, SetEnd, then the optional setters), run it, and retrieve the ribbons,
/// which become theirs: the spline never deletes a ribbon nor the intersecting shell. It owns its planar ribbon makers.
/// Missing inputs are reported and a run then stores nothing. The two vertices must be modifiable, as those that a run
/// makes are: the first section of the cut stands a copy in for a vertex frozen with an input, that copy does not end
/// on the vertex on the intersecting shell, and no ribbon is made. The tangents and curvatures, which may be absent,
/// are only read during the run.
class ZIMSplineOnShell : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSplineOnShell);

  ZIMSplineOnShell();
  ZIMSplineOnShell(const ZIMSplineOnShell&) = delete;
  ZIMSplineOnShell& operator=(const ZIMSplineOnShell&) = delete;
  ~ZIMSplineOnShell() override;

  // ---- Inputs ------------------------------------------------------------------------------------------------------

  /// The shell of the main track; the first body makes the merges and is given to the planar ribbon maker, the second
  /// serves only the hybrid shell.
  void Set(ZIMShell* iShell, ZIMBody* iFirstBody, ZIMBody* iSecondBody, ZIMSoftwareConfiguration* iConfig);
  /// With a second face, the faces of the intersecting shell at the start, and the vertex's parameter on the second.
  void SetStart(ZIMVertex* iVertex, ZIMMathVector* iTangent, ZIMFace* iFace, ZIMFace* iSecondFace, ZIMFace* iThirdFace,
                ZIMCell* iCell);
  void SetEnd(ZIMVertex* iVertex, ZIMMathVector* iTangent, ZIMFace* iFace, ZIMCell* iCell);
  void SetStartCurvature(ZIMMathVector* iCurvature);
  void SetEndCurvature(ZIMMathVector* iCurvature);
  /// A length scale of the hybrid shell.
  void SetSize(double iSize);
  void SetIntersectingShell(ZIMShell* iShell);
  void SetAux(ZIMShell* iAuxShell, ZIMFace* iAuxStartFace, ZIMFace* iAuxEndFace);

  // ---- Running and results -----------------------------------------------------------------------------------------

  /// The main run, or with iAux the auxiliary one; a second run of a kind replaces its pair. Errors that the filtered
  /// flush drops leave no ribbon; others pass on.
  void Run(bool iAux);
  /// The main ribbon (null when none) and the index of its support that carries the track, 1.
  ZIMRlmRib* RetrieveRib(int* oSupport);
  ZIMRlmRib* RetrieveAuxRib();
  /// The main ribbon exists and does not intersect itself.
  bool IsResultOk();
  /// Disconnects the intersecting shell along its cuts and answers its last face bounded by tracks alone; null when
  /// none, or before both runs.
  ZIMFace* DisconnectAndGetFace();

 private:
  /// Step of Run: the maker cuts along the intersecting shell, leaving the start vertex on the start face along
  /// iLeaving, up to the end vertex on the end face; with iMakesShell the shell goes with the maker.
  void SetUpMaker(ZIMPlanarRibMaker& ioMaker, const ZIMMathVector& iLeaving, ZIMFace* iStartFace, ZIMFace* iEndFace,
                  bool iMakesShell);
  /// The hybrid shell through the two vertices along their tangents, which also gives their surface parameters.
  void MakeIntersectingShell();
  /// Makes the whole ribbon effective and merges its end vertices on the track into the given vertices, each where it
  /// lies within the resolution; false, reported, without first body or factory.
  bool TieEndsToVertices(ZIMRlmRib& ioRib);

  ZIMBody* _FirstBody = nullptr;
  ZIMBody* _SecondBody = nullptr;
  ZIMShell* _Shell = nullptr;
  ZIMShell* _IntersectingShell = nullptr;
  ZIMSoftwareConfiguration* _Config = nullptr;
  ZIMVertex* _StartVertex = nullptr;
  ZIMVertex* _EndVertex = nullptr;
  ZIMMathVector* _StartTangent = nullptr;
  ZIMMathVector* _EndTangent = nullptr;
  ZIMMathVector* _StartCurvature = nullptr;
  ZIMMathVector* _EndCurvature = nullptr;
  ZIMFace* _StartFace = nullptr;
  ZIMFace* _EndFace = nullptr;
  ZIMCell* _StartCell = nullptr;
  ZIMCell* _EndCell = nullptr;
  ZIMRlmRib* _Rib = nullptr;
  std::unique_ptr<ZIMPlanarRibMaker> _Maker;
  ZIMSurParam _StartParam;
  ZIMSurParam _EndParam;
  ZIMMathDirection _Direction;
  ZIMFace* _SecondStartFace = nullptr;
  ZIMFace* _ThirdStartFace = nullptr;
  ZIMFace* _AuxFace1 = nullptr;
  ZIMFace* _AuxFace2 = nullptr;
  ZIMShell* _AuxShell = nullptr;
  ZIMRlmRib* _AuxRib = nullptr;
  std::unique_ptr<ZIMPlanarRibMaker> _AuxMaker;
  double _Size = 0;
};
