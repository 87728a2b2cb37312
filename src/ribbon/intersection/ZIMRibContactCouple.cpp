// Contact couples: the two ribbon contacts of one crossing.

#include "ribbon/intersection/ZIMRibContactCouple.h"

#include <array>

#include "math/ZIMMathPoint.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMVertex.h"

namespace {

/// Whether the contacts of the two couples lead to the same two objects, in either order; iOf gives a contact's object.
template <class Of>
bool LeadToSamePair(const ZIMRibContactCouple& iCouple, const ZIMRibContactCouple* iOther, Of iOf) {
  ZIM_RETURN_IF_NULL(iOther, false);
  const ZIMRibContact* a1 = iCouple.GetContact(1);
  const ZIMRibContact* a2 = iCouple.GetContact(2);
  const ZIMRibContact* b1 = iOther->GetContact(1);
  const ZIMRibContact* b2 = iOther->GetContact(2);
  ZIM_RETURN_IF_NULL(a1 && a2 && b1 && b2, false);
  const std::array objects{iOf(a1), iOf(a2), iOf(b1), iOf(b2)};
  // The objects are compared as pointers, straight and then crossed. Ribbons (A, B) match (B, A)
  // through the crossed test, while (A, A) against (A, B) fails both, because each object has to
  // find its own partner.
  return (objects[0] == objects[2] && objects[1] == objects[3]) ||
         (objects[0] == objects[3] && objects[1] == objects[2]);
}

}  // namespace

// Null contacts are accepted here, and reported only when GetContact is asked for them.
ZIMRibContactCouple::ZIMRibContactCouple(std::unique_ptr<ZIMRibContact> iContact1,
                                         std::unique_ptr<ZIMRibContact> iContact2)
    : _Contact{std::move(iContact1), std::move(iContact2)} {}

ZIMRibContactCouple::ZIMRibContactCouple(ZIMTopRib* iRibbon1, ZIMTopRib* iRibbon2, const ZIMContactPair* iPair,
                                         int iIndex1, int iIndex2) {
  // Leaving here keeps both contacts null. A pair that does not hold exactly two contacts ends the
  // same way, so the indexing below stays within the pair.
  ZIM_RETURN_IF_NULL(iRibbon1 && iRibbon2 && iPair && iPair->size() == 2);
  _Contact[0] = std::make_unique<ZIMRibContact>(iRibbon1, iIndex1, (*iPair)[0], 1);
  _Contact[1] = std::make_unique<ZIMRibContact>(iRibbon2, iIndex2, (*iPair)[1], 1);
}

ZIMRibContactCouple::~ZIMRibContactCouple() = default;

ZIMRibContact* ZIMRibContactCouple::GetContact(int iContact) const {
  ZIM_RETURN_IF_NULL(iContact == 1 || iContact == 2, nullptr);
  // Contacts are numbered from 1 but stored from 0. The range test above has to come first, since
  // 0 would become a huge index in the cast.
  ZIMRibContact* contact = _Contact[static_cast<std::size_t>(iContact - 1)].get();
  ZIM_RETURN_IF_NULL(contact, nullptr);
  return contact;
}

bool ZIMRibContactCouple::HasSameRibs(const ZIMRibContactCouple* iOther) const {
  return LeadToSamePair(*this, iOther, [](const ZIMRibContact* iContact) { return iContact->GetRib(); });
}

bool ZIMRibContactCouple::HasSameNuplets(const ZIMRibContactCouple* iOther) const {
  // The sections are looked up through ribbon and index at the time of the call, so a later
  // SetNupletIndex can change the answer.
  return LeadToSamePair(*this, iOther, [](const ZIMRibContact* iContact) { return iContact->GetNuplet(); });
}

double ZIMRibContactCouple::DistanceTo(const ZIMRibContactCouple* iOther) const {
  ZIM_RETURN_IF_NULL(iOther, 0.0);
  const ZIMRibContact* mine = GetContact(1);
  const ZIMRibContact* theirs = iOther->GetContact(1);
  ZIM_RETURN_IF_NULL(mine && theirs, 0.0);
  const ZIMVertex* vertex = mine->GetVertex();
  const ZIMVertex* otherVertex = theirs->GetVertex();
  // The points are tested here because GetMathPoint throws for a vertex without one, whereas this
  // method reports it and answers 0.0. A result of 0.0 therefore stands for coinciding points or
  // for missing data.
  ZIM_RETURN_IF_NULL(vertex && otherVertex && vertex->GetMacroPoint() && otherVertex->GetMacroPoint(), 0.0);
  ZIMMathPoint point, otherPoint;
  mine->GetMathPoint(point);
  theirs->GetMathPoint(otherPoint);
  return point.DistanceTo(otherPoint);
}

