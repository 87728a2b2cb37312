#pragma once

#include "geometry/ZIMSurParam.h"
#include "healing/model/ZIMTopOpSmoothSector.h"
#include "math/ZIMMathVector.h"

class ZIMMathLine;

/// Guides the smooth edges of a sector to where the line through the vertex's target point, along the sector's normal,
/// meets each surface.
class ZIMTopHealSmoothSector final : public ZIMTopOpSmoothSector {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopHealSmoothSector);

  ZIMTopHealSmoothSector(ZIMTopHealContainer* iContainer, ZIMTopOpVertex* iVertex, const ZIMListPtrZIMTopOpEdge& iEdges,
                         const ZIMListPtrZIMTopOpFace& iFaces);
  ~ZIMTopHealSmoothSector() override;
  /// Null, which is reported, for anything else.
  static ZIMTopHealSmoothSector* Cast(ZIMTopOpObject* iObject);

  ZIMShell* GetShell() const override;
  /// Once, when the vertex has its target point.
  void ComputeSmoothGuidePoints();
  /// The mean of the faces' unit normals, itself not normalised; known after the guide points.
  ZIMMathVector GetNormal() const;
  void Dump();

 private:
  ZIMTopOpEdge* NextEdge();
  ZIMTopHealFace* NextFace(ZIMTopHealEdge** oPrevious, ZIMTopHealEdge** oNext);
  void ComputeNormal();
  void ComputeSmoothGuidePointWithExtr1(ZIMTopHealEdge* iEdge, ZIMTopHealFace* iFace1, ZIMTopHealFace* iFace2);
  void ComputeSmoothGuidePointForBorder(ZIMTopHealEdge* iEdge, ZIMTopHealFace* iFace);
  ZIMSurParam MoveOntoLine(ZIMTopHealEdge& iEdge, ZIMTopHealFace& iFace, const ZIMMathLine& iLine, double iExtension);
  bool IsVerbose() const;

  int _VtxTag;
  double _Tol;
  bool _NormalIsComputed = false;
  ZIMMathVector _Normal;
  int _EdgCursor = kUnsetCursor;
  int _FacCursor = kUnsetCursor;
  ZIMRawCollint _FacTags;  // For the dump, with whether each face's surface was extended.
  ZIMRawCollint _FacExtrapolated;
};
