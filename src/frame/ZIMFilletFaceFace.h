#pragma once

#include <vector>

#include "frame/ZIMRibInit.h"
#include "topology/ZIMBody.h"

class ZIMArrayOfNupletsLists;
class ZIMBlendRib;
enum class ZIMStartExtension;

/// One initial solution of a face-face initialisation: the sections of one packet of a solution list, and where the
/// usable ones lie. Start and End index the record's own list, 0 for none; First and Last are the packet's range in the
/// solution list it was cut from. Rib is the ribbon made from it, null until then; Origin the number of the record of
/// the second list that it belongs to. The sections are the record's until a ribbon takes them.
struct ZIMFaceFaceInit {
  ZIMListPtrZIMTopRibNuplet Sections;
  int Start = 0;
  int End = 0;
  int First = 0;
  int Last = 0;
  ZIMTopRib* Rib = nullptr;
  int Origin = 0;
};

/// The constant face-face fillet between two lists of faces, and the base of the tritangent, hold-curve, two-distance
/// and variable face-face initialisations (built with radius 0). It finds the first sections of the ribbon between the
/// two supports, cuts the solutions into records, chooses the record that starts the ribbon (record 0 of the init
/// records) and keeps the others for later ribbons.
///
/// It copies the face lists and orientations that it is given, and refers to the bodies and domains. It owns the
/// sections of its records until ribbons take them, and, like every initialisation, its macro tool and ribbons. The
/// record operations are virtual and work on the records given, so that an initialisation that keeps records of its own
/// runs them too. Supports are 1 and 2; the records count from 0.
class ZIMFilletFaceFace : public ZIMRibInit {
 public:
  /// Answers of RibbonAnalysis.
  static constexpr int kNoRecord = 0;
  static constexpr int kRecordsFromIn = 1;
  static constexpr int kRecordsFromSecondTest = 2;

  /// Copies the lists; in skin mode when a support is an open shell.
  ZIMFilletFaceFace(double iRadius, ZIMBody* iWorkingBody, ZIMBody* iBody1, ZIMDomain* iDomain1,
                    const ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2, ZIMDomain* iDomain2,
                    const ZIMListPtrZIMFace* iFaces2, ZIMQRXJournalList* iJournal, const ZIMRawCollint* iOrientations,
                    ZIMBody::ZIMPropagationTypePr3 iPropagation);
  /// Deletes the sections that the records still hold.
  ~ZIMFilletFaceFace() override;

  // ---- Running ------------------------------------------------------------------------------------------------------

  /// InitLocals; a FilCstMacroTool and a blend ribbon, set up as the edge-fillet initialisation sets them; InitStep2.
  bool Init() override;
  /// The bodies and domains of supports 1 and 2, two entries each; missing orientations point each support towards
  /// the other.
  void InitLocals(ZIMListPtr<ZIMListPtrZIMCell>& ioSupports, ZIMListPtrZIMBody& oBodies, ZIMListPtrZIMDomain& oDomains,
                  ZIMRawCollint& ioOrientations);
  /// The initial search on the face lists, in ribbon order; the selection of the records, false when there is no
  /// second record; PostProcessInits; the best selection; the current ribbon takes record 0, and its ends are trimmed.
  /// A solution that is not continuous cleans every record and throws "TopOpIntRibbonInitialization".
  bool InitStep2(ZIMListPtr<ZIMListPtrZIMCell>& iFaceLists, int iFlag);
  /// Nothing here.
  virtual void PostProcessInits();
  /// Whether the ribbon is one continuous solution; true here.
  virtual bool ContinuousRibbonSolution(int iValue, ZIMBlendRib* iRib);
  virtual bool ContinuousRibbonSolution(ZIMBlendRib* iRib);

  // ---- The records --------------------------------------------------------------------------------------------------

