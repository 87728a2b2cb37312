#pragma once

#include "frame/ZIMSupContact.h"
#include "frame/ZIMTopRibObject.h"
#include "ribbon/model/ribbon_types.h"

class ZIMMathPoint;

/// One point of a ribbon, named by where it lies: the ribbon, the section (its index, from 1), the section's support
/// contact there and the support (from 1) on which it lies. A value; the ribbon is not owned.
///
/// A null ribbon or a missing vertex is reported, and the answer is neutral. Inconsistent geometry (a point of the
/// wrong kind, a track that is not an edge, contacts on two ribbons, equal parameters) throws kCodeBadArgument.
class ZIMRibContact : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRibContact);

  /// A null ribbon, index 0, an empty contact and support 0.
  ZIMRibContact() = default;
  /// Copies the contact.
  ZIMRibContact(ZIMTopRib* iRibbon, int iNupletIndex, const ZIMSupContact& iContact, int iSupport);
  ~ZIMRibContact() override;

  // ---- What it names

  ZIMTopRib* GetRib() const;
  int GetNupletIndex() const { return _NupletIndex; }
  void SetNupletIndex(int iIndex) { _NupletIndex = iIndex; }
  int GetSupport() const { return _Support; }
  void SetSupport(int iSupport) { _Support = iSupport; }
  void GetSupContact(ZIMSupContact& oContact) const { oContact = _SupContact; }
  /// The contact's end vertex; null when it has none.
  ZIMVertex* GetVertex() const;
  /// The ribbon's section at the index; null for a null ribbon.
  ZIMTopRibNuplet* GetNuplet() const;
  /// The cell of that support of the section, which must be a face; null when something is missing.
  ZIMFace* GetFace(int iSupport) const;

  // ---- Geometry

  /// The end vertex's point; left as it is without vertex.
  void GetMathPoint(ZIMMathPoint& oPoint) const;
  /// The end vertex's parameter on the section's track on support 1, which must be an edge.
  void GetParam(ZIMCrvParam& oParam) const;
  /// The order of two contacts of one ribbon along it, in the direction: -1, or +1, or 0 when the squared distance of
  /// their points is not above iSquaredTolerance (the tolerance is compared with the square of the distance). On one
  /// section, their parameters on its track decide.
  int CompareWithContact(const ZIMRibContact& iOther, int iDirection, double iSquaredTolerance) const;

  // ---- Topology

  /// Merges this end vertex into the other's, which it then takes.
  void MergeInto(ZIMRibContact& ioOther, ZIMTopologicalOperator& ioOperator);

 private:
  ZIMTopRib* _Rib = nullptr;
  int _NupletIndex = 0;
  ZIMSupContact _SupContact;
  int _Support = 0;
};

ZIM_DECLARE_LIST(ZIMRibContact);
