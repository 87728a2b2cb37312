#pragma once

#include "fillet/vertex_blend/ZIMBlendSmoothContact.h"
#include "topology/topology_types.h"

class ZIMBlendNuplet;
class ZIMMathPoint;
class ZIMRlmNuplet;
class ZIMTopologicalOperator;

/// A contact that lies at a vertex on the track, on support 1, of one section of its relimitation ribbon.
///
/// SetVertex keeps the vertex alive in the creation body by a vertex-in-volume domain that the contact owns and
/// removes from the factory when it dies; the vertex itself and the link cell are not owned. Queries that miss a piece
/// on the way (ribbon, section, vertex, macro tool) report it and answer null, 0 or leave their output alone; a
/// support cell that is not a face, a support domain that is not a shell, a vertex without point or a track that is
/// not an edge throw kCodeBadArgument. Not copyable: the domain has one owner.
class ZIMBlendSmoothVertexContact : public ZIMBlendSmoothContact {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothVertexContact);

  /// iNupletIndex counts the sections of the relimitation ribbon from 1.
  ZIMBlendSmoothVertexContact(ZIMBlendSmoothIntersectedRib* iSmoothRib, int iNupletIndex);
  ZIMBlendSmoothVertexContact(const ZIMBlendSmoothVertexContact&) = delete;
  ZIMBlendSmoothVertexContact& operator=(const ZIMBlendSmoothVertexContact&) = delete;
  /// Removes the vertex domain from the factory of the driver's creation body, when both are there.
  ~ZIMBlendSmoothVertexContact() override;

  // ---- Place

  int GetNupletIndex() const { return _NupletIndex; }
  void SetNupletIndex(int iNupletIndex) { _NupletIndex = iNupletIndex; }
  /// Null, reported, while unset.
  ZIMVertex* GetVertex() const;
  /// Stores the vertex and puts it into a new vertex domain of the relimitation ribbon's creation body. A null vertex
  /// or a missing body is reported and changes nothing.
  void SetVertex(ZIMVertex* iVertex);
  /// The cell the contact was linked to; null until set.
  ZIMCell* ReadLinkCell() const { return _LinkCell; }
  void SetLinkCell(ZIMCell* iCell) { _LinkCell = iCell; }

  // ---- Section and supports

  /// The section at the nuplet index.
  ZIMRlmNuplet* GetRlmNuplet() const;
  /// The support cell of the section on that support, which must be a face.
  ZIMFace* GetFace(int iSupport) const;
  /// On the support that lies on the body.
  ZIMFace* GetSupportFace() const;
  /// On the other support, the fillet's face.
  ZIMFace* GetBlendFace() const;
  /// The shell of the relimitation ribbon's support on the body.
  ZIMShell* GetSupportShell() const;
  /// The fillet section through the contact; null when the track is a vertex (without report) or a piece is missing.
  ZIMBlendNuplet* RetrieveBlendNuplet() const;

  // ---- Geometry

  /// The 3D point of the vertex.
  void GetMathPoint(ZIMMathPoint& oPoint) const;
  /// The vertex's parameter on the curve of its track.
  void GetParam(ZIMCrvParam& oParam) const;

  // ---- Order and merge

  /// +1 when iOther comes after this contact along the ribbon taken in iDirection (+1 or -1), -1 when before, 0 when
  /// the squared distance of their points is at most iTolerance. Contacts of different ribbons, a null contact, a bad
  /// direction or two contacts at one parameter of one section throw kCodeBadArgument.
  int CompareWithContact(ZIMBlendSmoothVertexContact* iOther, int iDirection, double iTolerance) const;
  /// Merges this vertex into the target's, which becomes this contact's vertex too. Missing pieces are reported and
  /// merge nothing.
  void MergeInto(ZIMBlendSmoothVertexContact* iTarget, ZIMTopologicalOperator* iOperator);

 private:
  int _NupletIndex;
  ZIMVertex* _Vertex = nullptr;
  ZIMVertexInVolume* _VertexDomain = nullptr;
  ZIMCell* _LinkCell = nullptr;
};