ZIMRibContact* ZIMRibContactCouple::GetContactWithSameRibAs(const ZIMRibContact* iContact) const {
  ZIM_RETURN_IF_NULL(iContact, nullptr);
  const ZIMTopRib* ribbon = iContact->GetRib();
  // The members are read directly because GetContact would report an empty place, which is no
  // error in this search. Contact 2 is tested first, which gives it precedence when both lie on
  // the ribbon.
  if (_Contact[1] && _Contact[1]->GetRib() == ribbon) return _Contact[1].get();
  if (_Contact[0] && _Contact[0]->GetRib() == ribbon) return _Contact[0].get();
  return nullptr;
}

bool ZIMRibContactCouple::IsUsingVertex(ZIMVertex* iVertex) const {
  const ZIMRibContact* first = GetContact(1);
  const ZIMRibContact* second = GetContact(2);
  // A null vertex must be turned away here: a contact without an end vertex also answers null, and
  // the two would match below.
  ZIM_RETURN_IF_NULL(first && second && iVertex, false);
  return first->GetVertex() == iVertex || second->GetVertex() == iVertex;
}

int ZIMRibContactCouple::FillInContactArrays(ZIMCrossingLists& ioCrossings, ZIMTopRibMacroTool* iMacroTool) {
  ZIM_RETURN_IF_NULL(iMacroTool, 0);
  const ZIMRibContact* first = GetContact(1);
  const ZIMRibContact* second = GetContact(2);
  ZIM_RETURN_IF_NULL(first && second, 0);
  ZIMRlmRib* ribbonA = ToRlmRib(first->GetRib());
  ZIMRlmRib* ribbonB = ToRlmRib(second->GetRib());
  ZIM_RETURN_IF_NULL(ribbonA && ribbonB, 0);

  // Before the first entry of the same two ribbons, so that their crossings stay together, the newest first.
  int position = 1;
  // Positions count from 1. With entries (A, B), (C, D), (A, C), a new crossing (D, C) gets
  // position 2 and pushes (C, D) to 3; a new (B, D) finds no partner and goes to position 1.
  for (int entry = 1; entry <= ioCrossings.GetNbCrossings(); ++entry) {
    const ZIMRlmRib* ribs1 = ioCrossings.ribs1[entry];
    const ZIMRlmRib* ribs2 = ioCrossings.ribs2[entry];
    if ((ribs1 == ribbonA && ribs2 == ribbonB) || (ribs1 == ribbonB && ribs2 == ribbonA)) {
      position = entry;
      break;
    }
  }

  auto pair = std::make_unique<ZIMContactPair>(2);
  // Slot 0 belongs to ribs1 and indices1, slot 1 to ribs2 and indices2. The couple's own order is
  // kept, even next to an entry that names the two ribbons the other way round.
  first->GetSupContact((*pair)[0]);
  second->GetSupContact((*pair)[1]);
  // The address has to be taken before the move, which empties the unique pointer. The lists hold
  // only this plain pointer; the macro tool is the owner.
  ZIMContactPair* recorded = pair.get();
  // A pair that the macro tool refuses is deleted there, and stands in no list.
  if (!iMacroTool->SetExitContact(std::move(pair))) return 0;

  // All five lists get their entry at the same position, since one position describes one
  // crossing; leaving one out would shift its data onto a neighbour. Later entries move up by one,
  // so positions noted before this call may no longer fit.
  ioCrossings.pairs.InsertAt(position, recorded);
  ioCrossings.ribs1.InsertAt(position, ribbonA);
  ioCrossings.ribs2.InsertAt(position, ribbonB);
  ioCrossings.indices1.InsertAt(position, first->GetNupletIndex());
  ioCrossings.indices2.InsertAt(position, second->GetNupletIndex());
  return position;
}
