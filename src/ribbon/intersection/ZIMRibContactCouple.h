#pragma once

#include <array>
#include <memory>

#include "frame/ZIMTopRibObject.h"
#include "ribbon/intersection/ZIMRibContact.h"
#include "ribbon/intersection/contact_pairs.h"

/// The two ribbon contacts of one crossing, where two ribbons, or two parts of one, meet at one vertex. It owns both.
///
/// Null arguments and missing contacts are reported, with the neutral answer of each operation.
class ZIMRibContactCouple : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRibContactCouple);

  ZIMRibContactCouple(std::unique_ptr<ZIMRibContact> iContact1, std::unique_ptr<ZIMRibContact> iContact2);
  /// Contact 1 on the first ribbon from pair [0], contact 2 on the second from pair [1], both on support 1. A null
  /// ribbon or pair gives a couple without contacts.
  ZIMRibContactCouple(ZIMTopRib* iRibbon1, ZIMTopRib* iRibbon2, const ZIMContactPair* iPair, int iIndex1, int iIndex2);
  ~ZIMRibContactCouple() override;

  /// 1 or 2; null for another number.
  ZIMRibContact* GetContact(int iContact) const;
  /// Whether both couples join the same two ribbons, in either order.
  bool HasSameRibs(const ZIMRibContactCouple* iOther) const;
  /// Whether both couples join the same two sections, in either order.
  bool HasSameNuplets(const ZIMRibContactCouple* iOther) const;
  /// Between the points of the two contacts 1.
  double DistanceTo(const ZIMRibContactCouple* iOther) const;
  /// The contact on that contact's ribbon, contact 2 when both are; null, not reported, when neither is.
  ZIMRibContact* GetContactWithSameRibAs(const ZIMRibContact* iContact) const;
  /// Whether the vertex ends one of the two contacts.
  bool IsUsingVertex(ZIMVertex* iVertex) const;

  /// Inserts the crossing into the crossing lists of a self-intersection, before the first entry of the same two
  /// ribbons (first when there is none), and records its pair as an exit contact of the macro tool, which then owns
  /// it. Answers the position, or 0 when the macro tool refused the pair, which is then in no list.
  int FillInContactArrays(ZIMCrossingLists& ioCrossings, ZIMTopRibMacroTool* iMacroTool);

 private:
  std::array<std::unique_ptr<ZIMRibContact>, 2> _Contact;
};

ZIM_DECLARE_LIST(ZIMRibContactCouple);
