#pragma once

#include <array>
#include <optional>
#include <vector>

#include "frame/ZIMTopRibObject.h"
#include "topology/topology_types.h"

/// Merges two chains of edges that run together from a common vertex, pair by pair, into single edges: the first
/// chain's edge is moved onto the two curves' common curve and merged with the second chain's edge, and the longer edge
/// of a pair is first split where the two stop coinciding, its remaining piece going on with the next edge.
///
/// The merge runs once, on the first of Run, Next or GetEdge. Afterwards the first chain holds the merged edges, which
/// Next and GetEdge walk. Both chains are copied; the edges, bodies, factory and journal are the caller's.
class ZIMZipEdgeMerger : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMZipEdgeMerger);

  /// The outcomes of Run.
  enum Result {
    kMerged = 0,
    kVertexNotOnEdge = 1,
    kCurvesDoNotCoincide = 2,
    kCoincidenceEndsInsideBoth = 3,
    kSplitFailed = 4,
    kBodiesDiffer = 5
  };

  /// iEdges lie in iBody, iOtherEdges in iOtherBody. Without factory or configuration it is reported and stays empty.
  ZIMZipEdgeMerger(const ZIMListPtrZIMEdge& iEdges, ZIMBody* iBody, const ZIMListPtrZIMEdge& iOtherEdges,
                   ZIMBody* iOtherBody, ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                   ZIMQRXJournalList* iJournal);
  ZIMZipEdgeMerger(const ZIMZipEdgeMerger&) = delete;
  ZIMZipEdgeMerger& operator=(const ZIMZipEdgeMerger&) = delete;
  ~ZIMZipEdgeMerger() override;

  /// The vertex where both chains start; ignored once the merge has run.
  void SetStartVertex(ZIMVertex* iVertex);
  /// Merges; a Result. A second call answers kMerged and does nothing.
  int Run();

  // ---- The merged edges

  /// Advances to the next merged edge; at the end, goes back before the first and answers false.
  bool Next();
  /// The merged edge at the current position (the first, before any Next); null outside the list.
  ZIMEdge* GetEdge();
  /// For the merged edge at iPosition (from 1), the position in the second chain as given of the edge that it took in,
  /// so that data kept beside that chain can follow the merge; 0 when it took none in.
  int GetOrigin(int iPosition) const;

 private:
  /// One pair of the merge, from the current vertex.
  struct Step;
  struct Walk;

  int Merge();
  /// Merges the next pair and moves the walk on; the Result when the merge stops there, else nothing.
  std::optional<int> MergePair(Walk& ioWalk);
  /// The curve along which the two curves of the pair coincide; null where they do not.
  ZIMEdgeCurve* FindCommonCurve(const std::array<Step, 2>& iSteps) const;
  /// Whether each edge ends within the coincidence, where it splits otherwise. Edges that end at one vertex are both
  /// covered, or neither.
  void MarkCoveredEdges(std::array<Step, 2>& ioSteps, ZIMEdgeCurve* iCommon) const;
  /// Splits the edge of the chain where the coincidence ends; the piece at the vertex takes its place, the piece beyond
  /// comes next. False when the split does not give two pieces.
  bool CutAtCoincidenceEnd(Walk& ioWalk, int iChain, Step& ioStep);
  /// Puts the edge on the curve, its ends with it.
  void MoveOntoCurve(ZIMEdge* ioEdge, ZIMEdgeCurve* iCurve);

  ZIMListPtrZIMEdge _Edges;
  ZIMListPtrZIMEdge _OtherEdges;
  /// Beside _Edges: what GetOrigin answers.
  std::vector<int> _Origins;
  bool _Done = false;
  int _Position = 0;
  ZIMGeoFactory* _Factory;
  ZIMVertex* _StartVertex = nullptr;
  ZIMBody* _Body;
  ZIMBody* _OtherBody;
  ZIMQRXJournalList* _Journal;
  ZIMSoftwareConfiguration* _Config;
};
