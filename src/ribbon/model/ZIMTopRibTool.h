#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "frame/ZIMSupContact.h"
#include "math/ZIMMathDirection.h"
#include "ribbon/model/ZIMXParam.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMVertexIterator.h"

class ZIMRlmTool;

/// A ribbon's factory of sections and its memory from one step to the next: the previous section, and the contacts
/// that the next one may start from and stop at. Each family derives its own, which the macro tool makes and owns.
///
/// Contact kInitContact is the start. The exits count from 1: the tool's own if it has any, else the macro tool's exit
/// sections followed by its exit contacts.
class ZIMTopRibTool : public ZIMTopRibObject {
 public:
  /// The list of bodies, which is the macro tool's, is referred to; the list of domains is copied.
  ZIMTopRibTool(ZIMTopRibMacroTool* iMacroTool, ZIMBody* iBody, const ZIMListPtrZIMBody& iSupportBodies,
                const ZIMListPtrZIMDomain& iDomains);
  ZIMTopRibTool(const ZIMTopRibTool&) = delete;
  ZIMTopRibTool& operator=(const ZIMTopRibTool&) = delete;
  ~ZIMTopRibTool() override;

  /// The tool as a relimitation tool, or null: what a dynamic_cast answers, read from the tool itself.
  virtual ZIMRlmTool* GetAsRlmTool() { return nullptr; }

  /// Makes the tool ready for another ribbon: forgets the previous section, the contacts and the last walk.
  virtual void Clear();

  // Context

