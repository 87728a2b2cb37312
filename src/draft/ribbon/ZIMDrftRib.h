#pragma once

#include "frame/ZIMTopRibObject.h"
#include "ribbon/model/ribbon_types.h"

class ZIMAutomaticDraftContext;
class ZIMRlmRib;
struct ZIMRuleLineForRelimInit;

/// The draft-side object that holds one draft ribbon and what the draft derives from it: the draft faces of both
/// sides, the rule lines and initial sections from which the relimitation of the draft skin starts, and the covered
/// faces of a reflect-line draft. It is not a ribbon: it forwards ribbon operations to the ribbon it holds, by its
/// draft kind. So far only what the relimitation asks of it is declared.
class ZIMDrftRib : public ZIMTopRibObject {
 public:
  /// The automatic-draft context, or null.
  ZIMAutomaticDraftContext* GetAutomaticDraftContext() const;
  ZIMDraftType GetDraftKind() const;
  ZIMTopRibMacroTool* GetMacroTool() const;
  /// The draft's skin shell.
  ZIMDomain* GetSkin() const;
  /// The ribbon's initial support index.
  int GetInitialIndex() const;
  /// The index (1 or 2) of the draft support in the relimitation sections of the convex, the concave side.
  int GetConvexRlmDrftSpprtIndex() const;
  int GetConcavRlmDrftSpprtIndex() const;

  // ---- The wrapped ribbon

  int GetStartOfRib() const;
  int GetEndOfRib() const;
  /// Section iIndex, from 1; outside the list kCodeBadSectionIndex, a missing one "TopOpIntRibbonInternalError".
  ZIMTopRibNuplet* GetNuplet(int iIndex) const;
  /// The parting type of each section from iFirst to iLast, indexed by section. A draft kind out of range throws
  /// "TopOpIntBadTopology".
  ZIMRawCollint GetPartingTypesOfNuplets(int iFirst, int iLast);
  /// Whether every section comes from outside, and whether every section lies outside the draft cone.
  bool IsRibbonCompletelyOutside() const;
  bool IsTotallyOutside() const;
  /// Takes the listed sections out of the ribbon, without deleting them.
  void RemoveList(const ZIMListPtrZIMTopRibNuplet& iSections);
  /// Whether the section is used by the relimitation. A draft kind out of range throws "TopOpIntBadTopology".
  void SetNupletRelimStatus(ZIMTopRibNuplet* iSection, bool iIsUsed);
  /// Records the draft's ribbon as the one the relimitation ribbon relimits.
  void UpdateRibToRelimit(ZIMRlmRib* ioRlmRib);

  // ---- Data of the relimitation

  const ZIMListPtrZIMTopRibSupport& GetListOfInitialSupports() const;
  /// Null when there is none.
  const ZIMListPtrZIMEdge* GetListOfContactEdges() const;
  /// Border edges to leave out of the boundary loops; may be null.
  const ZIMListPtrZIMEdge* GetBorderEdgesToSkipInRCF() const;
  /// From the macro tool; empty for reflect-line kinds.
  const ZIMListPtrZIMVertex& GetJunctionVertex() const;
  const ZIMListPtrZIMVertex& GetJunctionVertexOnDraft() const;
  /// The draft faces of one side (-1: the second list, else the first), and through oInitialFaces the drafted faces.
  const ZIMListPtrZIMFace* GetDraftFacesForRelim(short iSide, const ZIMListPtrZIMFace*& oInitialFaces) const;
  /// The draft faces for a closed relimitation at the junction; possibly empty.
  ZIMListPtrZIMFace GetDraftFacesForClosedInit() const;
  bool IsDraftFaceOnSigmaNuplet(ZIMFace* iFace) const;
  /// The first rule line of the high (+1) or low (-1) relimitation start, or null.
  ZIMRuleLineForRelimInit* GetRuleLineForHighRelim() const;
  ZIMRuleLineForRelimInit* GetRuleLineForLowRelim() const;
  /// The counts of initial relimitation section lists, and list iIndex from 0 (null when there is none); an index
  /// beyond the count throws "TopOpIntBadTopology".
  int GetNbOfInitialConvexRelimNupletLists() const;
  int GetNbOfInitialConcavRelimNupletLists() const;
  ZIMListPtrZIMTopRibNuplet* GetInitialConvexRelimNuplet(int iIndex) const;
  ZIMListPtrZIMTopRibNuplet* GetInitialConcavRelimNuplet(int iIndex) const;
  /// The faces adjacent to the ribbon on one side, with their sides.
  void SearchAdjFaces(ZIMListPtrZIMFace& oFaces, short iSide, ZIMListPtrZIMFace& oAdjFaces, ZIMRawCollint& oSides,
                      ZIMListPtrZIMVertex* oVertices = nullptr);
  /// The faces that a reflect-line ribbon covers, with their sides.
  void SearchDRLCoveredFaces(const ZIMListPtrZIMFace& iFaces, ZIMListPtrZIMFace& oFaces, ZIMRawCollint& oSides,
                             ZIMListPtrZIMVertex* oVertices = nullptr);
};
