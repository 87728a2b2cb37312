#pragma once

#include "math/ZIMMathDirection.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

/// The relimitation ribbon of a planar ribbon maker whose circularity is forced: it rolls from one face of its first
/// support onto the next only while the faces keep the same circular cross-section, so that it follows a fillet or a
/// cylinder and stops where the circular part ends. It records each candidate it refused, for the caller to ask where
/// that was.
///
/// The reference radius is measured at the first candidate judged (again while it stays near zero); the reference
/// direction, the ending face's normal at the start, tells which parameter direction is the cross-section. A clone is a
/// plain relimitation ribbon.
class ZIMCircRib : public ZIMRlmRib {
 public:
  ZIM_POOLED_ALLOCATION(ZIMCircRib);

  /// No ribbon to relimit, orientation 0, on the macro tool.
  ZIMCircRib(ZIMRlmMacroTool* iMacroTool, const ZIMMathDirection& iReference);
  ~ZIMCircRib() override;

  /// Only support 1 is judged: the candidate face rolls on when its radius at the contact's vertex is that of the
  /// reference, with the orientation of the edge in it against the contact's face. Wrong cell kinds throw
  /// kCodeBadTopology; a refused candidate is recorded.
  bool IsNextRolling(int iDir, ZIMTopRibNuplet* iNuplet, int iSupport, ZIMSupContact* iContact, ZIMCell* iCandidate,
                     bool iSameDomain, int& oOrientation) override;
  /// The signed radius of the face's circular cross-section at the vertex of the edge; 0 when there is none.
  double CheckCircularity(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMFace* iFace) const;
  /// Appends the edge and face of each refused candidate met at the vertex, in the order met.
  void GetNextSupports(ZIMVertex* iVertex, ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMFace& ioFaces) const;
  /// The face and link edge of the end section's contact on support 1 in that direction; false unless they are a face
  /// and an edge.
  bool GetLastSupport(int iDir, ZIMEdge*& oEdge, ZIMFace*& oFace) const;

 private:
  double _ReferenceRadius = 0;
  ZIMMathDirection _ReferenceDirection;
  /// Three parallel lists, one entry per refused candidate.
  ZIMListPtrZIMVertex _StoppedVertices;
  ZIMListPtrZIMEdge _StoppedEdges;
  ZIMListPtrZIMFace _StoppedFaces;
};