  /// A null one is reported.
  ZIMTopRibMacroTool* GetMacroTool() const {
    ZIM_RETURN_IF_NULL(_MacroTool, nullptr);
    return _MacroTool;
  }
  ZIMBody* GetCreationBody() const { return _Body; }
  ZIMBody* GetSupportBody(int iSupport) const { return _SupportBodies[iSupport]; }
  ZIMDomain* GetSupportDomain(int iSupport) const { return _SupportDomains[iSupport]; }
  virtual void UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew);

  // Supports: the macro tool's answers, or 0 without one

  virtual int GetNbRollingSupp() const;
  virtual int GetNbGuideSupp() const;
  virtual int GetNbSupports() const { return GetNbGuideSupp() + GetNbRollingSupp(); }
  virtual int GetPosRolling(int iRank) const;
  virtual int GetPosGuide(int iRank) const;

  // Making sections. A new section or geometric section is the caller's.

  /// An empty section of the family.
  virtual ZIMTopRibNuplet* CreateNuplet() = 0;
  /// The same with copies of the supports. It has no tool yet.
  ZIMTopRibNuplet* CreateNuplet(const ZIMListPtrZIMTopRibSupport& iSupports);
  ZIMTopRibNuplet* CloneNuplet(ZIMTopRibNuplet* iSection);
  virtual ZIMTopRibGeoNuplet* CloneGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) = 0;
  virtual std::unique_ptr<ZIMTopRibNupletCand> CreateNupletCand(int iDirection, ZIMTopRibNuplet* iSection);

  // How the family computes

  /// A quick test; false says that no section can lie on these supports.
  virtual bool DoBoxesIntersect(const ZIMListPtrZIMTopRibSupport& /*iSupports*/) { return true; }
  /// Whether raw tracks run on beyond their contacts, so that the rest may be kept as extra sections.
  virtual bool MustCreateExtraNuplet() { return false; }
  /// Whether a closed track is cut in two.
  virtual bool CutClosedEdge() { return false; }
  virtual bool QueryExtrapolSupportSurface(int /*iSupport*/) { return false; }
  /// The support whose extent the other is extended to; 0 for none.
  virtual int GetIndexOfSupportWithBigBox() { return 0; }
  /// For a section whose supports are edges and that rolls on that track edge, the face that the family records as the
  /// base of its contacts; null when it records none, as here.
  virtual ZIMFace* GetBaseFaceOfEdgeTrack(const ZIMEdge* /*iTrack*/) const { return nullptr; }

  // The previous section, which is not owned

  ZIMTopRibNuplet* GetPrevNuplet() const { return _PrevNuplet; }
  virtual void SetPrevNuplet(ZIMTopRibNuplet* iSection) { _PrevNuplet = iSection; }
  /// Its geometric section, when that is not locked and the given section lies on the same geometry; else null.
  virtual ZIMTopRibGeoNuplet* ReUsePrevSol(ZIMTopRibNuplet* iSection);
  /// Its candidates; null without previous section.
  ZIMTopRibNupletCand* GetCandidates(int iDirection) const;

  // Start and exit contacts

  /// One contact, and optionally one direction, per support. Throws when the tool has other start contacts already.
  void SetInitContact(ZIMSupContacts iContacts, std::vector<ZIMMathDirection> iDirections = {});
  /// Null when there are none; so are the directions.
  ZIMSupContacts* GetInitContact(const std::vector<ZIMMathDirection>** oDirections = nullptr);
  /// Answers the index of the new exit.
  int SetExitContact(ZIMSupContacts iContacts, bool iIsValid);
  virtual int GetNbExitContact();
  /// That contact, restated on the supports of the section; false when it cannot be. oContacts has one entry per
  /// support.
  bool GetContacts(int iContact, int iDirection, ZIMTopRibNuplet* iSection, ZIMSupContacts& oContacts,
                   bool* oIsFromSection = nullptr);
  /// Replaces a vertex in the start, the exits and the previous section.
  void UpdateExit(ZIMVertex* iOld, ZIMVertex* iNew, int iNbSupports);
  /// Where the contact lies on the support. Those of one contact follow one another in memory. When the number of exits
  /// grows, all are emptied and the pointers given out are void.
  ZIMXParam* GetContactXParam(int iContact, int iSupport = 1);

  // Quality of the contacts: kQuality bits, which are only ever added

  void SetTopQuality(int iContact, bool iIsGood);
  void SetMathQuality(int iContact, bool iIsGood);
  void SetSingular(int iContact, bool iIsSingular);
  void SetStatus(int iContact, bool iIsValid);
  int GetQuality(int iContact) const;
  void GetQuality(int iContact, bool& oIsTopological, bool& oIsMathematical, bool& oIsSingular, bool& oIsValid) const;
  /// The contacts that are good topologically but not mathematically.
  int GetNbNotValidMathContact();

  // Marks of the start on each support. A support out of range is reported.

  /// Also clears the other mark.
  void SetInitContactIsOut(int iSupport, bool iIsOut);
  bool GetInitContactIsOut(int iSupport) const;
  void SetNeedUVSwitch(int iSupport, bool iIsNeeded);
  bool GetNeedUVSwitch(int iSupport) const;

  // The cells round an edge or a vertex, with those that the parting element and a loop extension add

  /// Appends the edge and its faces.
  void GetAdjacentCells(ZIMBody* iBody, ZIMEdge* iEdge, ZIMFace* iFace, ZIMListPtrZIMEdge& ioEdges,
                        ZIMListPtrZIMFace& ioFaces, ZIMLoopExtension* iExtension);
  /// The edges and faces in turning order from the start; a null entry marks a hole. The last walk is reused for the
  /// same vertex and, with iCompareStart, the same start. The iterator stays the tool's, and may be null.
  ZIMVertexIterator* GetAdjacentCells(ZIMBody* iBody, ZIMVertex* iVertex, bool iCompareStart, ZIMEdge* iStartEdge,
                                      ZIMFace* iStartFace, bool iOneSideOnly, int iSupport, ZIMListPtrZIMEdge& oEdges,
                                      ZIMListPtrZIMFace& oFaces, ZIMLoopExtension* iExtension);
  /// Reverses the walk from that position on; 0 does nothing.
  void InvertAdjacentCells(int iFrom);
  /// Joins the end of the walk to the start face and reverses it from that position on, or drops that stretch.
  void CloseAdjacentCells(int iFrom, ZIMTopologicalOperator& iOperator);
  void ClearVertexIterator();

  // Questions passed on to the macro tool. A missing one is reported, and the answer is neutral.

  int GetNbCuttingEdges(ZIMFace* iFace) const;
  ZIMEdge* GetCuttingEdge(ZIMFace* iFace, int iEdge, short* oSide = nullptr, bool* oFlag = nullptr) const;
  bool IsACuttingEdge(ZIMFace* iFace, ZIMEdge* iEdge, short& oSide) const;
  int GetSideToKeep(int iSupport) const;
  int AddExtrSurfAndLimits(ZIMSurface* iSurface, const ZIMSurLimits& iLimits);
  /// Whether it is the link cell of a junction.
  bool IsGoodLinkCell(ZIMCell* iCell) const;
  int GetCurrentRibDepthLevel() const;
  void SetCurrentRibDepthLevel(int iLevel);
  bool QueryDoTouch() const;
  void SetNeedForUpdateTouchOnShells(bool iIsNeeded);
  bool IsUpdateTouchOnShellsNeeded() const;

 protected:
  /// Restates each contact on the support of iTo, first reading them from that end of iFrom if it is given.
  virtual bool BuildContacts(ZIMTopRibNuplet* iFrom, ZIMTopRibNuplet* iTo, int iDirection, ZIMSupContacts& ioContacts);

  ZIMTopRibMacroTool* _MacroTool;
  ZIMBody* _Body;
  const ZIMListPtrZIMBody& _SupportBodies;
  ZIMListPtrZIMDomain _SupportDomains;
  ZIMTopRibNuplet* _PrevNuplet = nullptr;
  /// Empty when there are none.
  ZIMSupContacts _InitContacts;
  std::vector<ZIMMathDirection> _InitDirections;
  std::vector<ZIMSupContacts> _ExitContacts;
  /// Counted on demand.
  std::optional<int> _NbExitContacts;
  /// For the families' own use.
  ZIMListPtrZIMCell _Cells;

 private:
  struct StartMarks {
    bool isOut = false;
    bool needsUVSwitch = false;
  };

  /// The last walk round a vertex. Face i and edge i belong together.
  struct VertexWalk {
    ZIMBody* body = nullptr;
    ZIMVertex* vertex = nullptr;
    ZIMEdge* startEdge = nullptr;
    ZIMFace* startFace = nullptr;
    bool isOneSideOnly = false;
    /// The tool's kept turn round the vertex, started at the walk's start; null when the walk followed an extension.
    ZIMVertexIterator* iterator = nullptr;
    ZIMListPtrZIMEdge edges;
    ZIMListPtrZIMFace faces;
  };

  class VertexWalker;

  bool RestateContact(const ZIMTopRibSupport& iSupport, ZIMSupContact& ioContact);
  void AddQuality(int iContact, int iBits);
  bool HasStartMarks(int iSupport) const { return iSupport >= 1 && iSupport <= static_cast<int>(_StartMarks.size()); }

  /// By contact index.
  std::vector<int> _Qualities;
  /// One row per contact, one column per support.
  std::vector<ZIMXParam> _ContactParams;
  /// One per support, held inside the tool, of which the ribbons make dozens.
  ZIMInlineVector<StartMarks, kMaxNbSupports> _StartMarks;
  VertexWalk _Walk;
  /// The turn of the last walk, kept by its vertex, body and clocks: a walk round the same vertex from another start,
  /// as for the other support of a section whose tracks both end there, starts it again where it was built anew.
  ZIMKeptRadialIterator _Turn;
};

/// A relimitation tool, or null for null or a tool of another family.
inline ZIMRlmTool* ToRlmTool(ZIMTopRibTool* iTool) { return iTool ? iTool->GetAsRlmTool() : nullptr; }
