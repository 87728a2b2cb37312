#pragma once

#include <memory>

#include "frame/ZIMSupContact.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMCrvParam.h"
#include "topology/topology_types.h"

class ZIMRlmMacroTool;
class ZIMRlmRib;
class ZIMTopRib;
class ZIMTopRibNuplet;

/// Finds where a ribbon continues once the face it was rolling on has ended. The stretch of track outside that face
/// becomes a temporary relimitation ribbon, which completes itself by extrapolation. The ribbon is not changed.
class ZIMTopRibExtractAndComplete : public ZIMTopRibObject {
 public:
  ZIMTopRibExtractAndComplete(ZIMTopRib* iRibbon, ZIMSoftwareConfiguration* iConfig);
  ZIMTopRibExtractAndComplete(const ZIMTopRibExtractAndComplete&) = delete;
  ZIMTopRibExtractAndComplete& operator=(const ZIMTopRibExtractAndComplete&) = delete;
  ~ZIMTopRibExtractAndComplete() override;

  /// The sections iFirst to iLast are outside the support. Side -1 inverts the search for the vertex to prolong from.
  void SetInput(int iSupport, int iFirst, int iLast, int iDir, int iSide);

  /// Faces that the prolongation must avoid. The list is copied; null changes nothing.
  void SetForbiddenFacesForExtrRib(const ZIMListPtrZIMFace* iFaces);

  /// Runs once. A geometric failure is not an error: there is just no candidate cell.
  void Run();

  /// The cell on which the ribbon continues, and the support cell that stands for it in the relimitation.
  ZIMCell* GetCandidateCell() const { return _CandidateCell; }
  ZIMCell* GetOutSuppCell() const { return _OutSuppCell; }

  /// The extracted track, and where the prolongation meets it.
  ZIMCell* GetCutTrack() const { return _CutTrack; }
  const ZIMCrvParam& GetParamOnCutEdge() const { return _ParamOnCutEdge; }
  ZIMVertex* GetEndVertex() const { return _EndVertex; }
  const ZIMSupContact& GetContact() const { return _Contact; }
  ZIMCell* GetExtrapolationContactCell() const { return _ExtrapolationContactCell; }

  /// The caller gets the ribbon and with it its macro tool, and deletes both, in that order.
  ZIMTopRib* TakeRelimitationRibbon();
  std::unique_ptr<ZIMTopRib> TakeCompletionRibbon();

 private:
  /// The support of the relimitation section that carries the ribbon's face.
  static constexpr int kRelimitingSupport = 1;

  std::unique_ptr<ZIMRlmMacroTool> CreateMacroTool() const;
  std::unique_ptr<ZIMRlmRib> CreateRib() const;
  bool CreateAndAddOutNuplets(ZIMTopRib* iRibbon, int iSupport, int iFirst, int iLast, ZIMRlmRib* ioRelimitation);
  /// The relimitation's macro tool extrapolates from no vertex at which the ribbon already meets another face, nor
  /// from the extrapolation cells given before and after it.
  void ForbidExtrapolationWhereRibbonMeets();
  /// What the completed end gives: the cut track and the end vertex, the contact and the extrapolation contact cell,
  /// the next relimitation support's cells and the parameter on the cut edge.
  void ReadCompletedEnd();
  /// The section's track on both supports: a copy of the stretch of the track, on the same curve, between the ends of
  /// the range of sections from iFirst, with its end vertices.
  void LayCopyOfStretch(ZIMTopRib& iRibbon, ZIMEdge* iTrack, ZIMTopRibNuplet& iFirst, int iLast, int iSupport,
                        ZIMTopRibNuplet& ioSection);
  /// At each end of the range that the ribbon goes on beyond, the section's extrapolation contact cell, when there is
  /// one to find.
  void SetExtrapolationContactCells(ZIMTopRib* iRibbon, int iFirst, int iLast, int iSupport,
                                    ZIMTopRibNuplet& ioSection);
  ZIMCell* FindExtrapolationContactCell(ZIMTopRib* iRibbon, int iDir, int iIndex, int iSupport);

  // Input
  ZIMTopRib* _Ribbon;
  ZIMSoftwareConfiguration* _Config;
  ZIMListPtrZIMFace _ForbiddenFaces;
  int _Support = 0;
  int _First = 0;
  int _Last = 0;
  int _Dir = 0;
  int _Side = 0;

  // Work. The macro tool comes first, so that it outlives its ribbon.
  bool _HasRun = false;
  std::unique_ptr<ZIMRlmMacroTool> _RlmMacroTool;
  std::unique_ptr<ZIMRlmRib> _RlmRib;
  std::unique_ptr<ZIMTopRib> _CompletionRibbon;
  ZIMCell* _ExtrapolationCellBefore = nullptr;
  ZIMCell* _ExtrapolationCellAfter = nullptr;

  // Results
  ZIMCell* _CandidateCell = nullptr;
  ZIMCell* _OutSuppCell = nullptr;
  ZIMCell* _CutTrack = nullptr;
  ZIMCrvParam _ParamOnCutEdge;
  ZIMVertex* _EndVertex = nullptr;
  ZIMSupContact _Contact;
  ZIMCell* _ExtrapolationContactCell = nullptr;
};
