#pragma once

#include <memory>
#include <vector>

#include "fillet/operator/ZIMEdgeRibbon.h"

class ZIMLaw;
class ZIMVariableFilletLaw;
class ZIMVariableFilletSpineTools;

/// The edge ribbon of one edge fillet: its chain, radius specifications and blend parameters, and what a variable
/// radius needs besides: the radius law along the chain, which the clean-curve builder computes from the
/// specifications, the *clean edges* on which that law is defined (the edges of a wire that the builder makes in the
/// clean-edges body), and the pieces of the law restricted to one clean edge.
///
/// The ribbon owns its law, the specification that a radius value makes, and one reference on the clean wire, which
/// the clean-edges body holds as a domain. Once computed, the law stays until `CleanProvi` deletes it; the clean edges
/// and the wire stay with the ribbon, and the position of a clean edge (`IsLyingOnClean`) is the index of its piece of
/// the law. A law computed again (after `CleanProvi`, or by a second `ComputeLaw`) replaces the law and keeps the clean
/// edges and the wire of the first computation; the wire that it would make is not kept.
class ZIMEdgeFilletRibbon : public ZIMEdgeRibbon {
 public:
  ZIM_POOLED_ALLOCATION(ZIMEdgeFilletRibbon);

  /// Without initial edge: constant, with no specification and no law.
  ZIMEdgeFilletRibbon(ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody, ZIMSoftwareConfiguration* iConfig,
                      ZIMBody::ZIMPropagationTypePr3 iType, const ZIMBlendParams* iParams, ZIMParting* iParting);
  /// Propagated from the specification's location edge (from none for a null specification), which it keeps without
  /// owning it. Variable when the specification has a ratio.
  ZIMEdgeFilletRibbon(ZIMFilletRadius* iRadius, ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody,
                      ZIMSoftwareConfiguration* iConfig, ZIMBody::ZIMPropagationTypePr3 iType,
                      const ZIMBlendParams* iParams, ZIMParting* iParting);
  /// Propagated from the edge, with a constant specification of that radius on it, which the ribbon owns.
  ZIMEdgeFilletRibbon(double iRadius, ZIMEdge* iEdge, ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody,
                      ZIMSoftwareConfiguration* iConfig, ZIMBody::ZIMPropagationTypePr3 iType,
                      const ZIMBlendParams* iParams, ZIMParting* iParting);
  /// The clean-edges body lets go of the clean wire (a platform error there is dropped), then the reference on it is
  /// released; the law and the owned specifications are deleted.
  ~ZIMEdgeFilletRibbon() override;

  ZIMEdgeFilletRibbon* CastToEdgeFilletRibbon() override { return this; }

  // ---- Radius law ---------------------------------------------------------------------------------------------------

  /// Handed to the clean-curve builder.
  void SetRadiusLawMode(int iMode) { _RadiusLawMode = iMode; }
  /// Not owned.
  void SetSpineTools(ZIMVariableFilletSpineTools* iTools) { _SpineTools = iTools; }

  /// Computes the law and the clean edges from the chain before the parting, with the factory, by default that of the
  /// clean-edges body; true when a clean wire was made. An empty chain throws kCodeSplitFailed.
  bool ComputeLaw(ZIMGeoFactory* iFactory);
  /// Null until computed.
  ZIMVariableFilletLaw* GetLaw() const { return _Law.get(); }
  /// Deletes the law; the clean edges and the wire stay.
  void CleanProvi() override;

  /// The curve and the two laws of the radius on one clean edge: the law over the whole chain and the mapping of that
  /// edge's piece. Computes the law when there is none. False for a constant ribbon or an edge that is not a clean
  /// edge; a missing curve or law throws kCodeBadRadius.
  bool GetSubLaw(ZIMGeoFactory* iFactory, ZIMEdge* iEdge, ZIMCurve*& oCurve, ZIMLaw*& oLaw, ZIMLaw*& oMapping);

  // ---- Clean edges --------------------------------------------------------------------------------------------------

  /// Null until the law is computed.
  ZIMWire* GetCleanEdgesWire() const override { return _CleanWire; }
  /// Computes the law first, when there is none, with the factory of the body; a null body then throws kCodeBadRadius.
  ZIMListPtrZIMEdge& GetCleanEdges(ZIMBody* iBody) override;
  /// The start vertex of the first clean edge and the end vertex of the last; null without law or clean edge. A null
  /// clean edge there throws kCodeSplitFailed.
  ZIMVertex* GetStartVertexForCleanEdges();
  ZIMVertex* GetEndVertexForCleanEdges();

  // ---- Containment and bodies ---------------------------------------------------------------------------------------

  /// Whether this ribbon covers the other one, which holds no chain edge outside it: a variable ribbon always, a
  /// constant one when each radius of the other has a partner within the factory's tolerance. The other ribbon must
  /// be of the same type, and every radius must have its partner, else kCodeBadRadius. A constant ribbon that overlaps
  /// a variable one is the input error 52 "TopOpInRibbonVariableSelection".
  bool Contains(ZIMEdgeRibbon* iOther) override;
  /// Moves the clean wire from the old body to the new one when it lies there (a platform error is dropped), then
  /// replaces the bodies as the edge ribbon does.
  void UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew, ZIMQRXJournalList* iJournal, ZIMQRXJournalList* iSecondJournal,
                         ZIMQRXJournalList* iThirdJournal) override;

 private:
  std::unique_ptr<ZIMVariableFilletLaw> _Law;
  /// Made by the radius value constructor.
  std::vector<std::unique_ptr<ZIMFilletRadius>> _OwnedRadii;
  /// One reference held; a domain of the clean-edges body.
  ZIMWire* _CleanWire = nullptr;
  int _RadiusLawMode = 0;
  ZIMVariableFilletSpineTools* _SpineTools = nullptr;
};
