#pragma once

#include <array>
#include <memory>

#include "frame/ZIMTopRibObject.h"
#include "topology/topology_types.h"

class ZIMTopData;

/// On which side of a parting (limiting) element the edges of a body lie. It splits the body twice by the parting
/// body, keeping each side in turn, and follows each edge through each split's journal: an edge that has an image in
/// the result of a side lies on that side.
///
/// It refers to the factory, the topological data, the body and the parting, and owns the two split results (which
/// Clear and the destructor remove from the factory) and their journals. Missing inputs are reported and give empty
/// answers. A split that fails with an error that the filtered flush releases leaves that side without result; any
/// other error goes on. Exported: made by callers outside the library.
class ZIMFilletCrossParting : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMFilletCrossParting);

  /// Answers of GetEdgesSide.
  static constexpr short kOnNoSide = 0;
  static constexpr short kOnSide1 = 1;
  static constexpr short kOnSide2 = -1;
  static constexpr short kOnBothSides = 2;

  /// The parting domain is the one to split with when the parting body has several. No result yet.
  ZIMFilletCrossParting(ZIMGeoFactory* iFactory, const ZIMTopData* iData, ZIMBody* iBody, ZIMBody* iPartingBody,
                        ZIMDomain* iPartingDomain);
  ZIMFilletCrossParting(const ZIMFilletCrossParting&) = delete;
  ZIMFilletCrossParting& operator=(const ZIMFilletCrossParting&) = delete;
  /// Clear.
  ~ZIMFilletCrossParting() override;

  /// Computes both splits, once: a second call computes nothing. Whether both results exist.
  bool DoSplit();
  /// Empties both lists, splits, and appends to each side's list every edge that has an image in that side's result.
  void GetEdgesOnEachSide(const ZIMListPtrZIMEdge& iEdges, ZIMListPtrZIMEdge& oSide1, ZIMListPtrZIMEdge& oSide2);
  /// kOnNoSide, kOnSide1 when the edges lie on side 1 only, kOnSide2 on side 2 only, kOnBothSides.
  short GetEdgesSide(const ZIMListPtrZIMEdge& iEdges);
  /// Empties the list, then appends the images in the result of each edge that is not null, in order.
  void UpdateEdgesWithJournal(const ZIMListPtrZIMEdge& iEdges, ZIMBody* iResult, ZIMQRXJournalList* iJournal,
                              ZIMListPtrZIMEdge& oImages);
  /// Removes both results from the factory, deletes both journals, and forgets the inputs.
  void Clear();

 private:
  /// The edges on the common border of the last images of the edge's two faces (restricted, from the level
  /// Fillet_R17SP1 on, to those within the edge's inflated box when a pair has several), once each.
  void UpdateEdgeWithJournal(ZIMEdge* iEdge, ZIMBody* iResult, ZIMQRXJournalList* iJournal, ZIMListPtrZIMEdge& oImages);

  ZIMGeoFactory* _Factory;
  const ZIMTopData* _TopData;
  ZIMBody* _Body;
  ZIMBody* _PartingBody;
  ZIMDomain* _PartingDomain;
  /// Removed from the factory by Clear.
  std::array<ZIMBody*, 2> _Results = {nullptr, nullptr};
  std::array<std::unique_ptr<ZIMQRXJournalList>, 2> _Journals;
};
