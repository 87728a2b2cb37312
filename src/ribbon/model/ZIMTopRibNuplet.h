#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCrvParam.h"
#include "math/ZIMMathSet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/cut_tracks.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

class ZIMArrayOfPointOnSupport;
class ZIMBlendNuplet;
class ZIMBothSidesDraftNuplet;
class ZIMIntRibNuplet;
class ZIMListPtrZIMPointOnNuplet;
class ZIMNtrlDrftRibNuplet;
class ZIMReflectDrftRibNuplet;
class ZIMRlmInNuplet;
class ZIMRlmNuplet;
class ZIMRlmOutNuplet;
class ZIMSewingCompl;
struct ZIMTopDbgAttribut;
struct ZIMTrackOnFace;

/// A section of a ribbon: its stretch over one combination of supports. Each family derives its own.
///
/// On each support it lays a *track*, an edge or a single vertex of the creation body, which neighbours may share. At
/// each end of each track it has an *end vertex* and a *contact*, which tells how the track leaves its support. The
/// curves under the tracks belong to the geometric section, which it shares with the sections cut from the same
/// solution.
///
/// A tool makes it, and whoever holds it deletes it: a ribbon, the section that it is an extra of, or the caller. While
/// it has a tool it is linked into the macro tool, which deletes the sections that outlive their holders.
///
/// iSupport counts from 1, and out of range throws kCodeBadSupportIndex. iEnd and iDirection are -1 or +1. A tool, a
/// support or a geometric section that is needed and missing throws the ribbon internal error.
class ZIMTopRibNuplet : public ZIMTopRibObject {
 public:
  /// Whether the relimitation still has work at one end of a track.
  enum class StateOfNuplet { kComplete = 0, kToComplete = 1, kUnset = 2 };

  /// Where an operation takes it in place of a support.
  static constexpr int kAllSupports = 0;
  /// Where an inclusion takes it in place of a support: it looks on every track.
  static constexpr int kEveryTrack = -1;
  /// Where GetSplitWithMoreThanOneFace takes it in place of a support: it asks of all the supports together.
  static constexpr int kCombinedSupports = -1;

  ZIMTopRibNuplet(const ZIMTopRibNuplet&) = delete;
  ZIMTopRibNuplet& operator=(const ZIMTopRibNuplet&) = delete;
  /// Destroys the tracks that nothing else uses, and deletes its extra sections and its auxiliary ribbons.
  ~ZIMTopRibNuplet() override;

  // ---- Supports and context

  /// The number of supports, which never changes.
  int GetDimension() const { return static_cast<int>(_Slots.size()); }
  ZIMTopRibSupport* GetSupp(int iSupport) const { return Required(SupportIn(SlotOf(iSupport))); }
  /// Stores a copy. That support loses its track and end vertices, and the section its geometric section.
  virtual void SetSupport(int iSupport, const ZIMTopRibSupport& iModel);
  /// The position of the rolling support of that rank; iRank itself unless iTranslate.
  int TransSupp(int iRank, bool iTranslate) const;

  bool HasTool() const { return _Tool != nullptr; }
  ZIMTopRibTool* GetTool() const { return Required(_Tool); }
  /// Links the section into the tool's macro tool; null unlinks it.
  void SetTool(ZIMTopRibTool* iTool);
  ZIMTopRibMacroTool* GetMacroTool() const;
  /// The family's operator, on the creation body.
  ZIMTopologicalOperator* GetTopologicalOperator() const { return GetMacroTool()->GetTopologicalOperator(); }
  ZIMBody* GetCreationBody() const;
  ZIMGeoFactory* GetFactory() const;
  /// Read inline: the section's questions ask it at most of their steps.
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const {
    const ZIMTopRibMacroTool* macroTool = GetTool()->GetMacroTool();
    ZIM_RETURN_IF_NULL(macroTool, nullptr);
    return macroTool->GetSoftwareConfiguration();
  }
  ZIMDomain* GetSupportDomain(int iSupport) const;
  ZIMBody* GetSupportBody(int iSupport) const;

  // ---- Geometric section

