#pragma once

#include <array>
#include <optional>

#include "fillet/operator/ZIMFilletEdge.h"

class FilVarMacroTool;
class ZIMEdgeFilletRibbon;

/// The initialisation of a variable-radius edge fillet: an edge-fillet initialisation whose supports are 1 the skin,
/// 2 the chain's clean edges as guide, 3 the skin again and, when there is one, 4 the external spine. Init makes the
/// variable fillet macro tool and the first blend ribbon, then runs the edge-fillet initialisation's cascade. The
/// fillet operator owns it once appended; it owns the support lists that it hands to the section search.
class ZIMVariableFillet : public ZIMFilletEdge {
 public:
  ZIM_POOLED_ALLOCATION(ZIMVariableFillet);

  /// With an empty cell list of its own.
  ZIMVariableFillet(ZIMEdgeFilletRibbon* iRibbon, ZIMBody* iWorkingBody, ZIMQRXJournalList* iJournal);

  /// False when the parting emptied the ribbon, or without ribbon or skin (reported); the cascade's answer otherwise.
  /// No initial edge or no clean edge, with edges left, throws kCodeImpossibleState.
  bool Init() override;
  /// Both orientations of the supports are never tried.
  bool GetOrientationTuning() const override { return false; }

  // ---- Supports for the section search

  /// The first bounding face, the chain's edges, the second bounding face and the spine's cells, one slot each, with
  /// the macro tool's orientations. Nothing, reported, without current ribbon.
  void GetSupports(ZIMRibStartSlots& oSupports, ZIMRawCollint& oOrientations) override;
  /// The two cell lists as supports 1 and 3, the chain between them and the spine after them.
  void GetSupports(const ZIMListPtrZIMCell* iLeftCells, const ZIMListPtrZIMCell* iRightCells,
                   ZIMRibStartSlots& oSupports, ZIMRawCollint& oOrientations) override;
  /// For a trial ribbon without in-section: the rolling support on which its first in-section is in, the other one
  /// extended over the 2D box of its track edge, the chain's and the spine's supports of that section.
  void GetSupportsFromRib(ZIMRibStartSlots& oSupports, ZIMBlendRib* iTrial) override;
  /// The edge-fillet initialisation's update, then the spine follows the copy of the old bodies and domains.
  void UpdateSupports(ZIMListPtrZIMBody* iOldBodies, ZIMBody* iNewBody, ZIMListPtrZIMDomain* iOldDomains,
                      ZIMListPtrZIMDomain* iNewDomains) override;

 private:
  struct Spine;

  /// The orientations of the supports: both faces from the initial edge's convexity in the skin, none for the chain,
  /// +1 for the spine.
  ZIMRawCollint GetSupportOrientations(ZIMEdge* iInitialEdge, const ZIMListPtrZIMFace& iFaces, ZIMShell* iSkin,
                                       bool iHasSpine);
  /// The variable fillet macro tool on the skin, the chain's clean wire and the spine, set from the skin's options;
  /// this initialisation owns it.
  FilVarMacroTool* MakeMacroTool(ZIMEdgeFilletRibbon& iChain, ZIMBody* iSupportBody, ZIMShell* iSkin, ZIMWire* iGuide,
                                 const std::optional<Spine>& iSpine, const ZIMRawCollint& iOrientations);

  /// The edges of the chain, filled by Init.
  ZIMListPtrZIMCell _ChainCells;
  /// Handed out by GetSupports.
  std::array<ZIMListPtrZIMCell, 4> _SupportCells;
  /// Handed out by GetSupportsFromRib.
  std::array<ZIMListPtrZIMTopRibSupport, 4> _RibSupports;
};
