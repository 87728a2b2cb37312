#pragma once

#include <memory>

#include "frame/ZIMSupContact.h"
#include "relimitation/ribbons/extrapolation_candidates.h"
#include "ribbon/intersection/ZIMIntRibNuplet.h"

class ZIMRlmRib;
class ZIMRlmTool;
class ZIMSewingCompl;
struct ZIMTopSharpness;

/// A section of a relimitation ribbon. Of its two supports one is the skin support, a face of the skin being trimmed,
/// and the other the relimiting support, the face that trims it; the macro tool says which is which, and the track is
/// where they meet. An in-section lies on a face of the relimiting shell (ZIMRlmInNuplet, type 1), an out-section on a
/// support made by completion (ZIMRlmOutNuplet, type 2).
///
/// Per end it keeps how the ribbon is to be completed there: the extrapolation candidates, the contacts that the
/// extrapolation starts from, a contact on a loop extension, and the ribbon that the relimitation switches to. It owns
/// all that but the ribbons; the owner ribbon and the initial support cell are not owned either.
///
/// Only the relimitation tool makes them. A side other than -1 stands for +1, except where an operation says that it
/// throws. The role accessors, and every operation that needs the tool, throw the ribbon internal error without one.
class ZIMRlmNuplet : public ZIMIntRibNuplet {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmNuplet);

  /// Its relimitation type.
  static constexpr int kRlmIn = 1;
  static constexpr int kRlmOut = 2;

  ZIMRlmNuplet(const ZIMRlmNuplet&) = delete;
  ZIMRlmNuplet& operator=(const ZIMRlmNuplet&) = delete;
  /// Destroys the extrapolation data of both ends; the switch ribbons are left alone.
  ~ZIMRlmNuplet() override;

  // ---- Kind and roles of the supports

  /// kRlmIn or kRlmOut.
  virtual int GetRlmType() const = 0;
  ZIMRlmNuplet* GetAsRlmNuplet() override { return this; }
  /// The macro tool's skin-to-relimit index, 1 or 2; 0 when the tool has no macro tool.
  int GetSkinIndex() const;
  /// 3 minus the skin index.
  int GetRlmIndex() const;
  /// The cells of those supports, which must be faces (else kCodeImpossibleState); a null cell is reported.
  ZIMFace* GetSkinFace() const;
  ZIMFace* GetRlmFace() const;
  /// The initial face of the relimiting support's loop extension, else its face, else null.
  ZIMFace* GetRlmInitFace() const;

  // ---- Copies

  /// The intersection section's duplication, then the initial support cell and the two flags. The extrapolation data,
  /// the contacts, the switch ribbons and the owner are not copied. A null source is reported.
  void DuplicateContents(ZIMTopRibNuplet* iFrom) override;

  // ---- Completion of an end

  /// Whether the end needs no completion on that support. oFlag, when given, is cleared; the out-section sets it when
  /// the end is complete because its contact lies on the way to the extrapolation vertex.
  virtual bool IsComplete(int iSide, int iSupport, bool* oFlag = nullptr);
  /// Prepares the completion of an end, and gives its extrapolation edge ribbon, which stays recorded on the section,
  /// with that ribbon's end and kind (kind kNoOrientation without ribbon). oOnOtherEnd says that the extrapolation
  /// vertex is the other end's contact, and that nothing was done.
  virtual void Complete(int iSide, int iSupport, bool iMakeRibbon, ZIMRlmRib*& oRib, int& oRibEnd, short& oKind,
                        bool& oOnOtherEnd) = 0;
  /// Undoes the completion of an end; always true.
  virtual bool UnsetCompletion(int /*iSide*/, int /*iSupport*/) { return true; }

  // ---- Extrapolation data of each end

  /// The end's candidates; null when it has none, unless iCreate makes an empty set.
  ZIMExtrapolationCandidates* GetExtrapolationCandidates(int iSide, bool iCreate);
  /// Replaces the end's candidates, and empties the lists that go with them.
  void SetExtrapolationCandidates(int iSide, std::unique_ptr<ZIMTopRibSupCand> iCandidates);
  /// Deletes the candidates, their lists and the contacts for extrapolation of that end.
  void DestroyExtrapolData(int iSide);
  /// The end contacts, one per support, from which the extrapolation starts; null when there are none.
  ZIMSupContacts* GetContactForExtrapolation(int iSide) const { return _ContactsForExtrapolation[iSide].get(); }
  /// A copy of them for the caller; null when there are none.
  std::unique_ptr<ZIMSupContacts> CopyContactForExtrapolation(int iSide) const;
  void SetContactForExtrapolation(int iSide, std::unique_ptr<ZIMSupContacts> iContacts);
  /// A contact recorded on a loop extension, with its flag; of the end +1, or else of the start.
  void SetContactOnLoopExtension(int iSide, const ZIMSupContact& iContact, bool iFlag);
  const ZIMSupContact& GetContactOnLoopExtension(int iSide, bool* oFlag = nullptr) const;

  // ---- The ribbon that the relimitation switches to at an end, which is not owned. A side other than -1 and +1
  // throws kCodeBadDirection.

  /// A switch side other than -1, 0 and +1 throws kCodeImpossibleState.
  void SetSwitchRibbon(int iSide, ZIMTopRib* iRibbon, int iSwitchSide);
  ZIMTopRib* GetSwitchRibbon(int iSide, int* oSwitchSide = nullptr) const;
  void SetCompleteForSwitch(int iSide, bool iIsComplete);
  bool GetCompleteForSwitch(int iSide) const;
  /// Whether a switch ribbon of the macro tool runs on the support's cell. For each such ribbon, at its first section
  /// on that cell, the given lists get the ribbon, its side, the section's index and the support's index there.
  bool HasSwitchRibbon(int iSupport, ZIMListPtrZIMTopRib* oRibs = nullptr, ZIMRawCollint* oSides = nullptr,
                       ZIMRawCollint* oNupletIndices = nullptr, ZIMRawCollint* oSupportIndices = nullptr);

  // ---- Marks

  /// The support cell that the relimitation started from.
  void SetInitialSuppCellForRlm(ZIMCell* iCell) { _InitialSuppCell = iCell; }
  ZIMCell* GetInitialSuppCellForRlm() const { return _InitialSuppCell; }
  void SetOwnerRib(ZIMRlmRib* iRibbon) { _OwnerRib = iRibbon; }
  ZIMRlmRib* GetOwnerRib() const { return _OwnerRib; }
  /// The section lies on an extrapolation edge ribbon.
  void SetIsExtrapolationNuplet() { _IsExtrapolationNuplet = true; }
  bool IsExtrapolationNuplet() const { return _IsExtrapolationNuplet; }
  /// Its track goes to the sewing as an extrapolation edge that is not simplified.
  void SetNoSimplif() { _NoSimplification = true; }
  bool DoNoSimplif() const { return _NoSimplification; }
  int GetStandardDisplay() override { return 1; }

  // ---- Services

  /// The sharpness between the two supports where the track ends: kind and convexity, both 0 when undetermined or when
  /// the track on support 1 is not an edge. Support cells that are not faces throw kCodeBadDirection.
  void EvalSharpness(int iSide, ZIMTopSharpness& oSharpness);
  /// At both ends, merges the skin contact's end vertex into the vertex that it links to.
  void MergeEndVertexWithLinkCell();
  /// Whether the end iSide lies on the track of the other section at its end iOtherSide (0: the opposite of iSide), on
  /// the support (out of range: on any). oContact gets the contact on the first support examined.
  bool IsOnTrack(int iSide, ZIMTopRibNuplet* iOther, int iOtherSide, int iSupport, ZIMSupContact* oContact = nullptr);
  /// Which of the two track ends, on support 1, the other section shares; true when one is.
  bool HasCommonExtremity(ZIMRlmNuplet* iOther, bool& oAtEnd, bool& oAtStart) const;
  /// Whether the track is an unstable tangent solution at that end, the two supports facing each other there.
  bool IsTangentDesign(int iSide);

  // ---- Computation and following the body

  /// Grades each start of the tool, its start contacts and its exits, by topology and mathematics; moves a start that
  /// is not on both surfaces along a border edge. False only on a null, which is reported.
  bool ComputeInitAndExitData(int iDirection) override;
  /// From a level on, an out-section matches its track against the edge both ways; otherwise the base's matching.
  bool EdgeMatching(ZIMEdge* iEdge, double& ioDistance, double& ioSecondDistance) override;
  using ZIMIntRibNuplet::EdgeMatching;
  /// Follows the journal for tracks and support cells; a track lost on a loop extension leaves the sewing of every
  /// complementary face. Several images of the old track or cell throw kCodeBadDirection.
  void UpdateWithJournal(ZIMQRXJournalList* iJournal, ZIMSewingCompl& ioComplement) override;
  using ZIMIntRibNuplet::UpdateWithJournal;

 protected:
  ZIMRlmNuplet();

  /// The relimitation tool of the section; without one, the ribbon internal error.
  ZIMRlmTool& GetRlmTool() const;

  /// One value for each side of the section: -1 has the first, every other value the second.
  template <class T>
  struct PerSide {
    T atStart{};
    T atEnd{};

    T& operator[](int iSide) { return iSide == kAtStart ? atStart : atEnd; }
    const T& operator[](int iSide) const { return iSide == kAtStart ? atStart : atEnd; }
  };

 private:
  /// Moves the start of a support onto the other support's surface along a border edge of its face; oSection stays
  /// null. ioParams has one entry per support.
  bool ReportOnNextByEdge(int iSupport, ZIMSupContacts& ioContacts, ZIMXParam* ioParams, ZIMRlmNuplet*& oSection);
  /// Step of ComputeInitAndExitData, for a start that lies on one surface only: moves it along the border edge through
  /// which a contact leaves, the contact that leaves by its own end vertex first when both lie on a border. False when
  /// no move succeeds; true when none is needed.
  bool MoveStartAlongBorder(ZIMSupContacts& ioContacts, ZIMXParam* ioParams);
  /// The image of the track in the journal, or null.
  ZIMCell* GetNewTrackFromJournal(ZIMQRXJournalList* iJournal, int iSupport);
  /// The image of the support cell that carries the new track, or null.
  ZIMCell* GetNewSuppCellFromJournal(ZIMQRXJournalList* iJournal, ZIMTopRibSupport* iSupport, ZIMCell* iNewTrack);

  PerSide<ZIMExtrapolationCandidates> _ExtrapolationCandidates;
  PerSide<std::unique_ptr<ZIMSupContacts>> _ContactsForExtrapolation;
  ZIMCell* _InitialSuppCell = nullptr;
  bool _NoSimplification = false;
  /// Unlike the other per-side data, +1 has the second entry and every other side the first.
  ZIMPerEnd<ZIMSupContact> _ContactsOnLoopExtension;
  ZIMPerEnd<bool> _IsOnLoopExtension;
  bool _IsExtrapolationNuplet = false;
  ZIMRlmRib* _OwnerRib = nullptr;
  ZIMPerEnd<ZIMTopRib*> _SwitchRibbons;
  ZIMPerEnd<int> _SwitchSides;
  ZIMPerEnd<bool> _IsCompleteForSwitch;
};
