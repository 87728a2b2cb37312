#pragma once

#include <array>

#include "fillet/ends/ZIMSmartRibEnd.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

class ZIMBlendRib;
class ZIMParting;
class ZIMQRXJournalList;
class ZIMTopCornerVy2;

/// The ribbon-end strategy of a fillet that runs into a smart cross-parting element: the end is closed on the
/// parting's faces rather than on the body. The analysis finds where each track reaches the parting (the parting
/// contacts: a last section, a parting vertex, the parting edge there), then builds the closing edges: on a parting
/// shell common to both supports, a corner of the adjusted fillet radius between two chains of that shell's smooth
/// border edges; otherwise, or when the chains do not meet, the border edges of the parting faces on the support's
/// side. Each side is then smoothed towards its target vertex, edge and face, and the relimitation relimits against
/// the parting shell (GetShellForRlm). The edges are handed out without their faces.
///
/// The analysis answers 0 when it applies, or a code: the contact analysis's + 10, the relimitation-shell route's
/// + 30, the parting-face route's + 40, the chain trimming's + 50, the corner's + 60, 7 when the relimitation-shell
/// route gave no success. On a boundary cross parting with a linker, a failed construction raises the input error
/// "TopOpInPartingCannotBeUsed_ERR_6105" instead. Missing ribbon, macro tool, factory or inputs of a step are reported;
/// the step answers 0, but the analysis never applies on a missing ribbon or macro tool (it answers 6 + 10).
///
/// It owns the bodies it makes in the factory (parting body, corner body, chain bodies and their clones) and the
/// domains it makes in the creation body, and removes them with itself. Supports k = 1, 2 are the array entries
/// k - 1.
class ZIMSmartCrossParting : public ZIMSmartRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartCrossParting);

  /// The face type that no parting face has: nothing met yet.
  static constexpr int kNoFaceType = kPartingUnknown;
  /// The parting face types of the initial shell's pieces on side 1 and side 2: on the parting, and on that side.
  static constexpr int kInitialShellSide1 = kPartingIn | kPartingCross;
  static constexpr int kInitialShellSide2 = kPartingOut | kPartingCross;

  // Answers of the contact analysis.

  static constexpr int kSupportWithoutContact = 1;
  static constexpr int kTwoPartings = 2;
  static constexpr int kConflictingShells = 3;
  static constexpr int kTwoSections = 4;
  static constexpr int kBothInside = 5;
  static constexpr int kNoParting = 6;
  /// The relimitation-shell route ended without success.
  static constexpr int kNoSuccess = 7;
  /// The offsets of the routes' answers in the analysis.
  static constexpr int kAnalysisOffset = 10;
  static constexpr int kRelimitationShellOffset = 30;
  static constexpr int kPartingFacesOffset = 40;
  static constexpr int kTrimOffset = 50;
  static constexpr int kCornerOffset = 60;
  /// An answer of the chains' trimming that, like 0, goes on to the corner; none of its steps gives it now.
  static constexpr int kTrimGoesOnToCorner = -50;

  /// Answers of PrepareRibbon.
  static constexpr int kTargetsTooFar = 1;
  static constexpr int kTargetsOnContacts = 2;

  /// The base on the ribbon and direction; nothing found, types kNoFaceType.
  ZIMSmartCrossParting(ZIMBlendRib* iRib, int iDirection);
  /// Removes its bodies from the factory and its domains from the creation body.
  ~ZIMSmartCrossParting() override;

  // ---- What the strategy says --------------------------------------------------------------------------------------

  /// kCrossParting.
  int GetType() const override;
  /// The contact analysis, then the construction of the closing edges by one of the two routes.
  int ComputeTargetDef() override;
  /// Places the start index at a length from the end that the targets' distances to the contacts and the radius offset
  /// give, and splits there. 0, kTargetsTooFar or kTargetsOnContacts.
  int PrepareRibbon() override;
  /// The target vertex, target edge and target face of support iSide (1 or 2); no direction, nothing forbidden. True.
  bool GetSmoothingTarget(int iSide, ZIMVertex*& oVertex, ZIMCell*& oCell, ZIMFace*& oFace,
                          std::optional<ZIMMathDirection>& oDirection, ZIMListPtrZIMCell& ioForbidden) override;
  /// False.
  bool HasEdgeFaces() const override;
  /// The relimitation shell with the parting's orientation (negated for face type 2); none, with 2, on a boundary
  /// cross parting whose face type has bit 1.
  ZIMShell* GetShellForRlm(short& oOrientation) override;

  /// With a smart cross-parting element, updates the parting types of the sections for both rolling supports and,
  /// unless one changed, when both supports meet the parting, moves ioEnd, the index of the end section at iDir, to the
  /// farthest of itself and the two last sections inside. The answer tells whether the end moved.
  static bool CheckIfEnded(ZIMBlendRib* iRib, int iDir, int& ioEnd);

  // ---- Steps of the analysis ---------------------------------------------------------------------------------------

  /// The parting contacts of both supports. 0 or a code of the contact analysis.
  int AnalyzePartingContacts();

  // ---- Constructions on the parting --------------------------------------------------------------------------------

  /// Grows from its first edge a chain of tangent-continuous edges taken from the candidates, at both ends (the
  /// candidates lose them; with a wire, they are added to it too). For each end (0 at the first edge's start), whether
  /// it stopped on a straight angle, the edge that stopped it, and its end vertex.
  void ChainSmoothBorderEdges(ZIMListPtrZIMEdge& ioCandidates, ZIMWire* ioWire, ZIMListPtrZIMEdge& ioChain,
                              std::array<bool, 2>& oFlat, std::array<ZIMEdge*, 2>& oStop,
                              std::array<ZIMVertex*, 2>& oEnd);
  /// The parting vertex of support iSide + 1 (iSide 0 or 1) on its target edge: its point and the edge's tangent there.
  bool GetContactPointAndTangent(int iSide, ZIMMathPoint& oPoint, ZIMMathVector& oTangent);
  /// Keeps the faces that can carry the ribbon end; answers how many remain.
  int FilterSupportFaces(ZIMListPtrZIMFace& ioFaces, const ZIMListPtrZIMFace* iExcluded);
  /// The route on the relimitation shell; oSuccess tells whether it closed the end.
  int BuildOnRelimitationShell(bool& oSuccess);
  /// Adjusts the radius (and sets the radius offset) for a corner at iVertex between two parting border edges.
  int ComputeRadiusAdjustement(ZIMVertex* iVertex, ZIMEdge* iEdgeA, ZIMEdge* iEdgeB);
  /// Orients the chain wires and trims them to the chain length round their target edges.
  int TrimBorderChains();
  /// Makes the corner of the radius between the two chains; its edges become the entries.
  int BuildCorner();
  /// The route on the parting faces of the support's side, from the given edges.
  int BuildOnPartingFaces(ZIMListPtrZIMEdge& iEdges, bool iFromShell);

 private:
  /// Sets the inputs of one construction step, for the tests of that step alone.
  friend class CrossPartingStepInputs;

  /// Clears every field; the types become kNoFaceType.
  void Reset();

  // The contact analysis
  /// Walks the sections from the end for the last one of each support that lies on the parting; oInside tells which
  /// supports have a section inside it. kApplies or a refusal.
  int FindPartingContacts(std::array<bool, 2>& oInside);
  /// Where the section's end vertex on the support lies on the parting: the target edge, the side, and each parting
  /// face there. kApplies or a refusal.
  int ReadPartingContact(ZIMTopRibNuplet& iSection, int iIndex, int k, int iSupport);
  /// Takes the face's parting shell and type for support k + 1 when the face lies on the support's side.
  int TakePartingFace(ZIMFace* iFace, int iIndex, int k, ZIMVertex* iVertex);
  /// The parting shell common to both supports becomes the relimitation shell, on a boundary parting or when neither
  /// type is one of the initial shell's.
  void ChooseRelimitationShell();
  /// Support k + 1 met the parting at a vertex: a border edge of its parting shell there becomes its target edge.
  void TakeBorderEdgeAtVertex(int k);

  // The radius adjustment; t holds the directions leaving the corner: the two linked edges, then the two border ones.
  /// Scales the radius by the mean sine between the borders' plane (normal iNormal) and the planes of each border and
  /// linked direction (normals iBetween), and sets the radius offset where the borders open away from the first
  /// linked edge.
  void ScaleRadiusAcrossLinkedEdges(const std::array<ZIMMathVector, 4>& iT,
                                    const std::array<ZIMMathVector, 4>& iBetween, const ZIMMathVector& iNormal);
  /// With two linked edges, divides the radius by 1 - m^2, m the mean cosine of the linked directions with the
  /// perpendicular to the borders' bisector in their plane; false when the two leave the corner the same way.
  bool ScaleRadiusBetweenLinkedEdges(const std::array<ZIMMathVector, 4>& iT, const ZIMMathVector& iNormal,
                                     ZIMEdge* iEdgeA, ZIMEdge* iEdgeB, ZIMSoftwareConfiguration* iConfig);

  // The trimming of the chains; each step answers 0 or an answer of TrimBorderChains.
  struct ChainContact;
  /// The initial faces of the parting, in a shell of a body of their own.
  void MakePartingShell();
  /// What chain k is oriented by at its support's contact.
  int ReadChainContact(int k, ChainContact& oContact);
  /// Turns each chain away from the other contact and gives it the side of the section's run across the parting.
  int OrientChains(std::array<ChainContact, 2>& ioContacts);

  // The route on the parting faces
  struct BorderChain;
  /// Chain k of the relimitation shell's border: a smooth chain of the border's edges grown from the target edge, in a
  /// wire of a body of its own.
  void ChainBorderFromTarget(int k, const ZIMListPtrZIMEdge& iBorder, ZIMEdge* iTarget, BorderChain& oChain);
  /// The shell, among the parting faces of the support's side grouped into shells, whose border holds one of the
  /// edges, and that border. 0 or an answer of BuildOnPartingFaces.
  int FindWorkingShell(const ZIMListPtrZIMEdge& iEdges, ZIMDomain*& oWorking, ZIMListPtrZIMEdge& oBorder);
  /// Splits the border into three smooth chains; the central one is flat at both ends. 0 or an answer of
  /// BuildOnPartingFaces.
  int SplitIntoChains(ZIMListPtrZIMEdge& ioBorder, std::array<BorderChain, 3>& oChains, int& oCentral);
  /// Reverses the edge order when the edges, walked in that order, reach the central chain's second end first.
  void OrderAlongEdges(const ZIMListPtrZIMEdge& iEdges, const BorderChain& iMiddle);
  /// The edge order from the chains that hold the target edges at the central chain's ends; false when none does.
  bool OrderTowardsTargets(const std::array<BorderChain, 3>& iChains, int iCentral);
  /// The faces of the initial shell under the working shell; the shells made by the search are removed.
  ZIMListPtrZIMFace TakeSupportFaces(ZIMDomain* iWorking);
  /// The edges that stop the central chain become the target edges, with their one support face.
  void TakeChainStops(const BorderChain& iMiddle, const ZIMListPtrZIMFace& iSupportFaces);
  /// The central chain's ends become the target vertices, and its edges the entries, on their support faces.
  void EnterCentralChain(const BorderChain& iMiddle, const ZIMListPtrZIMFace& iSupportFaces);

  // The corner. Each step gives the answer of BuildCorner when it stops the corner, or nothing.
  /// The corner of the radius between the chain clones, which must give one arc.
  std::optional<int> RunCorner(std::unique_ptr<ZIMTopCornerVy2>& oCorner);
  /// The corner's body and its wire; the ends of the arc become the target vertices, in the order of the chains.
  std::optional<int> ReadArc(ZIMTopCornerVy2& ioCorner, ZIMQRXJournalList& ioJournal, ZIMWire*& oArc);
  /// The chain edge becomes the target edge of support k + 1, with the one face of the creation body that carries it.
  void TakeTargetEdge(int k, ZIMEdge* iTarget);
  /// An entry per arc edge on its parting face, repeated for each face of the relimitation shell that it became.
  std::optional<int> EnterArcEdges(const ZIMListPtrZIMEdge& iArcEdges);
  /// The entries and the target vertices take copies of the arc.
  void CopyArcIntoEntries(const ZIMListPtrZIMEdge& iArcEdges, const ZIMListPtrZIMVertex& iArcVertices);

  ZIMParting* _Parting = nullptr;
  /// Of the parting met; 0 none.
  int _PartingIndex = 0;
  ZIMShell* _PartingShell = nullptr;
  ZIMBody* _PartingBody = nullptr;
  /// The parting shell common to both supports, or null.
  ZIMShell* _RelimitationShell = nullptr;
  int _RelimitationFaceType = kNoFaceType;
  /// kPartingIn when the support cell's orientation in its domain is the support's, else kPartingOut.
  int _Side = kNoFaceType;
  ZIMListPtrZIMDomain _CreatedDomains;
  std::array<ZIMShell*, 2> _PartingShells{};
  std::array<int, 2> _FaceTypes{kNoFaceType, kNoFaceType};
  std::array<ZIMCell*, 2> _TargetEdges{};
  std::array<ZIMFace*, 2> _TargetFaces{};
  std::array<ZIMVertex*, 2> _PartingVertices{};
  ZIMBody* _CornerBody = nullptr;
  std::array<ZIMVertex*, 2> _TargetVertices{};
  std::array<ZIMBody*, 2> _ChainBodies{};
  std::array<ZIMBody*, 2> _ChainClones{};
  /// +1 or -1, 0 until set.
  std::array<int, 2> _ChainSides{};
  std::array<ZIMWire*, 2> _ChainWires{};
  double _Radius = 0;
  double _RadiusOffset = 0;
  /// 0.4 times the distance between the parting vertices.
  double _ChainLength = 0;
  bool _AreChainsDone = false;
};
