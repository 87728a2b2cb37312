#pragma once

#include <memory>
#include <vector>

#include "frame/ZIMDynFilletBlendVertex.h"
#include "topology/topology_types.h"

class ZIMMathStream;
class ZIMQRXOutput;
class ZIMTopData;
class ZIMTopPropagationEdge;

/// One edge of a vertex blend: the edge, the ratio of its length at which the setback lies, the side of the edge at
/// which the blended vertex is, and a setback distance that is only kept and streamed. Once attached to a fillet
/// ribbon's edge chain, it also knows the vertex and the edge of that chain at which the blend lies.
///
/// The specification holds one reference on each of its cells, released by the destructor. Copies are made by Clone,
/// which leaves the attachment out.
class ZIMBlendVertexSpec : public ZIMDynFilletBlendVertexSpec {
 public:
  /// iDirection is +1 when the blended vertex is the edge's start vertex, -1 its end vertex.
  ZIMBlendVertexSpec(ZIMCell* iCell, double iRatio, int iDirection, double iSetback);
  ZIMBlendVertexSpec(const ZIMBlendVertexSpec&) = delete;
  ZIMBlendVertexSpec& operator=(const ZIMBlendVertexSpec&) = delete;
  ~ZIMBlendVertexSpec() override;

  /// The same cell, ratio, direction and setback, not attached.
  std::unique_ptr<ZIMBlendVertexSpec> Clone() const;

  // ---- Inputs

  /// Null, reported, when the cell is missing or not an edge.
  ZIMEdge* GetEdge() const;
  ZIMCell* GetCell() const { return _Cell; }
  void SetEdge(ZIMCell* iCell);
  double GetRatio() const { return _Ratio; }
  int GetDirection() const { return _Direction; }
  double GetSetback() const { return _Setback; }

  // ---- Attachment to a fillet ribbon's edge chain

  /// The vertex at which the blend lies on the chain, with the chain's edge there in oStartEdge; both null before
  /// AttachSA.
  ZIMVertex* RetrieveStartVertex(ZIMEdge*& oStartEdge) const;
  /// Finds the start edge of the specification on the chain, given the other specifications of its vertex blend, and
  /// keeps it with its vertex; none found, or a null chain, is reported and leaves the vertex as it was.
  void AttachSA(ZIMSoftwareConfiguration* iConfig, ZIMTopPropagationEdge* iChain,
                ZIMListPtrZIMDynFilletBlendVertexSpec& iSpecs);
  /// The edge of the chain at which the specification starts, with its orientation: 1 or more when the blended vertex
  /// is the edge's start vertex, otherwise its end vertex. Null when there is none (a closed chain below a level, or
  /// two specifications on one edge of a closed chain). A direction other than +1 or -1, a cell that is not an edge or
  /// an edge outside the chain throw kCodeBadArgument.
  ZIMEdge* RetrieveStartEdge(ZIMSoftwareConfiguration* iConfig, int& oOrientation, ZIMTopPropagationEdge* iChain,
                             ZIMListPtrZIMDynFilletBlendVertexSpec& iSpecs);

  // ---- Following the body's changes

  /// Moves the edge and the ratio onto the journal's image of that place on the edge.
  void UpdateInputs(const ZIMTopData& iData, ZIMQRXJournalList& iJournal);

  // ---- Stream form

  /// "Edge" (the cell's tag, 0 without cell), "Ratio", "Direction", "Setback".
  void WriteInput(ZIMMathStream& ioStream) const;
  /// Reads what WriteInput wrote; a tag is looked up among the factory's cells. Never null.
  static std::unique_ptr<ZIMBlendVertexSpec> CreateFromStream(ZIMMathStream& ioStream, ZIMGeoFactory& iFactory);

 private:
  // Each cell field holds one reference, taken on the new cell before the old one is released.
  ZIMCell* _Cell = nullptr;
  double _Ratio;
  int _Direction;
  double _Setback;
  ZIMVertex* _StartVertex = nullptr;
  ZIMEdge* _StartEdge = nullptr;
};

/// The outcome of a vertex blend's corner, filled when the corner is computed; all cleared before. It does not own
/// the body.
class ZIMBlendVertexDiag : public ZIMDynBlendVertexDiag {
 public:
  ZIMBlendVertexDiag() = default;
  ZIMBlendVertexDiag(const ZIMBlendVertexDiag&) = default;
  ZIMBlendVertexDiag& operator=(const ZIMBlendVertexDiag&) = default;
  ~ZIMBlendVertexDiag() override = default;