  /// The records of one solution list, from its packets: kRecordsFromIn, kRecordsFromSecondTest or kNoRecord.
  virtual int RibbonAnalysis(ZIMListPtrZIMTopRibNuplet& iSections, std::vector<ZIMFaceFaceInit>& oPackets);
  /// Appends the records of every solution list to ioInits, with one second record per list that gave some; records
  /// of the second test only when no list gave records from in sections. oSecondTest, when given, says whether they
  /// came from it. The sections of lists that give nothing are deleted.
  virtual void InitsSelection(ZIMArrayOfNupletsLists& ioLists, std::vector<ZIMFaceFaceInit>& ioInits,
                              std::vector<ZIMFaceFaceInit>& ioSeconds, bool* oSecondTest);
  /// Adds the records of the packets of list iList, and its second record.
  virtual void UpdateInits(int iList, ZIMArrayOfNupletsLists& ioLists, const std::vector<ZIMFaceFaceInit>& iPackets,
                           std::vector<ZIMFaceFaceInit>& ioInits, std::vector<ZIMFaceFaceInit>& ioSeconds);
  /// Cuts the list into one record per packet; a section that an earlier packet took is cloned.
  virtual void UpdateSecondInitList(std::vector<ZIMFaceFaceInit>& ioSeconds,
                                    const std::vector<ZIMFaceFaceInit>& iPackets, std::vector<ZIMFaceFaceInit>& ioInits,
                                    ZIMListPtrZIMTopRibNuplet& iList);
  /// The first record whose first section lies on supports that no other record's first section shares; -1 for none.
  virtual int GetSingleSolutionIndex(std::vector<ZIMFaceFaceInit>& iInits);
  /// Exchanges records 0 and iIndex; nothing for an index outside 1 .. size - 1.
  virtual void SwapInitSelection(int iIndex, std::vector<ZIMFaceFaceInit>& ioInits);
  /// Moves the single solution, if any, to record 0.
  virtual void GetBestInitSelection(std::vector<ZIMFaceFaceInit>& ioInits);
  /// The current ribbon takes the sections of record 0.
  virtual void UpdateCurrentRib(std::vector<ZIMFaceFaceInit>& ioInits);
  /// Deletes the sections of every record but record 0.
  virtual void CleanAllInits(std::vector<ZIMFaceFaceInit>& ioInits);
  /// Deletes the sections of record iIndex.
  virtual void CleanInits(int iIndex, std::vector<ZIMFaceFaceInit>& ioInits);
  /// Moves the ribbon's ends off its degenerated in-sections, never past each other.
  virtual void UpdateStartAndEndOfInit(ZIMBlendRib* iRib);

  // ---- Later ribbons ------------------------------------------------------------------------------------------------

  /// True when the two supports are different shells.
  bool MultipleRibbonsAllowed() override;
  void StillValidInitalSolution(int& ioIndex) override;
  /// The first record after 0 whose sections no propagated ribbon contains; those contained are cleaned. 0 for none.
  void StillValidInitalSolutionWithSpecifiedInitList(int& oIndex, std::vector<ZIMFaceFaceInit>& ioInits);
  /// A ribbon made of record iIndex.
  ZIMTopRib* GetNewInitialRibbon(int iIndex) override;
  /// The tracks of the records' sections, as wires.
  void CreateWires(ZIMListPtrZIMDomain& ioWires) override;
  void CreateWiresWithSpecifiedInitList(ZIMListPtrZIMDomain& ioWires, const std::vector<ZIMFaceFaceInit>& iInits);

  // ---- The request: the two face lists
  // -------------------------------------------------------------------------------

  /// Appends the two face lists, in ribbon order.
  void GetSupports(ZIMListPtr<ZIMListPtrZIMCell>& ioSupports);
  void GetListOfInitCells(ZIMListPtrZIMCell& ioCells) override;
  int IsInitCell(ZIMCell* iCell) override;
  void GetAllInitialBodies(ZIMListPtrZIMBody& ioBodies) override;
  double GetRadius() override { return _Radius; }
  void Update(ZIMQRXJournalList* iJournal) override;
  void UpdateSupports(ZIMListPtrZIMBody* iOldBodies, ZIMBody* iNewBody, ZIMListPtrZIMDomain* iOldDomains,
                      ZIMListPtrZIMDomain* iNewDomains) override;

 protected:
  double _Radius;
  ZIMBody* _Body1;
  ZIMDomain* _Domain1;
  ZIMListPtrZIMFace _Faces1;
  ZIMBody* _Body2;
  ZIMDomain* _Domain2;
  ZIMListPtrZIMFace _Faces2;
  ZIMRawCollint _Orientations;
  ZIMBody::ZIMPropagationTypePr3 _PropagationType;
  /// Record 0 is the chosen start.
  std::vector<ZIMFaceFaceInit> _Inits;
  std::vector<ZIMFaceFaceInit> _SecondInits;
  /// False when the orientations are known.
  bool _OrientationTuning = true;
  /// What the initial search may extend.
  ZIMStartExtension _InitialSearch{};
};