  ZIMTopRibGeoNuplet* GetGeoNuplet() const { return Required(_GeoNuplet); }
  /// Null when there is none.
  ZIMTopRibGeoNuplet* ReadGeoNuplet() const { return _GeoNuplet; }
  /// The section becomes one of its users, and the last user deletes it.
  virtual void SetGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet);
  virtual void UnsetGeoNuplet();
  /// Moves the track edges and their vertices onto the curves of another geometric section, and then takes it. Sections
  /// that share edges must share the two records. With iGatherOnly, both are required and nothing else changes.
  void SwitchToNewGeoNuplet(ZIMTopRibGeoNuplet* iNewGeoNuplet, ZIMGeometrySwitches* ioSwitched = nullptr,
                            ZIMGeometrySwitches* ioDeferredPoints = nullptr, bool iGatherOnly = false);

  // ---- Copies

  /// A new section of the same class, with the same contents and outputs.
  ZIMTopRibNuplet* Clone();
  /// Copies supports, tool, orientation and marks.
  virtual void DuplicateContents(ZIMTopRibNuplet* iFrom);
  /// Into an empty section: shares the geometric section and the tracks, and copies end vertices and contacts.
  virtual void DuplicateOutputs(ZIMTopRibNuplet* iFrom);
  /// Copies the contacts of one support, the orientation and the lock.
  virtual void DuplicateOutputsOnSupport(ZIMTopRibNuplet* iFrom, int iFromSupport, int iToSupport);
  /// The same solution run the other way, when it has been made. Not owned.
  ZIMTopRibNuplet* GetCloneNuplet() const { return _Clone; }
  void SetCloneNuplet(ZIMTopRibNuplet* iClone) { _Clone = iClone; }

  // ---- Marks

  /// +1 when the track edges run from the section's start to its end, else -1.
  int GetOrientation() const { return _Orientation; }
  void SetOrientation(int iOrientation) { _Orientation = iOrientation; }
  /// A transition only joins its neighbours, and may have no length.
  bool IsTransition() const { return _IsTransition; }
  void SetTransition(bool iIsTransition) { _IsTransition = iIsTransition; }
  bool HasAlreadyBeenCompleted() const { return _IsAlreadyCompleted; }
  void SetAlreadyCompleted(bool iIsCompleted) { _IsAlreadyCompleted = iIsCompleted; }
  /// At that end the ribbon has run into itself.
  bool IsSigmaNuplet(int iEnd) const { return _IsSigma[iEnd]; }
  void SetSigmaNuplet(int iEnd) { _IsSigma[iEnd] = true; }
  bool GetVertexIsOnExactInterpol(int iEnd) const { return _IsOnExactInterpol[iEnd == kAtStart ? kAtStart : kAtEnd]; }
  /// Also takes kBothDirections.
  void SetVertexIsOnExactInterpol(bool iIsOn, int iEnd);
  /// A locked solution is final.
  virtual bool IsSolLocked() const { return _IsSolLocked; }
  virtual bool IsSolLocked(int /*iSupport*/) const { return IsSolLocked(); }
  virtual void LockSol() { _IsSolLocked = true; }
  void SetIsolated() { _IsIsolated = true; }
  StateOfNuplet GetRelimState(int iEnd, int iSupport) const;
  void SetRelimState(int iEnd, int iSupport, StateOfNuplet iState);
  int GetTypeVsParting(int iSupport) const { return GetSupp(iSupport)->GetPartingType(); }
  void SetTypeVsParting(int iType, int iSupport) { GetSupp(iSupport)->SetPartingType(iType); }
  /// For a section with two supports: the face that one of them is to be converted to.
  void GetComplFaceForConversion(int iSupport, ZIMFace*& oFace, int& oSide) const;
  void SetComplFaceForConversion(int iSupport, ZIMFace* iFace, int iSide);
  /// kCombinedSupports asks whether the supports are worth looking at one by one, which they always are.
  bool GetSplitWithMoreThanOneFace(int iSupport) const;
  void SetSplitWithMoreThanOneFace(const ZIMSupportFlags& iFlags);

  // ---- Extra sections: the rest of a solution beyond each end, kept for later as an owned chain

  /// Takes the section over, at the far end of the chain.
  void SetExtraNuplet(int iEnd, ZIMTopRibNuplet* iSection);
  ZIMTopRibNuplet* NextExtraNuplet(int iEnd) const { return _Extras[iEnd == kAtStart ? kAtStart : kAtEnd]; }
  /// Hands the whole chain to the caller.
  ZIMTopRibNuplet* ExtractExtraNuplet(int iEnd);
  void RemoveExtraNuplets();

  // ---- Candidates for the next section, which stay the section's

  /// These two make the enumeration on demand.
  ZIMTopRibNupletCand* GetNupletCand(int iDirection);
  ZIMTopRibSupCand* GetSupCand(int iDirection, int iSupport);
  /// Null when the enumeration has not been made.
  ZIMTopRibSupCand* HasSupCand(int iDirection, int iSupport) const;
  /// Also takes kBothDirections.
  void DeleteNupletCand(int iDirection);
  virtual bool HasNewCandidates(int /*iDirection*/, int /*iSupport*/) { return false; }

  // ---- Solution types. Changing one clears the candidates of that support.

  int GetSolTypeOnSupport(int iSupport) const { return GetSupp(iSupport)->GetSolType(); }
  /// The union over the listed supports, or the first iNbSupports, or all. Out outweighs any, and any outweighs in.
  virtual int GetSolType(int iNbSupports = kAllSupports, const int* iSupports = nullptr) const;
  virtual int GetGlobalSolType() { return GetSolType(kAllSupports, nullptr); }
  void SetSolType(int iType, int iSupport);
  void SetSolType(int iType);
  /// Adds the other's in or out to each support that it does not contradict.
  void SetSolType(const ZIMTopRibNuplet* iOther);
  /// Each confused support gets kSolConfused + iType.
  void UpdateConfusionSolTypes(int iType);
  virtual bool IsSolOkOnSupport(int iSupport, int iType1, int iType2) const;
  /// Whether the other section is the same solution. The types of the supports in iSkipped are not compared.
  bool IsSolOk(const ZIMTopRibNuplet& iOther, bool iSameCellAndOrientation = false,
               ZIMTopRibPropagation iMode = ZIMTopRibPropagation::kNormal,
               const ZIMRawCollint* iSkipped = nullptr) const;
  /// Whether the track runs along an edge of the support face, and which.
  bool IsConfused(int iSupport, ZIMCell** oEdge = nullptr) const;
  /// Whether the support, or each, is in, or confused with one border edge from end to end; strictly, from vertex to
  /// vertex. Those edges go to ioEdges, at the positions of their supports.
  bool IsInOrConfused(int iSupport = kAllSupports, ZIMListPtrZIMCell* ioEdges = nullptr, bool iStrict = false);
  /// For an undecided section, the rank of the rolling support that is in or confused; 0 for none.
  virtual int GetSupportInOrConfused(bool* /*oAreAllIn*/ = nullptr) { return 0; }
  /// Here out means neither in nor confused.
  bool AreAllRollingSupportsOut() const;
  int GetNbOutRollingSupports() const;
  bool IsNupletInOnAllOtherRollingSupports(int iSupport) const;

  // ---- Tracks

  /// An edge, a vertex or null, with the section's orientation.
  ZIMCell* GetTrack(int iSupport, int* oOrientation = nullptr) const {
    const Slot& slot = SlotOf(iSupport);
    if (oOrientation) *oOrientation = _Orientation;
    return TrackIn(slot);
  }
  /// Null unless that very object is one of its supports.
  ZIMCell* GetTrack(const ZIMTopRibSupport* iSupport, int* oOrientation = nullptr) const;
  /// Null unless the track is an edge.
  ZIMEdge* GetTrackEdge(int iSupport) const {
    const Slot& slot = SlotOf(iSupport);
    return slot.isVertexTrack ? nullptr : slot.track;
  }
  bool IsVertexTrack(int iSupport) const;
  bool AreAllTracksVertices() const;
  /// Whether all supports share one track.
  virtual bool IsSingleTrack() const { return GetDimension() == 1; }
  /// Sets or removes the track, and releases the former one: its last user destroys it.
  void AddTrack(ZIMCell* iTrack, int iSupport, bool iUpdateGeoNuplet = false);
  /// A use of a track cell, which keeps it alive while a section lets go of it for a moment.
  static void AddReference(ZIMCell* iCell);
  /// The last user destroys the cell. iIsHolder says that it is an edge without curve.
  static void ReleaseReference(ZIMCell* iCell, ZIMSoftwareConfiguration* iConfig, bool iIsHolder);
  /// The same for all supports that share the track, forgetting the contacts. Answers the former track; null, and
  /// nothing changes, when iExpected is given and is another.
  ZIMCell* SwapTrack(int iSupport, ZIMCell* iTrack, ZIMCell* iExpected = nullptr, bool iUpdateGeoNuplet = false);
  /// Cuts the tracks that run beyond that end, and hands the shorter ones to the neighbours that shared them.
  void TrimTracks(int iEnd, const ZIMListPtrZIMTopRibNuplet* iNeighbours = nullptr);
  void DestroyTracks(bool iKeepEndVertices);
  /// Removes tracks, end vertices and contacts.
  void ClearOutputs();
  /// Whether the ends of the track, or of each, are within the tolerance of one another.
  bool IsDegenerate(double iTolerance, int iSupport = kAllSupports);
  /// Whether the track edge crosses itself on its face.
  bool IsAutoIntersecting(int iSupport) const;
  /// Whether two supports change across this section, one on each side of it.
  bool CheckSupportCrossing(const ZIMTopRibNuplet* iPrevious, const ZIMTopRibNuplet* iNext) const;

  // ---- End vertices: the track's own, or ones recorded apart where the section ends before its track does

  ZIMVertex* GetEndVertex(int iEnd, int iSupport, bool* oIsFromTrack = nullptr) const {
    return EndVertexIn(SlotOf(iSupport), iEnd, oIsFromTrack);
  }
  /// Records it apart, or with null goes back to the track's own, and forgets that contact.
  virtual void SwapEndVertex(ZIMVertex* iVertex, int iSupport, int iEnd);
  /// Replaces the vertex wherever it is an end vertex or a link cell.
  void UpdateEndVertex(ZIMVertex* iOld, ZIMVertex* iNew);
  /// Null unless the track is an edge.
  ZIMPointOnEdgeCurve* GetEndPointOnEdgeCurve(int iEnd, int iSupport) const;
  /// Gives the point to the end vertex, unless that is frozen.
  void AddEndPointOnEdgeCurve(int iEnd, int iSupport, ZIMPointOnEdgeCurve* iPoint);
  /// Makes a point track of the geometric section follow the vertex track.
  void UpdateGeoNupletOnEndVertex(int iSupport);
  /// The end vertex, first replaced by a modifiable copy when it is frozen. oFormer gets the one that it had.
  ZIMVertex* GetVertexInNuplet(int iEnd, int iSupport, ZIMVertex** oFormer = nullptr);
  /// The end vertex when it is recorded apart from a track edge, which must then be split there; else null.
  ZIMVertex* IsTrackToSplit(int iEnd, int iSupport) const;
  /// Puts each vertex on its support's track and, unless iEnd is kAtNoEnd, makes it the end vertex. One entry per
  /// support.
  bool UpdateVerticesOnNuplet(int iEnd, std::span<const ZIMCrvParam> iParams, std::span<ZIMCurve* const> iCurves,
                              std::span<ZIMVertex* const> iVertices);
  double MinimalDistanceBetweenEndVerticesAndPoint(const ZIMMathPoint& iPoint) const;

  // ---- Contacts, computed on demand and cached

  void GetSupContact(int iEnd, ZIMTopRibPropagation iMode, int iSupport, ZIMSupContact* oContact);
  /// In the normal mode; the contact is made where it is returned, so that a caller may make it in its own room.
  ZIMSupContact GetSupContact(int iEnd, int iSupport);
  ZIMCell* GetContactLinkCell(int iEnd, int iSupport, ZIMTopRibPropagation iMode = ZIMTopRibPropagation::kNormal);
  /// The link cell and the support's cell of the contact that GetSupContact gives in the normal mode.
  struct ContactCells {
    ZIMCell* link;
    ZIMCell* base;
  };
  /// As GetSupContact, which it calls when the contact is neither cached nor kept; a cached or kept one is read without
  /// making a contact.
  ContactCells GetContactCells(int iEnd, int iSupport);
  /// The type of the contact that GetSupContact gives in the normal mode, read as GetContactCells reads the cells.
  int GetContactType(int iEnd, int iSupport);
  /// The end vertex and the track on one of its supports.
  ZIMVertex* GetSupportContact(int iEnd, int iSupport, ZIMCell*& oTrack);
  /// The cell of the support's border that the vertex touches, or null.
  virtual ZIMCell* SupportBrdrContact(int iEnd, ZIMTopRibSupport* iSupport, ZIMVertex* iVertex, ZIMCell** oUpperCell,
                                      int iSupportIndex);
  /// The border cells of the face that carry the vertex, when several cells carry it.
  void GetAllLinkCellsOnBorder(ZIMVertex* iVertex, ZIMFace* iFace, ZIMListPtrZIMCell& oCells) const;
  /// Whether the section goes on rolling on its edge or vertex support beyond that end.
  virtual bool IsStillRolling(int /*iEnd*/, ZIMTopRibSupport* /*iSupport*/) { return false; }

  /// The cache itself. It holds a reference on each link cell and upper link cell; storing kContactNotComputed drops
  /// both. A new link cell drops the upper link cell, as it does in a contact.
  ZIMCell* GetLinkCell(int iEnd, int iSupport) const { return SlotOf(iSupport).contacts[iEnd].linkCell; }
  void SetLinkCell(int iEnd, ZIMCell* iCell, int iSupport);
  int ReadContactType(int iEnd, int iSupport) const { return SlotOf(iSupport).contacts[iEnd].type; }
  void SetContactType(int iEnd, int iType, int iSupport);
  /// Forgets the contact and the candidates found beyond it.
  void ClearContact(int iEnd, int iSupport);
  /// Forgets the contacts of that support that were worked out, at both ends, for a section whose border rule there
  /// changes; the candidates stay.
  void ForgetContacts(int iSupport);

  // ---- Evaluation. Normals are those of the support, on the ribbon's side.

  virtual short GetCommonTrackOrientation() const;
  /// The parameter of that end on the geometric track, and the curve that it refers to. Callers give no ioVisited.
  bool GetEndParam(int iEnd, int iSupport, ZIMCrvParam& oParam, ZIMCurve** oCurve = nullptr,
                   ZIMRawCollint* ioVisited = nullptr) const;
  /// The same on the reference track.
  virtual void GetEndParam(int iEnd, ZIMCrvParam& oParam, int* oSupport = nullptr) const;
  /// The support at a parameter of its track. False when a normal is asked of an edge, whose point is still given.
  virtual bool EvalOnNuplet(int iSupport, const ZIMCrvParam& iParam, ZIMMathPoint* oPoint, ZIMMathVector* oNormal,
                            ZIMMathVector* oDu = nullptr, ZIMMathVector* oDv = nullptr,
                            ZIMSurParam* oSurParam = nullptr) const;
  /// The same at an end. iAsked is made of kAskPoint and kAskNormal.
  virtual bool EvalOnNuplet(int iEnd, int iSupport, int iAsked, ZIMMathPoint& oPoint, ZIMMathVector& oNormal,
                            ZIMMathVector* oDu = nullptr, ZIMMathVector* oDv = nullptr) const;
  /// The derivative of the track edge, pointing out of the section.
  virtual bool EvalTangentOnNuplet(int iEnd, int iSupport, ZIMMathVector& oTangent) const;
  /// The cross curve from one support to another, at a parameter of the track of iSupport. The caller removes it.
  virtual bool GetIsoparametricCurve(int /*iSupport*/, const ZIMCrvParam& /*iParam*/, int /*iFromSupport*/,
                                     int /*iToSupport*/, ZIMCurve*& /*oCurve*/, ZIMCrvLimits& /*oLimits*/,
                                     short& /*oOrientation*/) {
    return false;
  }
  /// Whether the track piece iEdge is in or out, from the angle at which it leaves a splitting edge of that side.
  bool PositionVsSE(int iEnd, ZIMFace* iFace, ZIMEdge* iEdge, ZIMEdge* iSplittingEdge, short iSide,
                    int& oSolType) const;

  // ---- Gaps

  /// How far apart tracks are that ought to coincide: at a parameter of one of them, or at an end.
  virtual double GetErrorOnTracks(int /*iSupport*/, const ZIMCrvParam& /*iParam*/) { return 0; }
  virtual double GetErrorOnTracks(int /*iEnd*/) { return 0; }
  /// The largest jump from that end to a candidate beyond the border, over all supports or on one; false for none.
  virtual bool GetGapMax(int iEnd, double& oGap);
  virtual bool GetGapMax(int iEnd, int iSupport, double& oGap);
  /// With kAskNormal, the jump of the normal is measured too, and counts in oGap.
  virtual bool GetGapMax(int iEnd, int iSupport, int iAsked, double& oGap, double& oAngularGap,
                         ZIMMathVector* oGapVector = nullptr, ZIMMathVector* oAngularVector = nullptr);
  /// The gap on one support that follows from the gaps on all. Answers 1, 0 when there is no gap, -1 on failure.
  virtual short GetGapMaxExact(int iEnd, int iSupport, double& oGap);

  // ---- Computing the next sections

  /// Solves on the present supports, cuts the tracks at their borders, and adds one list of new sections per solution,
  /// in the order of propagation. An error on one solution is thrown once the others are done; the caller then deletes
  /// what the lists hold. A flag is set for each support whose track was cut by several faces.
  virtual void ComputeNuplets(int iDirection, ZIMArrayOfNupletsLists& ioLists, ZIMSupportFlags* oSplitFlags = nullptr);
  /// Prepares the contacts that the solution must meet. False when there can be none.
  virtual bool ComputeInitAndExitData(int /*iDirection*/) { return true; }
  /// The family's geometry. One solution becomes this section's geometric section. Several are listed: this section,
  /// then new ones. The contacts used come back, when there are any.
  virtual void ComputeSolOnNuplet(int iDirection, ZIMListPtrZIMTopRibNuplet& oSolutions, int& ioUsedInit,
                                  int& ioUsedExit) = 0;
  /// The common track orientation that the sides of the tracks imply, or kNoOrientation.
  virtual short ComputeConventionalOrientation();
  /// Gives an end without vertices those of the contacts, and their link cells. Null does nothing.
  void SetInitOrExitVertices(int iEnd, const ZIMSupContacts* iContacts);
  /// Whether some support lacks a vertex at the end that the step leaves from, and at the one that it reaches.
  void CheckMissingInitExits(int iDirection, bool& oLacksInit, bool& oLacksExit) const;
  /// Looks for the missing ends among the tool's contacts.
  void SetInitAndExitOnGeometry(int iDirection);
  /// Joins those of the new lists that are pieces of one smooth solution. The lists absorbed stay, empty.
  void MergeC1CutNuplets(int iNbListsBefore, ZIMArrayOfNupletsLists& ioLists, int iDirection);

  // ---- Raw tracks and degenerate tracks

  /// Lays the whole of each geometric track as a cell. False when the solution is of no use. The contacts at both ends
  /// of each edge track are read as it is checked, and kept as the contacts are (see GetSupContact).
  virtual bool CreateRawTracks(int iDirection, bool iCheckTangents);
  /// Null for a degenerate track that cannot be mended.
  virtual ZIMCell* CreateRawTrack(int iSupport);
  virtual void CheckEdgeWithTgts(int /*iDirection*/, ZIMEdge* /*iEdge*/, bool& oIsOk) { oIsOk = true; }
  virtual bool DegeneratedTrackAllowed(int /*iSupport*/) { return false; }
  /// Whether that track is left out when judging that all have degenerated.
  virtual bool DontCareAboutDegeneratedTrackOnSupport(int /*iSupport*/) { return false; }
  /// Replaces the geometric track by the vertex's foot on the support.
  virtual bool CreateDegeneratedGeoTrack(int iSupport, ZIMVertex* iVertex, short& oDimension, ZIMGeometry*& oGeometry);
  /// Whether the track edge, or its stretch between the section's ends, is shorter than the resolution.
  virtual bool DegenerateTrackEdgeMustBeFixed(int iSupport, bool iUseSectionEnds);
  /// Refreshes the merged curves under the track edges. Always true.
  bool UpdateMergedCurves();

  // ---- Cutting the raw tracks. Pieces are appended in the track's order, each with its solution type.

  /// Cuts each track with its support, then all at the same places, and appends one new section per piece. On an error
  /// the pieces are destroyed.
  virtual void CutAndSynchronize(int iDirection, ZIMListPtrZIMTopRibNuplet& ioSections,
                                 ZIMSupportFlags* oSplitFlags = nullptr);
  /// iLoop is the loop that a loop extension made on the face. When other faces on the same surface take part, ioFaces
  /// gets the face of each piece.
  virtual void CutEdgeWithFace(ZIMEdge* iEdge, ZIMCurve* iTrackCurve, ZIMFace* iFace, ZIMListPtrZIMCell& ioPieces,
                               ZIMRawCollint& oSolTypes, ZIMLoop* iLoop = nullptr, ZIMListPtrZIMCell* ioFaces = nullptr,
                               bool* oIsOtherFaceUsed = nullptr);
  /// Cuts a track that runs along an edge support at the ends of that edge.
  virtual void CutEdgeWithEdge(ZIMEdge* iEdgeToCut, ZIMEdge* iCuttingEdge, int iDirection, ZIMTopRibSupport* iSupport,
                               ZIMListPtrZIMCell& ioPieces, ZIMRawCollint& oSolTypes);
  /// A vertex track is its own single piece.
  virtual void GetVertexLocationInFace(ZIMVertex* iVertex, ZIMFace* iFace, ZIMListPtrZIMCell& ioPieces,
                                       ZIMRawCollint& oSolTypes);
  virtual void GetVertexLocationInEdge(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMListPtrZIMCell& ioPieces,
                                       ZIMRawCollint& oSolTypes);
  /// Cuts the pieces that are in or confused again, with the splitting edges of the face.
  void CutWithCuttingEdges(int iDirection, ZIMFace* iFace, ZIMListPtrZIMCell& ioPieces, ZIMRawCollint& ioSolTypes,
                           ZIMListPtrZIMCell* ioFaces = nullptr);
  /// Whether pieces must be classified again once the cuts are synchronised.
  virtual bool DoCutAgain() { return false; }
  /// Classifies pieces again on the support faces, replacing them in place. Throws when one does not stay whole.
  void CutAgain(ZIMFace* iFace, ZIMEdge* iEdge, ZIMEdgePieces& ioPieces, ZIMPieceSides* ioSides, bool iSameFaceOnly,
                bool iInsideOnly, bool iSameTrackOnly, bool iStrict);

  // ---- Cutting all tracks at the same places

  /// Adds a point for each end of each piece. The first and last points, whose positions start at 0, are common to all
  /// tracks.
  virtual void CreatePointsOnNuplet(ZIMTopRibSupport* iSupport, const ZIMListPtrZIMCell& iPieces,
                                    ZIMListPtrZIMPointOnNuplet& ioPoints, ZIMArrayOfPointOnSupport& ioTable,
                                    int& ioFirst, int& ioLast);
  /// Sorts and merges the points, and splits each curve track at those where it has no vertex yet.
  virtual void SynchronizeCutsOnAllTracks(ZIMCutTracks& ioTracks, ZIMListPtrZIMPointOnNuplet& ioPoints);
  virtual void MergeAllIdenticalPointsOnNuplet(ZIMListPtrZIMPointOnNuplet& ioPoints);
  void SplitTrackAndUpdatePointsOnNuplet(ZIMEdge* iEdge, const ZIMCrvParam& iParam,
                                         ZIMListPtrZIMPointOnNuplet& ioPoints, int iPosition, int iSupport,
                                         ZIMEdge*& oFirst, ZIMEdge*& oSecond);
  /// The base only makes a vertex on the edge, which then stands for both halves.
  virtual void SplitTrackEdge(ZIMEdge* iEdge, const ZIMCrvParam& iParam, ZIMVertex*& oVertex, ZIMEdge*& oFirst,
                              ZIMEdge*& oSecond, ZIMPointOnEdgeCurve* iPoint);
  /// The number of pieces that all tracks have; throws when they differ.
  virtual int CheckSynchronization(const ZIMCutTracks& iTracks);
  virtual void CreateResultingNuplets(int iDirection, const ZIMCutTracks& iTracks, ZIMListPtrZIMPointOnNuplet& iPoints,
                                      ZIMListPtrZIMTopRibNuplet& ioSections);

  // ---- Splitting edges. Sides are the operator's: kPositionInside, kPositionOutside and kPositionOnBorder.

  /// With the face's border, allowing for its gaps and for closed and flat pieces. A piece that a gap of the border
  /// takes whole is removed, and is not among the pieces: an edge taken whole has none.
  ZIMEdgePieces SplitEdge(ZIMEdge* iEdge, ZIMFace* iFace, ZIMPieceSides* oSides, ZIMLoop* iLoop = nullptr);
  /// The shortcut for an edge that lies wholly inside the face: it is recorded in the face whole, as the one piece.
  /// False, with nothing set, when the shortcut is off or does not apply; the placing of the edge's track against the
  /// border that the test read comes back for the classification to follow, nothing when it was not read or the edge
  /// has no p-curve on the face.
  bool SimpleSplitEdge(ZIMEdge* iEdge, ZIMFace* iFace, ZIMEdgePieces& oPieces, ZIMPieceSides* oSides,
                       std::optional<ZIMTrackOnFace>* oTrack = nullptr);
  /// With the face, and the faces of the domain on its surface that do not touch it. As with the face alone, a piece
  /// that a gap of the face's border takes whole is removed, and is not among the pieces.
  ZIMEdgePieces SplitEdgeWithFacesOnSurface(ZIMEdge* iEdge, ZIMSurface* iSurface, ZIMFace* iFace, ZIMDomain* iDomain,
                                            ZIMPieceSides* oSides, ZIMListPtrZIMCell* oFaces, ZIMLoop* iLoop,
                                            bool* oIsOtherFaceUsed);
  ZIMEdgePieces SplitEdge(ZIMEdge* iEdge, ZIMPointOnEdgeCurve* iPoint);
  /// At the vertices recorded on it; iMode is a ZIMTopologicalOperator::SplitCuttingMode.
  ZIMEdgePieces SplitCuttingEdge(ZIMFace* iFace, ZIMEdge* iEdge, ZIMPieceSides* oSides, int iMode, bool iCutAgain);
  /// The same for the single edge of a wire.
  ZIMEdgePieces SplitCuttingEdgeWithWorkingWire(ZIMWire* iWire);
  void MergeEdges(ZIMEdge* ioKept, ZIMEdge* iOther, bool iOpposite);
  /// Destroys and drops the closed pieces that mean nothing. False when one of them does mean something.
  bool ManageMixedSolutions(ZIMEdgePieces& ioPieces, ZIMPieceSides* ioSides);

  // ---- Cutting records of the tracks

  /// Records that the track stops on that border cell of its support; null withdraws the record.
  virtual void SetCutting(int iEnd, int iSupport, ZIMCell* iLinkCell);
  /// Whether that end of a confused track has such a record.
  bool GetCuttingStatus(int iEnd, int iSupport);
  /// Also takes kAllSupports.
  virtual void ReportCutting(int iSupport);
  void UnsetTrackCutting(int iSupport);
  /// Repeats on a new face the records that the track has on an old one. Unless both are given, the new one is the
  /// support's, and the old one comes from its loop extension, else from iExtension, else is the fallback.
  void SwitchCuttingOnSupport(int iSupport, ZIMLoopExtension* iExtension, ZIMFace* iFallbackOldFace,
                              ZIMFace* iOldFace = nullptr, ZIMFace* iNewFace = nullptr);

  // ---- Splitting the section

  /// Keeps the part before the parameter, and gives the caller the rest as a new section. That is null when a part
  /// would have no length; oEnd then tells at which end, or kBothDirections for both, and is kAtNoEnd otherwise.
  void SplitAtParam(const ZIMCrvParam& iParam, int iParamSupport, ZIMTopRibNuplet*& oSecond, int* oEnd = nullptr);
  /// Whether that would really cut the track of iSupport. The lists and the parameters have one entry per support.
  bool CheckSplitAtParamOnSupport(const ZIMCrvParam& iParam, int iParamSupport, int iSupport, int* oEnd = nullptr,
                                  ZIMListPtrZIMCell* ioBefore = nullptr, ZIMListPtrZIMCell* ioAfter = nullptr,
                                  std::vector<ZIMCrvParam>* ioParams = nullptr);
  /// Splits the track edge at the vertex, by default the end vertex, and answers it; null when there is nothing to
  /// split. oBeyond is null when an extra section takes it. The caller removes the working wire, which is null on
  /// entry.
  virtual ZIMVertex* SplitTrackOnSupport(int iEnd, int iSupport, ZIMCell*& oKept, ZIMCell*& oBeyond, ZIMWire*& ioWire,
                                         ZIMVertex* iVertex = nullptr, short* oKeptSide = nullptr,
                                         short* oBeyondSide = nullptr);

  // ---- Inclusion. Arrays have one entry per support, and a count is a number of solutions.

  /// Whether a contact of the tool lies on the geometric tracks. If so it becomes that end, and ioContacts holds the
  /// end vertices.
  virtual bool IncludeContact(int iEnd, int iContact, ZIMSupContacts& ioContacts, double iTolerance);
  /// The stretch of a curve within which a search of a track looked. A later search of the same curve of the same
  /// track, with nothing moved between, looks within it again instead of working it out.
  struct TrackRange {
    const ZIMCurve* curve = nullptr;
    bool usesEndParams = false;
    ZIMCrvLimits limits;
  };
  /// The places of a point on a track: mostly one, two about a closing point, which the list holds inside it.
  using TrackSolutions = ZIMInlineVector<ZIMCrvParam, 2>;
  /// Counts the places of the track at a point of the support, between the section's ends or the geometric track's.
  /// ioRange, when given, holds the stretch of the last search of this track and keeps this one's.
  int IsPointIncludedOnTrack(ZIMXParam& ioPoint, int iSupport, double iTolerance, TrackSolutions* oParams,
                             ZIMCurve** oCurve, bool iUseEndParams, TrackRange* ioRange = nullptr);
  /// The tolerance is a length. With iSnap, a parameter just outside the track is moved onto its end.
  bool IsParamInsideLimitsOfSolCurve(ZIMCrvParam& ioParam, ZIMCurve* iCurve, int iSupport, double iTolerance,
                                     bool iSnap);
  /// Settles the supports that have several solutions by the one on iReferenceTrack (from 0), when that can be trusted.
  void SelectIncludedPointUsingReport(int iReferenceTrack, std::span<int> ioCounts,
                                      std::span<const TrackSolutions> iSolutions, std::span<ZIMCrvParam> ioKept,
                                      int& ioTotal);
  /// Carries the reference parameter to the supports that have several solutions. False when one has none.
  bool SolveUnknownParam(std::span<ZIMCrvParam> ioKept, std::span<ZIMCurve*> ioCurves, std::span<const int> iCounts,
                         int iReferenceSupport);
  /// Makes the parameters agree when they are not one place of the section.
  void ManageErrorOnInclusion(const ZIMSupContacts& iContacts, std::span<ZIMCrvParam> ioKept,
                              std::span<ZIMCurve*> ioCurves, std::span<const int> iCounts, int iReferenceSupport,
                              int iEnd);
  /// Whether that end of the other section lies on these tracks (iSupport kEveryTrack), or on one. Unless iCutEnd is
  /// kAtNoEnd, this section's end iCutEnd moves there, except when it is at the far end and nothing would be left.
  bool IncludeEndNuplet(int iOtherEnd, ZIMTopRibNuplet* iOther, int iCutEnd,
                        std::vector<ZIMCrvParam>* oParams = nullptr, std::vector<ZIMCurve*>* oCurves = nullptr,
                        std::vector<ZIMVertex*>* oVertices = nullptr, bool* oIsAtFarEnd = nullptr,
                        bool iUseEndParams = false, int iSupport = kEveryTrack);
  /// The same on all tracks, with the parameter on one of them.
  bool IncludeEndNuplet(int iOtherEnd, ZIMTopRibNuplet* iOther, int iSupport, ZIMCrvParam& oParam);
  /// That form at the start and then at the end of the other section, whose second search of each track looks within
  /// the stretch of the first: nothing moves between them. A parameter not included is left as it was.
  std::array<bool, 2> IncludeEndsNuplet(ZIMTopRibNuplet* iOther, int iSupport, std::array<ZIMCrvParam, 2>& ioParams);
  /// Whether that end of the other section lies within this one, rather than joining it end to end.
  virtual bool Contains(int iOtherEnd, ZIMTopRibNuplet* iOther);

  // ---- Matching the edges of the body. ioDistance is the largest accepted, and a match lowers it.

  /// Whether the edge crosses the section's plane, at that share of its length, near the chord between the contacts. An
  /// empty ioBox gets the edge's box. oMeasure is the signed distance from the plane to the edge's middle.
  virtual bool EdgeMatching(ZIMEdge* iEdge, double& ioDistance, double& ioSecondDistance, double iRatio,
                            ZIMMathBox& ioBox, double& oMeasure, bool iExtended);
  /// The same at several places.
  virtual bool EdgeMatching(ZIMEdge* iEdge, double& ioDistance, double& ioSecondDistance);
  /// With iExtended, tracks that were shifted are allowed for.
  bool EdgeMatching(ZIMEdge* iEdge, double& ioDistance, double& ioSecondDistance, bool iExtended);
  /// The family's last word on a match, and on a miss. The arrays have one entry per rolling support.
  virtual bool CheckEdgeMatching(ZIMEdge* /*iEdge*/, ZIMMathPoint& /*ioOnEdge*/, int /*iNbRolling*/,
                                 const ZIMMathPoint* /*iPoints*/, const ZIMSurParam* /*iParams*/,
                                 const ZIMMathDirection* /*iNormals*/) {
    return true;
  }
  virtual bool CheckEdgeMatchingForShiftedTracks(ZIMEdge* /*iEdge*/, ZIMMathPoint& /*ioOnEdge*/, int /*iNbRolling*/,
                                                 const ZIMMathPoint* /*iPoints*/, const ZIMSurParam* /*iParams*/,
                                                 const ZIMMathDirection* /*iNormals*/) {
    return false;
  }
  /// Matching by adjacency alone; 0 when there is no match. The family gives the other arguments their meaning.
  virtual int EdgeMatchingTopo(ZIMEdge* /*iEdge*/, int, ZIMRawCollPV*, int*, int*, bool*, bool) { return 0; }
  /// Whether the ribbon must roll on that edge rather than cross it.
  virtual bool IsKeepEdge(ZIMEdge* /*iEdge*/) { return false; }
  /// The base throws.
  virtual bool IsIsoTopoSpecMatchingSet(int iSupport);

  // ---- Following a change of the body

  /// Replaces support cells and tracks by their images. Among several, those listed or outside the shell are passed
  /// over.
  virtual void UpdateWithJournal(ZIMQRXJournalList* iJournal, const ZIMListPtrZIMEdge& iExcluded, ZIMShell* iShell);
  /// The base throws.
  virtual void UpdateWithJournal(ZIMQRXJournalList* iJournal, ZIMSewingCompl& ioComplement);

  // ---- Auxiliary ribbons, which continue a support that ran out. The section owns each, with its macro tool.

  /// The ribbon that extrapolates the support along an edge, the end at which it stops, and its orientation.
  ZIMTopRib* GetExtrapolationEdgeRibbon(int iEnd, int iSupport, int* oRibEnd = nullptr,
                                        short* oOrientation = nullptr) const;
  /// The same, handing the ribbon to the caller.
  ZIMTopRib* StealExtrapolationEdgeRibbon(int iEnd, int iSupport, int* oRibEnd = nullptr,
                                          short* oOrientation = nullptr);
  /// A former ribbon is forgotten, not deleted; its contact cell is kept.
  void SetExtrapolationEdgeRibbon(int iEnd, int iSupport, ZIMTopRib* iRibbon, int iRibEnd, short iOrientation);
  /// Deletes it. False when it is kept because it is done.
  bool RemoveExtrapolationEdgeRibbon(int iEnd, int iSupport, bool iKeepIfDone);
  ZIMTopRibNuplet* GetLastExtrapolationEdgeNuplet(int iEnd, int iSupport, int* oIndex = nullptr) const;
  /// Whether that end meets the other section, by default the last one of the extrapolation.
  virtual bool QueryEdgeExtrapolationDone(int iEnd, int iSupport, ZIMTopRibNuplet* iOther = nullptr,
                                          int iOtherEnd = kAtNoEnd, bool iUseTopology = false);
  /// Where the extrapolation meets the support. A cell that does not lie on the support is not stored.
  void SetExtrapolationContactCell(int iEnd, int iSupport, ZIMCell* iCell, bool iIsFromRibbon,
                                   const ZIMCrvParam* iParam = nullptr, bool iSetParam = false);
  ZIMCell* GetExtrapolationContactCell(int iEnd, int iSupport, bool* oIsFromRibbon = nullptr) const;
  /// Writes neither output when no parameter is stored.
  void GetCrvParamOnExtrapolationContactCell(int iEnd, int iSupport, ZIMCrvParam& oParam, bool& oIsFound) const;
  /// Deletes the former one.
  void SetCompletionRibbon(int iEnd, ZIMTopRib* iRibbon);
  void DeleteCompletionRibbon(int iEnd);

  // ---- Families

  virtual bool IsSortOfBlendNuplet() const { return false; }
  virtual ZIMBothSidesDraftNuplet* CastInBothSidesDraftNuplet() { return nullptr; }
  virtual ZIMNtrlDrftRibNuplet* GetAsNtrlDrftRibNuplet() { return nullptr; }
  virtual ZIMReflectDrftRibNuplet* GetAsReflectDrftRibNuplet() { return nullptr; }
  /// The section as one of these families, or null: what a dynamic_cast answers, read from the section itself.
  virtual ZIMBlendNuplet* GetAsBlendNuplet() { return nullptr; }
  virtual ZIMIntRibNuplet* GetAsIntRibNuplet() { return nullptr; }
  virtual ZIMRlmNuplet* GetAsRlmNuplet() { return nullptr; }
  virtual ZIMRlmInNuplet* GetAsRlmInNuplet() { return nullptr; }
  virtual ZIMRlmOutNuplet* GetAsRlmOutNuplet() { return nullptr; }

  // ---- Checks, dumps and displays

  void Check() override;
  void Dump(ZIMQRXOutput& ioOut) override;
  int GetNbDumpLine() const { return GetDimension(); }
  void DumpLine(ZIMQRXOutput&, int /*iLine*/) const {}
  /// A new body, the caller's, with a copy of the track between the section's ends; null without track.
  ZIMBody* CreateBodyWithTrackOnSupport(int iSupport);
  /// Appends one for each support that is not out, guide edges apart.
  void CreateBodiesWithTracks(ZIMListPtrZIMBody& ioBodies);
  virtual int GetStandardDisplay() { return -1; }
  void ShowTrack(ZIMGeoFactory* iFactory = nullptr, ZIMQRXActivateDebug* iDebug = nullptr,
                 ZIMTopDbgAttribut* iColour = nullptr, ZIMTopRib* iRibbon = nullptr);
  /// Labelled by the supports alone.
  void ShowTrackWithTag(ZIMGeoFactory* iFactory = nullptr, ZIMQRXActivateDebug* iDebug = nullptr,
                        ZIMTopDbgAttribut* iColour = nullptr, ZIMTopRib* iRibbon = nullptr);
  /// Removes the listed geometry, by default what the section has displayed.
  void CleanDebug(ZIMListPtrZIMGeometry* ioShown = nullptr);

 protected:
  explicit ZIMTopRibNuplet(int iNbSupports);

  /// The position of that very object, or 0.
  int GetSuppIndex(const ZIMTopRibSupport* iSupport) const;
  /// Records an end vertex apart from the track, or drops it, and leaves the contact alone.
  void AddEndVertex(int iEnd, ZIMVertex* iVertex, int iSupport);
  /// For each section, a new one that runs the other way on a copy of its geometry.
  void CreateInvertedCloneNuplets(const ZIMListPtrZIMTopRibNuplet& iSections, ZIMListPtrZIMTopRibNuplet& ioClones);
  /// CutAgain on the pieces of one support, or of kAllSupports.
  void CutAgainWithSupports(ZIMCutTracks& ioTracks, int iSupport);
  /// The geometric section's ComputeMaxGap at that end.
  bool ComputeMaxGap(int iEnd, const ZIMMathSetOfLongs& iSupports, const ZIMMathSetOfVectors& iPoints,
                     const ZIMMathSetOfVectors& iTangents, const ZIMMathSetOfVectors& iNormals,
                     ZIMRawColldouble& oGaps) const;

 private:
  /// IncludeEndNuplet, whose searches of the tracks keep their stretches in ioRanges (one a support) when given.
  bool IncludeEndNupletWithin(int iOtherEnd, ZIMTopRibNuplet* iOther, int iCutEnd, std::vector<ZIMCrvParam>* oParams,
                              std::vector<ZIMCurve*>* oCurves, std::vector<ZIMVertex*>* oVertices, bool* oIsAtFarEnd,
                              bool iUseEndParams, int iSupport, std::vector<TrackRange>* ioRanges);
  /// The one-track form, its searches keeping their stretches in ioRanges.
  bool IncludeEndNupletWithin(int iOtherEnd, ZIMTopRibNuplet* iOther, int iSupport, ZIMCrvParam& oParam,
                              std::vector<TrackRange>* ioRanges);
  struct CachedContact {
    /// Referenced.
    ZIMCell* linkCell = nullptr;
    /// The host of the end vertex that led to the link cell, as the border rule gave it with that link; referenced.
    ZIMCell* upperLinkCell = nullptr;
    int type = kContactNotComputed;
    bool isConfused = false;
  };

  /// A contact on a modifiable link that the border rule read from the cutting records and the topology alone: the
  /// end vertex's own records, the boundary of the support cell and, where the vertex's records lead to no host of
  /// it, the records of their hosts. It holds while the section's end vertex, track and support cell are those it was
  /// read with, the vertex's records are unchanged (its guest record stamp), so is the boundary of the support cell
  /// (its shape stamp), and the link is still modifiable; a contact for which the hosts' records were read holds only
  /// while theirs are unchanged too (the latest of their guest record stamps). A new reading then gives the same
  /// contact.
  struct KeptContact {
    std::uint64_t vertexRecords = 0;
    std::uint64_t supportShape = 0;
    std::uint64_t hostRecords = 0;
    bool isSet = false;
    bool isThroughHosts = false;
    ZIMVertex* vertex = nullptr;
    ZIMCell* track = nullptr;
    ZIMCell* supportCell = nullptr;
    ZIMCell* linkCell = nullptr;
    ZIMCell* upperLinkCell = nullptr;
  };

  /// All that the section knows of one support.
  struct Slot {
    /// Kept in the slot, so that the support comes and goes with the section. The section's const reads hand it out
    /// for change, as they always have.
    mutable std::optional<ZIMTopRibSupport> support;
    /// The track, or for a vertex track an edge without curve that starts at it. The section is one of its users.
    ZIMEdge* track = nullptr;
    bool isVertexTrack = false;
    /// An edge without curve, bounded by the end vertices recorded apart, so that they follow merges like any other.
    ZIMEdge* endVertexEdge = nullptr;
    ZIMPerEnd<CachedContact> contacts;
    ZIMPerEnd<KeptContact> keptContacts;
    ZIMPerEnd<StateOfNuplet> relimStates{StateOfNuplet::kUnset, StateOfNuplet::kUnset};
    ZIMFace* conversionFace = nullptr;
    int conversionSide = kSolAny;
  };

  /// How one support is continued at one end.
  struct Extrapolation {
    /// Owned, unless it is a switch ribbon of the macro tool.
    ZIMTopRib* ribbon = nullptr;
    int ribbonEnd = kAtNoEnd;
    short orientation = kNoOrientation;
    ZIMCell* contactCell = nullptr;
    bool isContactFromRibbon = false;
    std::optional<ZIMCrvParam> contactParam;
  };

  Slot& SlotOf(int iSupport) { return _Slots[SlotPlace(iSupport)]; }
  const Slot& SlotOf(int iSupport) const { return _Slots[SlotPlace(iSupport)]; }
  int SlotIndex(int iSupport) const { return static_cast<int>(SlotPlace(iSupport)); }
  /// The place of support iSupport among the slots, from 0; throws kCodeBadSupportIndex outside them.
  std::size_t SlotPlace(int iSupport) const {
    // One comparison tells both ways out: below 1, the unsigned difference wraps past every size.
    const std::size_t place = static_cast<unsigned>(iSupport) - 1u;
    if (place >= _Slots.size()) [[unlikely]]
      ThrowInternalError(kCodeBadSupportIndex);
    return place;
  }
  /// The slot's support, or null when it has none yet.
  static ZIMTopRibSupport* SupportIn(const Slot& iSlot) { return iSlot.support ? &*iSlot.support : nullptr; }
  /// The bound of an edge that runs with the section, at one end of the section.
  static short BoundAt(int iEnd) { return iEnd == kAtStart ? kSideStart : kSideEnd; }
  /// For the data that reads any value other than -1 as the end.
  static int StartElseEnd(int iEnd) { return iEnd == kAtStart ? kAtStart : kAtEnd; }
  /// GetTrack and GetEndVertex on a slot already found.
  static ZIMCell* TrackIn(const Slot& iSlot) {
    if (!iSlot.isVertexTrack) return iSlot.track;
    ZIM_RETURN_IF_NULL(iSlot.track, nullptr);
    return iSlot.track->GetStartVertex();
  }
  ZIMVertex* EndVertexIn(const Slot& iSlot, int iEnd, bool* oIsFromTrack) const {
    ZIMVertex* recorded = iSlot.endVertexEdge ? iSlot.endVertexEdge->GetVertex(BoundAt(iEnd)) : nullptr;
    if (oIsFromTrack) *oIsFromTrack = !recorded;
    if (recorded) return recorded;
    if (!iSlot.isVertexTrack && iSlot.track)
      return iSlot.track->GetVertex(_Orientation * iEnd == kAtEnd ? kSideEnd : kSideStart);
    return ZIMCast<ZIMVertex>(TrackIn(iSlot));
  }
  /// The track of a slot and the end vertex of its contact at that end, as GetSupportContact gives them: a vertex
  /// track's own vertex, even where one is recorded apart; no vertex where the track has none.
  struct ContactEnd {
    ZIMCell* track;
    ZIMVertex* vertex;
  };
  ContactEnd ContactEndIn(const Slot& iSlot, int iEnd) const {
    ZIMCell* track = TrackIn(iSlot);
    return {track, iSlot.isVertexTrack || !iSlot.track ? ZIMCast<ZIMVertex>(track) : EndVertexIn(iSlot, iEnd, nullptr)};
  }

  // Ownership
  void DeleteExtrapolationRibbons();

  // Contacts
  /// Forgets the candidates found beyond that end of the support, as the forgetting of its contact does.
  void ClearSupCand(int iDirection, int iSupport);
  /// The cells and the kind of a support's contact at one end of the section.
  struct ContactParts {
    ZIMVertex* endVertex;
    ZIMCell* linkCell;
    ZIMCell* trackCell;
    ZIMCell* baseCell;
    int type;
    bool isConfused;
    ZIMCell* upperLinkCell;
  };
  /// The contact that GetSupContact gives, from the cache, the kept contact or the records, in that order; a contact
  /// worked out is cached or kept as it allows.
  ContactParts ReadSupContact(Slot& ioSlot, int iEnd, ZIMTopRibPropagation iMode, int iSupport);
  /// Works the contact out from the records and the topology.
  ContactParts ComputeSupContact(int iEnd, int iSupport);
  /// Writes the contact in place, as an assignment from a new contact would leave it: no master, and the vertex that
  /// oContact holds kept.
  static void WriteContact(const ContactParts& iParts, ZIMSupContact& oContact);
  /// The contact kept for that end in the slot, or null unless it is set and still holds. Its vertex, track and support
  /// cell are then the section's own.
  const KeptContact* HeldKeptContact(const Slot& iSlot, int iEnd) const;
  /// Keeps the contact that ComputeSupContact has just read from the records, with the stamps it holds under.
  void KeepContact(const ContactParts& iParts, KeptContact& oKept) const;
  void CopyContacts(const Slot& iFrom, int iSupport);
  /// Holds the upper link cell of the cached contact, releasing the one it held.
  void SetUpperLinkCell(int iEnd, ZIMCell* iCell, int iSupport);
  /// SetLinkCell on an entry already found.
  void SetLinkCellOf(CachedContact& ioCached, ZIMCell* iCell);
  /// Lets go of the link cells and upper link cells of all the cached contacts.
  void ReleaseContactCells();
  bool FindConfusdLinkCell(int iSupport, ZIMVertex* iVertex, ZIMCell* iSupportCell, ZIMTopRibSupport* iSupportObject,
                           ZIMCell* iTrack, ZIMCell*& oLink);
  void UpdateCuttingForPropagation(int iDirection, ZIMArrayOfNupletsLists& ioLists);

  // Cutting
  void CutTrackWithSupport(int iDirection, int iSupport, ZIMCutTrack& ioTrack, bool* oIsOtherFaceUsed);
  void CutEdgeWithFaceBorder(ZIMFace* iFace, ZIMEdge* iEdge, ZIMEdgePieces& ioPieces, ZIMPieceSides* ioSides);
  void UpdateInOutInfoOfTrack(int iFormerType, short iPieceSide, short iSplittingSide, bool iIsFlagged, int iDirection,
                              ZIMFace* iFace, ZIMEdge* iPiece, ZIMEdge* iSplittingEdge, int& oType);
  bool ClosedTrackShouldBeCut(const ZIMCutTracks& iTracks);
  void CutClosedTrack(int iDirection, int iSupport, ZIMCutTrack& ioTrack);
  void CutClosedEdge(ZIMEdge* iEdge, ZIMCutTrack& ioTrack);

  // Flat solutions, which touch a face at one vertex only
  bool FlattenVertexInFace(ZIMVertex* iVertex, ZIMFace* iFace, ZIMListPtrZIMCell* ioLinkCells, bool iApply);
  void ManageFlatSolutions(ZIMFace* iFace, const ZIMEdgePieces& iPieces, const ZIMPieceSides* iSides);
  void InsertDegeneratesForFlatSolutions(int iDirection, ZIMArrayOfNupletsLists& ioLists);

  // Places in the gap between a face and its neighbour
  bool IsVertexLocationInEdgeGap(ZIMFace* iFace, const ZIMSurParam& iLocation, ZIMEdge*& oEdge, ZIMCrvParam& oParam);
  /// Whether an edge of the face's loops, before the first that has no curve, has a gap: without one, no edge or point
  /// lies in a gap of that face.
  bool HasGapEdgeOn(const ZIMFace* iFace) const;
  /// When true, the pieces replace the edge; there are none when the gap absorbs it.
  bool IsEdgeLocationInEdgeGap(ZIMFace* iFace, ZIMEdge* iEdge, ZIMEdgePieces& oPieces, ZIMPieceSides& oSides);
  bool IsEdgeLocationInEdgeOverlap(ZIMFace* iFace, ZIMEdge* iEdge);

  void DisplayAsExtra();

  /// The slots of the usual two supports lie inside the section; those of more are made apart.
  std::array<Slot, 2> _UsualSlots;
  std::unique_ptr<Slot[]> _MoreSlots;
  std::span<Slot> _Slots;
  ZIMTopRibTool* _Tool = nullptr;
  /// Its place among the macro tool's sections.
  int _LinkIndex = 0;
  ZIMTopRibGeoNuplet* _GeoNuplet = nullptr;
  int _Orientation = 1;
  ZIMTopRibNuplet* _Clone = nullptr;
  /// Owned.
  ZIMPerEnd<ZIMTopRibNuplet*> _Extras;
  ZIMPerEnd<std::unique_ptr<ZIMTopRibNupletCand>> _Candidates;
  /// Empty until needed, then one entry per support.
  std::vector<ZIMPerEnd<Extrapolation>> _Extrapolations;
  /// Owned.
  ZIMPerEnd<ZIMTopRib*> _CompletionRibbons;
  ZIMListPtrZIMGeometry _DebugGeometry;
  ZIMPerEnd<bool> _IsSigma;
  ZIMPerEnd<bool> _IsOnExactInterpol;
  bool _IsTransition = false;
  bool _IsAlreadyCompleted = false;
  bool _IsSolLocked = false;
  bool _IsIsolated = false;
  /// Set by the border rule when its answer came from the records and the topology alone, with nothing changed.
  bool _IsContactFromRecords = false;
  /// Set with it unless the end vertex's own records gave the host: those of their hosts were read then, whether the
  /// caller asked for the upper link cell or not.
  bool _IsContactThroughHosts = false;
};

