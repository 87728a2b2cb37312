#pragma once

#include "ribbon/utilities/ZIMVertexOnFaceIterator.h"

class ZIMParting;

/// The walk that finds the extrapolation vertex on a relimiting face: the stop test of the border walk, with the rules
/// of the parting added. Where the relimiting face lies on a parting shell, a vertex stops the walk where the initial
/// shell turns sharply convex; elsewhere, where the parting brings in an edge that leaves the face.
class ZIMRlmExtrVertexIterator : public ZIMVertexOnFaceIterator {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmExtrVertexIterator);

  /// As the base; the parting may be null. The shell is the relimiting domain.
  ZIMRlmExtrVertexIterator(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell, ZIMCell* iStartCell,
                           const ZIMCrvParam* iStartParam, bool iCheckParam, ZIMFace* iFace, ZIMLoop* iLoop, int iDir,
                           const StopSwitches& iSwitches, ZIMParting* iParting, ZIMRlmMacroTool* iMacroTool);
  ~ZIMRlmExtrVertexIterator() override;

  /// The border edge by which the walk would leave the last vertex found.
  ZIMEdge* GetLeavingEdge() const { return _CurrentEdge; }

 protected:
  bool StopOnVertex(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter, ZIMCell* iContactCell,
                    const ZIMCrvParam* iContactParam, bool* oAbort, int* oStatus) override;

 private:
  /// Off a parting shell: a parting edge leaves the face at the vertex, and so must the relimitation.
  bool IsLeftByPartingEdge(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter);
  /// On a parting shell: the initial shell turns convex across the cut edge at the vertex, or, where none is in at
  /// the vertex, across the one that FindCutEdgeBeyond finds.
  bool TurnsConvexAcrossCutEdge(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter);
  /// Where the cut edges at the vertex are out and across: the cut edge that is in at the far end of the leaving edge,
  /// with its two faces, when it shares a face of the initial shell with the leaving edge.
  bool FindCutEdgeBeyond(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter, ZIMEdge*& oEdge, ZIMFace*& oFace,
                         ZIMFace*& oOther);

  ZIMParting* _Parting;
  /// The relimiting domain is a parting shell of the parting.
  bool _IsOnPartingShell = false;
};
