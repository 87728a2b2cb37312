#pragma once

#include "fillet/untwist/ZIMTopRibUnTwistVFill.h"
#include "frame/ZIMSupContact.h"
#include "frame/ZIMTopRibObject.h"
#include "frame/ribbon_modes.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/topology_types.h"
#include "topops/ZIMFillFunction.h"

#include <array>
#include <memory>
#include <vector>

class ZIMBlendMacroTool;
class ZIMBlendRib;
class ZIMRlmBlend;
class ZIMSoftwareConfiguration;
class ZIMTopRibNuplet;
class ZIMTopologicalOperator;

/// The untwist configuration, read once from the debug environment "ZIMTopRibUnTwistConfig"; 0 unless the mathematics
/// debug mode is on. The value 99 turns the detection of twisted zones off.
int GetTopRibUnTwistConfig();

/// The twisted zones of one fillet ribbon, and their repair on its skin. The ribbon creates it when it registers its
/// first twisted zone, and owns it; it refers to the ribbon, which must outlive it.
///
/// A zone is a run of sections, first to last through the ribbon's adjacent indices (so that one may wrap round the
/// end of a closed ribbon), with a kind (its twist value): a positive kind is the rolling support whose track runs
/// smoothly through the zone while the track on the other rolling support folds back and crosses itself; the others
/// are ZIMBlendGeoNuplet's kinds of a zone that no one support causes: an inner twist (kTwistInner, 0), a folding one
/// (kTwistFlat, -1) and an unspecified one (kTwistOther, -9). Zones are numbered from 1; a new zone goes before the
/// first one that starts at or after its last section, so that they run in the ribbon's order (a zone over the joint of
/// a closed ribbon comes first). Every editing operation below keeps their indices valid while the sections change.
///
/// The object owns each zone's contact pair and fill, and the fill shell that it creates in the ribbon's creation
/// body (removed by the destructor at the latest). Without ribbon every operation reports a null and does nothing.
/// What it knows of each zone is one record (Zone). GetFillEdgesForRlm also answers the number of edges it gives.
class ZIMTopRibUnTwist : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopRibUnTwist);

  /// A section index that stands for none: no crossing known, no neighbouring zone, no free range's far end.
  static constexpr int kNoSection = -1;

  /// One twisted zone. Section indices are 1-based; a crossing index is kNoSection while no crossing is known.
  struct Zone {
    int first = 0;
    int last = 0;
    /// The twist value.
    int kind = ZIMBlendGeoNuplet::kTwistInner;
    /// Handed to the fill as its inner flag when the zone is an inner twist.
    bool innerFill = false;
    /// The two support contacts where the tracks cross, on the section before the zone and on the one after it.
    std::unique_ptr<ZIMSupContact[]> contacts;
    int beforeCrossing = kNoSection;
    int afterCrossing = kNoSection;
    bool disconnected = false;
    bool side1EdgesGiven = false;
    bool side2EdgesGiven = false;
    std::unique_ptr<ZIMTopRibUnTwistVFill> fill;
    /// The sections of first, last and the crossings, recorded at the end of the processing for Update.
    ZIMTopRibNuplet* firstPtr = nullptr;
    ZIMTopRibNuplet* lastPtr = nullptr;
    ZIMTopRibNuplet* beforeCrossingPtr = nullptr;
    ZIMTopRibNuplet* afterCrossingPtr = nullptr;
  };

  /// iSideToKeep is the side that the blend keeps on its first support.
  ZIMTopRibUnTwist(ZIMBlendRib* iRib, short iSideToKeep);
  ZIMTopRibUnTwist(const ZIMTopRibUnTwist&) = delete;
  ZIMTopRibUnTwist& operator=(const ZIMTopRibUnTwist&) = delete;
  /// Removes every zone, and the fill shell from the creation body.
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
  /// The kind of zone iZone and the support contact pair recorded for it (null when none), which it keeps; nothing
  /// is written outside 1..GetNbZones.
  void GetTwistKindAndContact(int iZone, int& oKind, ZIMSupContact*& oContact);
  /// For zone 0: 11 at the first zone without fill or the failure type of the first failed fill, 0 when every fill
  /// succeeded. For a zone: 10 without fill, else its fill's failure type.
  int GetFailureType(int iZone);
  /// Appends wires of the tracks of every zone whose repair failed, one wire per support, added to the creation body.
  void CollectTwistedTracks(ZIMListPtrZIMDomain& ioTracks);
  /// Appends the tracks of every section of the ribbon that reports itself twisted.
  static void CollectTwistedTracksOfRib(ZIMBlendRib* iRib, ZIMListPtrZIMDomain& ioTracks);
  /// Appends, one wire per support, the tracks of sections iFirst to iLast not yet in a wire of ioTracks, after
  /// splitting the tracks at both ends.
  static void AppendTrackWires(ZIMListPtrZIMDomain& ioTracks, ZIMBlendRib* iRib, int iFirst, int iLast);
  /// The fill border edges of every zone and, position by position, their cells.
  void CollectFillCells(ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMCell& ioCells);
  int GetNbZones() const { return static_cast<int>(_Zones.size()); }
  /// Zone iZone, 1..GetNbZones (else a fatal assertion).
  const Zone& GetZone(int iZone) const;

  // ---- Editing the ribbon without losing the zones

  /// Splits section i at the parameter on the support; with iJoins the new section belongs to a zone ending at i.
  /// False, with no index change, when the ribbon refuses.
  bool SplitNuplet(int iIndex, ZIMCrvParam& ioParam, int iSupport, ZIMQRXJournalList* iJournal, bool iJoins);
  /// Merges section i with its neighbour in iDirection; false, with no index change, when the ribbon refuses.
  bool SimplifyNuplet(int iIndex, int iDirection, ZIMQRXJournalList* iJournal);
  /// Splits section i in the middle of its end parameters.
  bool SplitNupletAtMiddle(int iIndex, ZIMQRXJournalList* iJournal);
  /// Smooths the zone's tracks on the support; the zones behind grow by the sections inserted. True when the smoother
  /// succeeded.
  bool SmoothZShapedTrack(int iZone, int iSupport, bool iCheck);
  /// Links the crossing contacts of zones without fill to the tracks of the sections sharing section i's geometry.
  void RelinkContacts(int iIndex);
  /// Forgets the zone's crossing and deletes its contact pair.
  void ClearZoneIntersection(int iZone);
  /// Removes the zone, with its crossing and fill.
  void RemoveTwistedPart(int iZone);
  /// The free ranges before (oLows[0]..oHighs[0]) and after (oLows[1]..oHighs[1]) the zone iFirst..iLast, between the
  /// previous zone's last iPrevious and the next zone's first iNext (kNoSection when none); false when a range is
  /// empty.
  static bool GetTwistNeighbourRanges(ZIMBlendRib* iRib, int iPrevious, int iFirst, int iLast, int iNext, int oLows[2],
                                      int oHighs[2]);

  // ---- Repair

  /// Repairs every zone on the skin shell, with the fill function for the fills: prepares the zones, then builds and
  /// runs one fill per zone without fill. The first platform error of a pass of fills is thrown at its end.
  void ProcessTwists(ZIMShell* iShell, ZIMFillFunction iFillFunction, bool iInnerTwistFill, ZIMQRXJournalList* iJournal,
                     bool iSegmented);
  /// Inner twists of a both-sides draft ribbon: smoothed on the first guide, else extended.
  void ProcessBothSidesDraftInnerTwists(ZIMQRXJournalList* iJournal);
  /// Zones whose tracks do not cross (flat twists) become inner twists, smoothed or extended.
  void RunFlatTwistDeformation(ZIMQRXJournalList* iJournal);
  /// Widens a zone by one section on a side where its crossing lies behind the transition of the neighbour section.
  void ExtendDoubleTwist(ZIMQRXJournalList* iJournal);
  /// Collapses tracks of the zone that run back and forth on a keep edge into a vertex.
  void CollapseTracksOnKeepEdge(int iZone, ZIMQRXJournalList* iJournal);
  /// One pass of it on the support over the zone's pairs of neighbour sections (with iRepeat, a section and the next
  /// one with an edge track); whether, with iRepeat, a pair collapsed.
  bool CollapseTracksOnce(int iZone, int iSupport, double iTolerance, ZIMQRXJournalList* iJournal, bool iRepeat);
  /// Splits the longer of the two sections where the shorter one's far end stands, so that their tracks are as long;
  /// the indices follow the pair. False when it cannot.
  bool EqualizeTrackLengths(int& ioIndex, int& ioNext, int iSupport, double iTolerance, ZIMQRXJournalList* iJournal,
                            bool iRepeat);
  /// The pair's tracks collapse into the vertex between the sections around it; false without those sections.
  bool CollapseTrackPair(int iIndex, int iNext, int iSupport, ZIMQRXJournalList* iJournal);

  // ---- Inner-twist extension

  /// Widens the inner twist ioZone on both sides, splits the sections where it ends, removes its faces and merges it
  /// with adjacent zones; ioZone follows the zone when it is merged into the previous one.
  void ExtendInnerTwist(int& ioZone, ZIMQRXJournalList* iJournal, bool iFromSmoothing);
  /// The largest angle between a face of side 0 and a face of side 1 along their intersections, as pi minus it; the
  /// limits of the faces are narrowed to those intersections. False when no intersection curve was found.
  bool IntersectShell(ZIMListPtrZIMFace iFaces[2], std::vector<ZIMSurLimits*> ioLimits[2], double& oAngle);
  /// Where an extension of length ioLength ends on one side (iDirection -1 or +1), over the side's faces: the
  /// section, the parameter and its support; ioLength gets what remains.
  void ComputeInnerTwistBackSpace(int iDirection, ZIMListPtrZIMFace& iFaces, ZIMRawCollint& iFirstBorders,
                                  ZIMRawCollint& iSecondBorders, ZIMRawCollint& iFirstNuplets,
                                  ZIMRawCollint& iLastNuplets, std::vector<ZIMSurLimits*>& ioLimits, double& ioLength,
                                  int& oNuplet, ZIMCrvParam& oParam, int& oSupport);
  /// Its last step, on the side's face iFace where the extension ends at iEndPoint: from the face's section nearest
  /// the zone outwards, the first whose track holds the point's parameter (taken from the first border's track over to
  /// the track of its end parameters), else the farthest at its middle. A section off the face throws kCodeBadArgument.
  void FindInnerTwistBackSpaceEnd(int iDirection, int iFace, const ZIMSurParam& iEndPoint, ZIMRawCollint& iFirstBorders,
                                  ZIMRawCollint& iSecondBorders, ZIMRawCollint& iFirstNuplets,
                                  ZIMRawCollint& iLastNuplets, int& oNuplet, ZIMCrvParam& oParam, int& oSupport);

  // ---- Repair outcome
  /// Disconnects the twisted skin, selects the faces to keep and updates the ribbon; true when the repair succeeded.
  bool DisconnectAndSelect(ZIMQRXJournalList* iJournal, ZIMRlmBlend* iRlmBlend, ZIMRawCollPV* oResult);
  /// Whether the fill of some zone used the reconfiguration fill function; zones without fill are skipped.
  bool IsFillFunctionUsed();
  /// Removes the zones at the end iDir, beyond iIndex, whose repair failed, with their sections and faces.
  bool RemoveFailedUntwistAtEnd(int iDir, int iIndex, ZIMQRXJournalList* iJournal);
  /// For an end of the ribbon that lies in a twisted zone: the last section to keep, which it may have cut with the
  /// ribbon's Split; 0 when the end stays. The caller removes what lies beyond and computes the export range again.
  static int ReplaceTwistedNuplet(ZIMSoftwareConfiguration* iConfig, ZIMBlendRib* iRib, int iDir,
                                  ZIMTopRibPropagation iMode, int iEnd);

  // ---- Relimitation

  /// The sides of a zone's fill: that of a section in on its support, whose border edges lie on cells of the body, and
  /// that of a section out, whose edges go on their supports' cells.
  static constexpr int kFillSideIn = 1;
  static constexpr int kFillSideOut = 2;
  /// The border edges of the fill of a zone on side kFillSideIn or kFillSideOut, with their cells, faces, orientations
  /// and supports, in parallel lists; answers their number. An edge on two faces throws kCodeImpossibleState.
  int GetFillEdgesForRlm(int iZone, int iKind, int iSide, ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMCell& ioCells,
                         ZIMListPtrZIMFace& ioFaces, ZIMRawCollint& ioOrientations,
                         ZIMListPtrZIMTopRibSupport& ioSupports);

  // ---- Disconnection and selection of the repaired skin

  /// Appends, for a repaired zone, the skin faces between its two crossing sections and the skin faces that carry its
  /// fill's border edges, each once; nothing for a zone whose repair failed.
  void CollectZoneSkinFaces(int iZone, ZIMListPtrZIMFace& ioFaces);
  /// Moves the cells of the zone's two crossing contacts to their single images in the journal (a cell without image
  /// is forgotten, the base cell is kept); several images throw kCodeImpossibleState.
  void UpdateContactsWithJournal(int iZone, ZIMQRXJournalList* iJournal);
  /// Gives every section of each filled zone still connected the crossing vertex as its track on the folded support.
  void CollapseFilledZoneTracks();
  /// Removes the sections and faces of the ribbon that only failed zones or the ribbon's ends bound; false when a
  /// failed zone lies inside the limiting element.
  bool RemoveFailedUnTwistOutsideLimiting(ZIMQRXJournalList* iJournal);
  /// Marks the zone's sections outside the limiting element as failed; false when one of them lies inside it.
  bool MarkFailedZone(const Zone& iZone, std::vector<int>& ioMarks);
  /// Removes the faces of the sections still marked outside the limiting element, from their shell and the body.
  void RemoveOutsideFaces(ZIMBlendMacroTool& iBlendTool, int iStart, int iEnd, const std::vector<int>& iMarks,
                          ZIMQRXJournalList* iJournal);

  // ---- Track crossings of the zones

  /// One pass (1 to 8) of the search of the folded tracks' crossings; true when every zone that needed one in this
  /// pass has one. Passes 2 and 4 may merge or widen zones.
  bool IntersectTracks(int iPass, ZIMQRXJournalList* iJournal);
  /// The crossing of the folded track of the zone iFirst..iLast of kind iKind, between the sections after iPrevious
  /// and before iNext: a new contact pair (two contacts), or null. oBefore and oAfter get the crossing sections
  /// before and after the zone, kNoSection when none.
  std::unique_ptr<ZIMSupContact[]> IntersectTrack(int iKind, bool iRetryExtrapolated, bool iSearchOut, int iPrevious,
                                                  int iFirst, int iLast, int iNext, int& oBefore, int& oAfter);
  /// Whether the crossing lies near the zone iFirst..iLast on the support; a rejected pair is deleted and set null,
  /// and its vertex destroyed from some levels on.
  bool CheckIntersectionWithinTwistArea(int iFirst, int iLast, int iSupport,
                                        std::unique_ptr<ZIMSupContact[]>& ioContacts);
  /// The last section of the zone before iZone1 and the first of the zone after iZone2, kNoSection when none; may split
  /// a section to spare one on a closed ribbon. False when such a split is refused.
  bool GetAdjacentTwistsLimits(int iZone1, int iZone2, bool iClosed, bool iSpare, ZIMQRXJournalList* iJournal,
                               int& oPrevious, int& oNext);
  /// Where the contact lies along the ribbon: the section's index less one, plus its relative place on the track.
  double GetContactPosition(int iKind, int iNuplet, ZIMSupContact* iContact);
  /// Shows the zone's crossing on the ribbon's debug channel.
  void DisplayTwistIntersection(int iZone);

 private:
  /// Zone iZone, 1..GetNbZones (else a fatal assertion).
  Zone& At(int iZone);
  /// The zone's fill; an empty slot throws the ribbon internal error.
  ZIMTopRibUnTwistVFill& FillOf(int iZone);
  /// The rolling support at the other end from the zone's kind.
  int OtherSupport(int iZone);
  /// Splits the sections next to the flat twist where they touch it.
  void CutNeighboursOfFlatTwist(int iZone, ZIMQRXJournalList* iJournal);
  /// Smooths the flat twist's tracks on the other support, or extends the zone, and makes it an inner twist; ioZone
  /// follows the zone when the extension moves it.
  void TurnFlatTwistInner(int& ioZone, ZIMQRXJournalList* iJournal);
  /// The extended zone ioZone takes in the adjacent zones that it now touches, over and over, while they are untwisted
  /// or, from smoothing, have their crossing inside it; ioZone follows the zone's new number.
  void MergeWithAdjacentZones(int& ioZone, bool iFromSmoothing);

  // The passes of IntersectTracks, on a zone of kind iKind that has no crossing yet.
  /// A crossing of the zone's own folded track; from a level on, two consecutive zones of one kind whose crossings
  /// come out of order along the ribbon lose both.
  void IntersectSingleZone(int iZone, int iKind, int iPass, bool iExtrapolate, bool iOut, bool iClosed,
                           ZIMQRXJournalList* iJournal);
  /// The zone merged with the following zones of the same kind, when the group's tracks cross; the zones merged into it
  /// go, and ioZone follows the zone's new number.
  void MergeWithFollowingZones(int& ioZone, int iKind, bool iOut, bool iClosed, ZIMQRXJournalList* iJournal);
  /// The zone widened over the sections that rest on the same support cell as its ends, when the wider zone's tracks
  /// cross.
  void WidenZone(int iZone, int iKind, bool iExtrapolate, bool iOut, bool iClosed, ZIMQRXJournalList* iJournal);

  // Steps of ProcessTwists.
  /// The zones that a pass of FillZones fills: those whose kind is no support, and so have no smooth track, then those
  /// of a support.
  enum class FillPass { kWithoutSmoothTrack, kWithSmoothTrack };
  /// Makes and runs the fill of each zone that has none, among those of the pass. A fill that fails lets the others
  /// run; the first error is raised then, an internal error as "TopOpIntTwistedRibbon".
  void FillZones(FillPass iPass, ZIMFillFunction iFillFunction, bool iInnerTwistFill, ZIMQRXJournalList* iJournal);
  /// Records in the journal the creation of each edge of the fills from the cell it came from.
  void ReportFillEdges(ZIMQRXJournalList& ioJournal);
  /// Keeps with each zone, by pointer, the sections at its ends and at its crossings.
  void KeepZoneSections();

  // Steps of IntersectTrack, between the ranges iLows..iHighs of sections before (0) and after (1) the zone, on the
  // folding support iSupport; the crossing sections go to oBefore and oAfter only with a pair.
  /// The crossing of the zone's folded track, with a reference on its vertex.
  std::unique_ptr<ZIMSupContact[]> CrossFoldedTrack(int iSupport, bool iRetryExtrapolated, bool iSearchOut, int iFirst,
                                                    int iLast, const int iLows[2], const int iHighs[2], int& oBefore,
                                                    int& oAfter);
  /// Whether every section of the zone rolls along an edge on the folding support.
  bool RollsAlongKeepEdge(int iSupport, int iFirst, int iLast);
  /// A zone that rolls along a keep edge crosses itself in its middle: the vertex made there on both tracks.
  std::unique_ptr<ZIMSupContact[]> CrossInKeepEdgeMiddle(int iSupport, int iFirst, int iLast, const int iLows[2],
                                                         const int iHighs[2], int& oBefore, int& oAfter);
  /// The vertex where the track before the zone and the track after it already meet, as a pair; null when they don't.
  std::unique_ptr<ZIMSupContact[]> MeetingOfNeighbourTracks(int iSupport, ZIMTopRibNuplet* iLastBefore,
                                                            ZIMTopRibNuplet* iFirstAfter);
  /// The single crossing of the tracks before and after the zone, else, when asked and there is none, the single one
  /// of their extrapolations; null when there is not exactly one, or it lies too far from the zone.
  std::unique_ptr<ZIMSupContact[]> CrossNeighbourTracks(int iSupport, bool iRetryExtrapolated, bool iSearchOut,
                                                        int iFirst, int iLast, const int iLows[2], const int iHighs[2],
                                                        int& oBefore, int& oAfter);
  /// The extrapolated track edges that the contacts cross on, kept with the support faces of iSections.
  void KeepExtrapolatedTrackEdges(int iSupport, const std::array<int, 2>& iSections, const ZIMSupContact* iContacts);

  // Steps of DisconnectAndSelect.
  /// The border edges of the fills of the zones still connected, by the side of the faces to remove (oSideLists: how
  /// many sides have some), and whether any zone is still connected. Each failed zone is traced, then the legend of
  /// failure types; false when a zone failed.
  bool GatherFillBorders(ZIMListPtrZIMEdge (&oSides)[2], int& oSideLists, bool& oAnyToDisconnect);
  /// Cuts the shell apart along its cuttings; false, traced, when that fails.
  bool DisconnectSkin(ZIMTopologicalOperator& ioDisconnector, ZIMShell* iSkin);
  /// Removes from the shell the faces on the wrong side of the fills' borders; answers the fills' edges, which stay.
  ZIMListPtrZIMEdge RemoveFacesBeyondBorders(ZIMBody* iBody, ZIMShell* iSkin, const ZIMListPtrZIMEdge (&iSides)[2],
                                             int iSideLists, ZIMTopologicalOperator& ioDisconnector,
                                             ZIMQRXJournalList* iJournal);
  /// After a failed repair, cuts the failed zones away outside the limiting element, then, from a level on, beyond the
  /// ends of the ribbon; true when that mended the failure.
  bool RemoveFailedZones(ZIMQRXJournalList* iJournal);

  std::vector<Zone> _Zones;
  ZIMBlendRib* _Rib;
  short _SideToKeep;
  ZIMShell* _Shell = nullptr;
  ZIMShell* _FillShell = nullptr;
  ZIMSoftwareConfiguration* _Config = nullptr;
  /// Section indices that fills report as inserted.
  ZIMRawCollint _InsertedNuplets;
  /// Track edges of extrapolated crossings, and the support face of each.
  ZIMListPtrZIMEdge _ExtraEdges;
  ZIMListPtrZIMFace _ExtraFaces;
};