/// A section of the family, or null for null or a section of another family.
inline ZIMBlendNuplet* ToBlendNuplet(ZIMTopRibNuplet* iSection) {
  return iSection ? iSection->GetAsBlendNuplet() : nullptr;
}
inline const ZIMBlendNuplet* ToBlendNuplet(const ZIMTopRibNuplet* iSection) {
  return ToBlendNuplet(const_cast<ZIMTopRibNuplet*>(iSection));
}
inline ZIMIntRibNuplet* ToIntRibNuplet(ZIMTopRibNuplet* iSection) {
  return iSection ? iSection->GetAsIntRibNuplet() : nullptr;
}
inline const ZIMIntRibNuplet* ToIntRibNuplet(const ZIMTopRibNuplet* iSection) {
  return ToIntRibNuplet(const_cast<ZIMTopRibNuplet*>(iSection));
}
inline ZIMRlmNuplet* ToRlmNuplet(ZIMTopRibNuplet* iSection) { return iSection ? iSection->GetAsRlmNuplet() : nullptr; }
inline const ZIMRlmNuplet* ToRlmNuplet(const ZIMTopRibNuplet* iSection) {
  return ToRlmNuplet(const_cast<ZIMTopRibNuplet*>(iSection));
}
inline ZIMRlmInNuplet* ToRlmInNuplet(ZIMTopRibNuplet* iSection) {
  return iSection ? iSection->GetAsRlmInNuplet() : nullptr;
}
inline ZIMRlmOutNuplet* ToRlmOutNuplet(ZIMTopRibNuplet* iSection) {
  return iSection ? iSection->GetAsRlmOutNuplet() : nullptr;
}