  double GetG0Deviation() const override { return _G0Deviation; }
  double GetG1Deviation() const override { return _G1Deviation; }
  bool GetIsOffsetabilityAcceptable() const override { return _OffsetabilityAcceptable; }
  int HasBeenCreated() const override { return _HasBeenCreated ? 1 : 0; }
  ZIMBody* GetBody(int) const override { return _Body; }

  /// Copies the five fields.
  void Set(const ZIMBlendVertexDiag& iOther) { *this = iOther; }
  void SetHasBeenCreated(bool iCreated) { _HasBeenCreated = iCreated; }
  void SetIsOffsetabilityAcceptable(bool iAcceptable) { _OffsetabilityAcceptable = iAcceptable; }
  void SetBody(ZIMBody* iBody) { _Body = iBody; }
  void SetG0Deviation(double iDeviation) { _G0Deviation = iDeviation; }
  void SetG1Deviation(double iDegrees) { _G1Deviation = iDegrees; }

 private:
  bool _HasBeenCreated = false;
  bool _OffsetabilityAcceptable = false;
  ZIMBody* _Body = nullptr;
  double _G0Deviation = 0;
  double _G1Deviation = 0;
};

/// A vertex blend: the specifications of the edges that meet at one vertex, the modes of its corner, and the corner's
/// diagnosis. It owns its specifications, which it cloned from the ones it was given.
///
/// A copy comes back owned by its caller, and the stream operations take the base recording stream, of which the
/// replay stream is one.
class ZIMBlendVertex : public ZIMDynFilletBlendVertex {
 public:
  /// Clones the specifications in order; a null entry stops the copy, reported. Corner mode 1, both boolean modes on.
  ZIMBlendVertex(SpecMode iSpecMode, const ZIMListPtrZIMDynFilletBlendVertexSpec& iSpecs);
  ZIMBlendVertex(const ZIMBlendVertex&) = delete;
  ZIMBlendVertex& operator=(const ZIMBlendVertex&) = delete;
  ~ZIMBlendVertex() override;

  /// The same modes and specifications (not attached) and a copy of the diagnosis.
  std::unique_ptr<ZIMBlendVertex> Clone() const;

  // ---- Modes

  void SetCornerMode(CornerMode iMode) override { _CornerMode = iMode; }
  void SetMultiConvexityMode(bool iIsOn) override { _MultiConvexityMode = iIsOn; }
  void SetTangentCorrectionMode(bool iIsOn) override { _TangentCorrectionMode = iIsOn; }
  CornerMode GetCornerMode() const { return _CornerMode; }
  bool GetMultiConvexityMode() const { return _MultiConvexityMode; }
  bool GetTangentCorrectionMode() const { return _TangentCorrectionMode; }
  SpecMode GetSpecMode() const { return _SpecMode; }

  // ---- Specifications

  int GetSpecNumber() const;
  /// From 1; an index outside the list is reported and answers null.
  ZIMBlendVertexSpec* GetSpec(int iIndex) const;
  /// Moves every specification through the journal.
  void UpdateInputs(const ZIMTopData& iData, ZIMQRXJournalList& iJournal);
  /// The shell of the body that holds both faces of the first specification's edge; null when they are not in one
  /// shell, and (reported) for a missing specification or edge or an edge of more than two faces.
  ZIMShell* FindShell(ZIMBody* iBody) const;
  /// The vertex common to all specifications' start vertices, or null. The start edges found are appended to oFound,
  /// the edges of specifications without start edge to oNotFound; either may be null.
  ZIMVertex* RetrieveCommonVertex(ZIMListPtrZIMEdge* oFound, ZIMListPtrZIMEdge* oNotFound) const;

  // ---- Outcome

  ZIMBlendVertexDiag& GetDiag() { return _Diag; }
  const ZIMBlendVertexDiag& GetDiag() const { return _Diag; }

  // ---- Stream form and dump

  /// "NbBlendVertexSpec", "SpecMode", "CornerMode", "MultiConvexityMode", "TangentCorrectionMode", then each
  /// specification; no header of its own.
  void WriteInput(ZIMMathStream& ioStream) const;
  /// Reads what WriteInput wrote, looking the edges up in the factory. Null, reported, when the stream fails before the
  /// last specification is read whole.
  static std::unique_ptr<ZIMBlendVertex> CreateFromStream(ZIMMathStream& ioStream, ZIMGeoFactory& iFactory);
  /// The modes and the number of edges, one line each.
  void Dump(ZIMQRXOutput& ioOutput) const;

 private:
  CornerMode _CornerMode = CornerMode::kEnabledMustSucceed;
  bool _MultiConvexityMode = true;
  bool _TangentCorrectionMode = true;
  std::vector<std::unique_ptr<ZIMBlendVertexSpec>> _Specs;
  SpecMode _SpecMode;
  ZIMBlendVertexDiag _Diag;
};
