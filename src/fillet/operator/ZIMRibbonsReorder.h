#pragma once

#include <array>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "fillet/operator/ZIMExtendedSuperEdge.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/topology_types.h"

/// In which order the edge ribbons of a multi-ribbon fillet are computed, and where one ribbon stops against another.
///
/// Each ribbon becomes a super edge. Edges selected in two ribbons are resolved (left to the last of two ribbons of
/// one constant radius, an error otherwise); the vertices where ends of super edges meet are collected; at each such
/// vertex it decides which super edge comes first (the larger radius), which stops on which, and which two continue
/// each other and merge into one; super edges that share a face but no vertex are grouped and oriented so that the
/// face lies on side 1 of each chain (this writes the inversion and common-face flags of the edge ribbons); finally
/// the super edges are sorted so that each follows its predecessors, members of a group kept together.
///
/// One reorder serves one sort: construct, ComputeOrder once, read the order, the positions, the vertex records and
/// the super edges, delete it (also when ComputeOrder threw). It owns the super edges, which keep the results until it
/// is deleted; it refers to the ribbons and changes them only as said above and by removing shared edges from their
/// chains. Errors are ZIMTopOpInError: 51 "TopOpInRibbonMultipleSelection" for edges that two ribbons cannot share,
/// 52 "TopOpInRibbonVariableSelection" for a variable ribbon meeting others without vertex blending, 54
/// "TopOpIntRibbonOrder" for a cycle (below the level Fillet_FaceFaceMultiSolEnhancement, or without the true
/// multi-ribbon flag) or a face shared in a way that cannot be ordered, and, in fillet-intersection mode,
/// "TopOpInFilletIntersection_ERR_8051", "_ERR_6147" and "_ERR_6148"; a ribbon without radius is error 23. Missing
/// objects are reported, and the step ends.
///
/// The sharp edges, sharpness records and positions of one vertex travel together as a VertexSlots.
class ZIMRibbonsReorder {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRibbonsReorder);

  /// A vertex where ends of at least two super edges meet, with one entry per end there: a chain whose two ends meet
  /// at the vertex stands twice.
  struct VertexRecord {
    ZIMVertex* vertex = nullptr;
    ZIMListPtrZIMExtendedSuperEdge superEdges;
  };

  /// A face beside two super edges or more: in `convex` those whose chain's convexity is 1, in `others` the rest.
  struct FaceRecord {
    ZIMFace* face = nullptr;
    ZIMListPtrZIMExtendedSuperEdge convex;
    ZIMListPtrZIMExtendedSuperEdge others;
  };

  /// The faces already met by the super edges processed, each with the super edge that met it first.
  struct SeenFaces {
    ZIMListPtrZIMFace faces;
    ZIMListPtrZIMExtendedSuperEdge owners;
    /// The faces beyond a list of side faces, in a body. Nothing is edited while the records are gathered, so the
    /// faces beyond a list that several super edges have beside them (a face that holds them all) are found once.
    struct Beyond {
      const ZIMBody* body = nullptr;
      ZIMListPtrZIMFace sideFaces;
      ZIMListPtrZIMFace faces;
    };
    /// By the first side face.
    std::unordered_map<const ZIMFace*, std::vector<Beyond>> beyond;
  };

  /// The sharp edges at a vertex (at most three, in the order in which the platform lists the edges of the vertex),
  /// with, for each of three slots, a sharpness record (kind 1 and convexity 0 until filled) and the position (from 1)
  /// in the vertex record of the super edge that holds the slot's edge (0 for none).
  struct VertexSlots {
    ZIMListPtrZIMEdge edges;
    std::array<ZIMTopSharpness, 3> sharpness = {{{kSharp, 0}, {kSharp, 0}, {kSharp, 0}}};
    std::array<int, 3> positions = {0, 0, 0};
  };

  /// Neither the body nor the configuration is owned, and the body is not kept.
  ZIMRibbonsReorder(ZIMBody* iFirstInputBody, ZIMSoftwareConfiguration* iConfig, bool iTrueMultiRibbon,
                    bool iVertexBlending, bool iFilletIntersection);
  ZIMRibbonsReorder(const ZIMRibbonsReorder&) = delete;
  ZIMRibbonsReorder& operator=(const ZIMRibbonsReorder&) = delete;
  /// Deletes the super edges.
  ~ZIMRibbonsReorder();

  // ---- The order

  /// One super edge per ribbon, resolved, decided and sorted. oOrder receives the order (first to compute first);
  /// oPositions, for each ribbon in input order, the position from 1 in the order of the first super edge that holds
  /// its initial edge, which for a ribbon whose super edge was merged is the one that absorbed it (that of the previous
  /// ribbon when none holds it), 0 when that super edge is not in the order. A ribbon list whose first ribbon has no
  /// initial body is reported and nothing is computed.
  void ComputeOrder(const ZIMListPtrZIMEdgeRibbon& iRibbons, ZIMListPtrZIMExtendedSuperEdge& oOrder,
                    ZIMRawCollint& oPositions);
  /// The vertex records in use, for the vertex-blend check of the operator.
  std::span<const VertexRecord> GetVertexRecords() const { return _VertexRecords; }
  /// The super edge of ribbon iIndex, from 1; null outside.
  ZIMExtendedSuperEdge* GetSuperEdge(int iIndex) const;
  int GetNbSuperEdges() const { return static_cast<int>(_SuperEdges.size()); }

  // ---- The steps of ComputeOrder

  /// Shared edges, vertex records, fillet-intersection checks, variable ribbons, the decisions at vertices or the
  /// grouping on faces, the order and the cycles.
  void RunWithOrder();
  /// At least two super edges, whose first ribbons are all constant fillet ribbons of the first one's radius.
  bool AllSameConstantRadius() const;
  /// Without iSameRadius, every edge in two super edges is appended once to oConflicts; with it, each shared edge is
  /// removed from every super edge but the last one, in array order, that holds it.
  void ResolveSharedEdges(ZIMListPtrZIMEdge& oConflicts, bool iSameRadius);
  /// In manual propagation: a super edge contained in a longer one of the same constant radius is taken out of it and
  /// recorded as contained; other containments and shared edges are appended to oConflicts; a shared edge of one
  /// constant radius leaves a super edge of several edges.
  void ResolveContainedSuperEdges(ZIMListPtrZIMEdge& oConflicts);
  /// The first other super edge that holds the edge; null when none does.
  ZIMExtendedSuperEdge* OtherSuperEdgeHolding(const ZIMExtendedSuperEdge* iSuperEdge, ZIMEdge* iEdge) const;
  /// The first edge of the super edge that another one holds too, with the same constant radius, leaves it unless it
  /// is its last; one shared with another radius is a conflict. True when an edge left it.
  bool RemoveOneSharedEdge(ZIMExtendedSuperEdge* ioSuperEdge, ZIMListPtrZIMEdge& ioConflicts);
  /// The vertex records; in fillet-intersection mode the checks and the dropping of a closed chain alone; with the
  /// true multi-ribbon flag from the literal level 9999 on, records of three super edges move behind one of two;
  /// from the level MultiRibbonFillet_ReorderOfIndependantRibs on, the face records.
  void GetRibbonsIntersection(std::vector<FaceRecord>& oFaceRecords);
  /// A record per vertex at which two ends of super edges or more meet; an end that reaches a vertex first waits there
  /// for a second one.
  void RecordVertexEnds();
  /// In fillet-intersection mode: a vertex of three ends throws 8051; a closed super edge alone at its vertex is
  /// dropped; no record left, or a super edge that meets no other, throws 6147; super edges of different convexities
  /// throw 6148.
  void CheckIntersectionVertices();
  /// A record of three super edges moves behind the next record of two.
  void DelayVerticesOfThree();
  /// A variable fillet ribbon in a vertex record, without the true multi-ribbon flag or with three super edges there.
  bool HasVariableAtVertex() const;
  /// Sorts the super edges that are not null so that each follows its predecessors; with the true multi-ribbon flag,
  /// the members of a group end next to each other unless one is a predecessor of a super edge between them.
  void BuildOrder();
  /// The super edges that are not null, each after the predecessors that it traverses.
  void OrderByPredecessors();
  /// With the true multi-ribbon flag: the members of each group moved next to its last one, unless a super edge
  /// between them must come first, which takes that member out of its group.
  void GatherGroups();
  /// Removes from ioWork, and appends to the order, the predecessors of iSuperEdge still in ioWork (theirs first),
  /// then iSuperEdge.
  void InsertWithPredecessors(ZIMExtendedSuperEdge* iSuperEdge, ZIMListPtrZIMExtendedSuperEdge& ioWork);
  /// Reverses every predecessor relation that the order contradicts, with a trace; whether there was one.
  bool CheckCycles();
  /// Every super edge of a vertex record whose group is iOld joins iNew.
  void RenumberGroup(int iOld, int iNew);

  // ---- Decisions at a vertex

  /// Collects the sharp edges at the record's vertex (none with four or more), fills the slots, and applies the first
  /// case that fits. A record that holds one closed chain twice and nothing else decides nothing.
  void DecideAtVertex(VertexRecord& ioRecord);
  /// Two super edges of one convexity: the larger radius first (or the one contained in more super edges, from the
  /// level Fillet_MultiRibbon_SymmetrizeRibInits on), the other stops on it; of one radius each stops on the other.
  bool CaseSameSharpnessTwoSAInVertex(VertexRecord& ioRecord, const VertexSlots& iSlots);
  /// Three super edges of one convexity: the odd one before the pair, which continue each other when they can be
  /// merged.
  bool CaseSameSharpnessThreeSAInVertex(VertexRecord& ioRecord, const VertexSlots& iSlots);
  /// Of three super edges of one convexity, the odd one and the pair.
  struct OddAndPair {
    ZIMExtendedSuperEdge* odd = nullptr;
    ZIMExtendedSuperEdge* first = nullptr;
    ZIMExtendedSuperEdge* second = nullptr;
  };
  /// Splits three super edges sorted by decreasing radius into the odd one and the pair: the one whose radius the
  /// other two do not share, else a chain held twice, else, reordered, the one traversing the fewest super edges.
  static OddAndPair SplitOddFromPair(std::array<ZIMExtendedSuperEdge*, 3>& ioSorted);
  /// Two super edges of different convexities at three edges: the one holding the odd edge comes last; a variable
  /// ribbon there throws 52.
  bool CaseDifferentSharpnessTwoSAInVertex(VertexRecord& ioRecord, const VertexSlots& iSlots);
  /// Three super edges of different convexities: the two of one convexity merge when they can, and come before the
  /// odd one; all equal or all different throws 51.
  bool CaseDifferentSharpnessThreeSAInVertex(VertexRecord& ioRecord, const VertexSlots& iSlots);
  /// The same super edge; or two that are not null, of one constant radius, on which a third one of the record does
  /// not depend.
  bool CanBeMerged(const VertexRecord& iRecord, ZIMExtendedSuperEdge* iFirst, ZIMExtendedSuperEdge* iSecond) const;
  /// iAbsorbed's ribbons, edges, relations and stop flag at the vertex go to iKept, every record and relation naming it
  /// names iKept instead, and iAbsorbed becomes null. Nothing when they are the same.
  void MergeSuperEdges(ZIMExtendedSuperEdge* iKept, ZIMExtendedSuperEdge* iAbsorbed, ZIMVertex* iVertex);
  /// Whether iTarget is reached from iStart through predecessor lists; ioVisited grows. A predecessor already visited
  /// is passed over and the search goes on with the next.
  static bool IsReachable(ZIMExtendedSuperEdge* iStart, ZIMExtendedSuperEdge* iTarget,
                          ZIMListPtrZIMExtendedSuperEdge& ioVisited);
  /// More edges, or as many and a greater summed length.
  bool FirstIsLongerThanSecond(ZIMExtendedSuperEdge* iFirst, ZIMExtendedSuperEdge* iSecond) const;
  /// Takes out the edges that are smooth between their two faces of the shell.
  void RemoveSmoothEdges(ZIMListPtrZIMEdge& ioEdges, ZIMShell* iShell, ZIMBody* iBody) const;

  // ---- Ribbons that share a face

  /// Records the faces of both sides (and beyond a side, when the side's own faces made no record of two different
  /// super edges) of the super edge, and adds the faces met first to ioSeen. A face that is already seen at that point
  /// throws 54.
  void CollectSharedFaces(ZIMExtendedSuperEdge* iSuperEdge, std::vector<FaceRecord>& ioRecords, SeenFaces& ioSeen);
  /// Records each face: one seen before joins the first record of that face that lacks the super edge, or a new
  /// record with its owner; a face not seen goes to ioFirstMet. True when a record of two different super edges was
  /// made.
  bool RecordSharedFaces(ZIMExtendedSuperEdge* iSuperEdge, const ZIMListPtrZIMFace& iFaces,
                         std::vector<FaceRecord>& ioRecords, const SeenFaces& iSeen, ZIMListPtrZIMFace& ioFirstMet);
  /// Groups and orients the super edges of each record, unless some super edge stands in two records; a record
  /// without members, among two or more, throws 54.
  void GroupIndependantRibbons(std::vector<FaceRecord>& ioRecords);
  /// The first super edge is the reference; the others join its group; each is inverted when needed so that the face
  /// lies on its side 1, and marked as sorted with a common face.
  void GroupOnCommonFace(ZIMListPtrZIMExtendedSuperEdge& ioSuperEdges, ZIMFace* iFace);
  /// 0 when the face lies on side 1 of the super edge or beyond it, 1 for side 2; elsewhere throws 54.
  int GetSideOfFace(ZIMExtendedSuperEdge* iSuperEdge, ZIMFace* iFace) const;

  // ---- Radii

  /// Within the relative factor and absolute epsilon of the default tolerance.
  static bool AreRadiiEqual(double iFirst, double iSecond);
  /// A fillet ribbon (type 1) that is not variable.
  static bool IsConstantFilletRibbon(ZIMEdgeRibbon* iRibbon);
  /// Both first ribbons are constant fillet ribbons, and their first radii are equal.
  static bool HaveSameConstantRadius(ZIMExtendedSuperEdge* iFirst, ZIMExtendedSuperEdge* iSecond);

 private:
  std::vector<std::unique_ptr<ZIMExtendedSuperEdge>> _SuperEdges;
  ZIMListPtrZIMExtendedSuperEdge _Order;
  std::vector<VertexRecord> _VertexRecords;
  bool _IsTrueMultiRibbon;
  ZIMSoftwareConfiguration* _Config;
  bool _IsVertexBlending;
  bool _IsFilletIntersection;
};
