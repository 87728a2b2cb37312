#pragma once

#include "frame/ZIMTopRibObject.h"
#include "frame/ribbon_modes.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/topology_types.h"
#include "topops/ZIMFillFunction.h"

#include <vector>

class ZIMBlendRib;
class ZIMRlmBlend;

/// The untwist configuration, read once from the debug environment "ZIMTopRibUnTwistConfig"; 0 unless the mathematics
/// debug mode is on. The value 99 turns the detection of twisted zones off.
int GetTopRibUnTwistConfig();

/// The twisted zones of one fillet ribbon, and their repair on its skin. The ribbon creates it when it registers its
/// first twisted zone, and owns it; it refers to the ribbon, which must outlive it.
///
/// A zone is a run of sections, first to last through the ribbon's adjacent indices (so that one may wrap round the
/// end of a closed ribbon), with a kind: a positive kind is the support whose track causes the twist. Zones are
/// numbered from 1 in the order in which they are kept.
class ZIMTopRibUnTwist : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopRibUnTwist);

  /// iSideToKeep is the side that the blend keeps on its first support.
  ZIMTopRibUnTwist(ZIMBlendRib* iRib, short iSideToKeep);
  ZIMTopRibUnTwist(const ZIMTopRibUnTwist&) = delete;
  ZIMTopRibUnTwist& operator=(const ZIMTopRibUnTwist&) = delete;
  ~ZIMTopRibUnTwist() override;

  // ---- Zones

  /// Registers the sections iFirst to iLast: a zone of the same kind that ends just before iFirst, or starts just
  /// after iLast, is extended; otherwise a new zone goes before the first that starts at or after iLast.
  void AddTwistedPart(int iFirst, int iLast, int iKind);
  /// Renumbers the zones from the sections they were recorded on, after the ribbon changed; below a level the
  /// recorded sections are forgotten once used.
  void Update();
  /// The number of the zone that holds the section, with its kind; 0 when none does.
  int IsNupletInTwist(int iNupletIndex, int* oKind = nullptr);
  /// The kind of zone iZone and the support contact recorded for it, which it keeps.
  void GetTwistKindAndContact(int iZone, int& oKind, ZIMSupContact*& oContact);
  /// Appends the tracks of the sections of every zone still active.
  void CollectTwistedTracks(ZIMListPtrZIMDomain& ioTracks);
  /// Appends the tracks of every section of the ribbon that reports itself twisted.
  static void CollectTwistedTracksOfRib(ZIMBlendRib* iRib, ZIMListPtrZIMDomain& ioTracks);

  // ---- Repair

  /// Repairs every zone on the skin shell, with the fill function for the fills.
  void ProcessTwists(ZIMShell* iShell, ZIMFillFunction iFillFunction, bool iInnerTwistFill, ZIMQRXJournalList* iJournal,
                     bool iSegmented);
  /// Disconnects the twisted skin, selects the faces to keep and updates the ribbon; true when the repair succeeded.
  bool DisconnectAndSelect(ZIMQRXJournalList* iJournal, ZIMRlmBlend* iRlmBlend, ZIMRawCollPV* oResult);
  /// Whether some zone was filled with the reconfiguration fill function. A zone without fill throws the ribbon
  /// internal error.
  bool IsFillFunctionUsed();
  /// Removes the zones at the end iDir, beyond iIndex, whose repair failed, with their sections and faces.
  bool RemoveFailedUntwistAtEnd(int iDir, int iIndex, ZIMQRXJournalList* iJournal);
  /// For an end of the ribbon that lies in a twisted zone: the last section to keep, which it may have cut with the
  /// ribbon's Split; 0 when the end stays. The caller removes what lies beyond and computes the export range again.
  static int ReplaceTwistedNuplet(ZIMSoftwareConfiguration* iConfig, ZIMBlendRib* iRib, int iDir,
                                  ZIMTopRibPropagation iMode, int iEnd);

  // ---- Relimitation

  /// The border edges of the fill of a zone on side 1 or 2, with their cells, faces, orientations and supports, in
  /// parallel lists; answers their number. An edge on two faces throws kCodeImpossibleState.
  int GetFillEdgesForRlm(int iZone, int iKind, int iSide, ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMCell& ioCells,
                         ZIMListPtrZIMFace& ioFaces, ZIMRawCollint& ioOrientations,
                         ZIMListPtrZIMTopRibSupport& ioSupports);

 private:
  ZIMBlendRib* _Rib;
  short _SideToKeep;
};

/// The export of a run of fillet sections as filling faces.
class ZIMTopRibUnTwistVFill {
 public:
  /// Exports sections iFirst to iLast of the ribbon into iShell as filling surfaces: one between the borders of each
  /// blend surface when the blend type is 6, else one between the first and last rolling supports. iTolerances,
  /// iEdges and iFaces may be null. False at the first failure.
  static bool ExportRibByFill(ZIMBlendRib* iRib, int iFirst, int iLast, ZIMBody* iBody, ZIMShell* iShell,
                              ZIMFillFunction iFillFunction, ZIMQRXJournalList* iJournal,
                              ZIMQRXJournalList* iPartingJournal, bool iFirstFlag, bool iSecondFlag,
                              const std::vector<double>* iTolerances, ZIMListPtrZIMEdge* iEdges,
                              ZIMListPtrZIMFace* iFaces, int* oResult);
};
