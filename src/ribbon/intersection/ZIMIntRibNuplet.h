#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMSurLimits.h"
#include "geoops/intersection/ZIMIntersectionSign.h"
#include "ribbon/model/ZIMTopRibNuplet.h"

class ZIMIntersectionSurSur;
class ZIMIntRibGeoNuplet;
class ZIMRelimCandidateFaces;

/// A section of two supports whose track is where their surfaces meet: the curve of a surface/surface intersection, or
/// the edges that the two faces already share. One ZIMIntRibGeoNuplet carries that curve, which is the track on both
/// supports. The relimitation sections and the neutral-draft sections derive from it.
///
/// Computing it (ComputeNuplets) first makes the simple sections on shared edges when the family asks for them, and
/// otherwise intersects the two support surfaces from the tool's start and exit contacts. Every new section is of kind
/// kComputed on both supports, and its two tracks lie on the same edge curve, merged into one edge where they can.
///
/// Supports count from 1; the geometric section's tracks from 0. Its two owned geometries are removed from the factory
/// when it dies; the relimitation candidate faces are the relimitation ribbon's. A direction other than -1 and +1
/// throws kCodeBadDirection.
class ZIMIntRibNuplet : public ZIMTopRibNuplet {
 public:
  ZIM_POOLED_ALLOCATION(ZIMIntRibNuplet);

  /// What the section knows of the border contact of one support.
  enum class NupletType {
    /// The border contact at an end is the end vertex itself.
    kVertexContact = 0,
    /// Computed, or made by a computation.
    kComputed = 1,
    kNotComputed = 2
  };

  /// For each shared edge, the geometries (from 0) before and after it along the chain of edges; -1 for none.
  using ZIMSimpleLinks = std::vector<std::array<int, 2>>;

  /// Two supports, both of kind kNotComputed; simple geometries are computed first, simple sections are not made.
  ZIMIntRibNuplet();
  /// Takes both kinds back to kNotComputed, forgets the candidate faces and removes the owned geometries from the
  /// factory; a section without tool then throws the ribbon internal error.
  ~ZIMIntRibNuplet() override;

  // ---- Copies and kinds

  ZIMIntRibNuplet* GetAsIntRibNuplet() override { return this; }

  /// The base's duplication, then the kinds, the intersection flag and the candidate faces of both ends. A null source
  /// is reported and nothing is copied.
  void DuplicateContents(ZIMTopRibNuplet* iFrom) override;
  /// A null support sets both kinds. A support other than 1 and 2 throws kCodeBadSupport.
  virtual void SetType(NupletType iType, int* iSupport);
  virtual NupletType GetType(int iSupport) const;
  /// Whether the track came from a surface/surface intersection.
  bool IsTrackIntersectionResult() const { return _IsTrackIntersectionResult; }
  /// Whether both supports left their initial cells, and the section lies confused on one of them.
  bool IsBackToInitial() const;

  // ---- Relimitation candidate faces at each end, which the relimitation ribbon sets

  /// An end other than -1 and +1 does nothing.
  void SetRelimCandidateFaces(int iEnd, ZIMRelimCandidateFaces* iFaces, int iIndex);
  /// An end other than -1 and +1 leaves both outputs as they are.
  void GetRelimCandidateFaces(int iEnd, ZIMRelimCandidateFaces*& oFaces, int& oIndex) const;

  // ---- Supports and their borders

  /// Appends the edges among the common border cells of the two support cells, and answers the size of the list. A
  /// null cell in the answer of the platform is reported, and gives 0.
  virtual int FindCommonEdges(ZIMListPtrZIMEdge& ioEdges);
  /// By the kind of the support: kComputed takes the base rule; kVertexContact answers the vertex itself on a face
  /// support (kCodeBadCellKind on any other); kNotComputed throws kCodeBadContactKind. An end other than -1 and +1, or
  /// a support that is not one of the section's own, throws kCodeBadDirection.
  ZIMCell* SupportBrdrContact(int iEnd, ZIMTopRibSupport* iSupport, ZIMVertex* iVertex, ZIMCell** oUpperCell,
                              int iSupportIndex) override;
  /// Whether track 1 is there and is track 2.
  bool IsSingleTrack() const override;
  /// Replaces that end vertex, and the other support's too when it was the same vertex.
  void SwapEndVertex(ZIMVertex* iVertex, int iSupport, int iEnd) override;

  // ---- Geometric sections. A new one is the caller's until a section takes it.

  /// A copy of the given geometry; null, and a report, when it cannot be made.
  virtual ZIMIntRibGeoNuplet* CreateGeoNuplet(ZIMTopRibGeoNuplet* iModel);
  /// An empty one.
  virtual ZIMIntRibGeoNuplet* CreateGeoNuplet();
  /// A geometry on a given edge curve, between its limits, with the matter sides that the orientation gives. Without
  /// two face supports, oGeoNuplet is left as it is.
  void ComputeGeoNupletFromEdgeCurve(ZIMEdgeCurve* iCurve, short iOrientation, ZIMIntRibGeoNuplet*& oGeoNuplet);

  // ---- Computing the next sections by intersection

  /// Simple sections on the shared edges when the family asks for them and there are some, else the intersection. The
  /// split flags are not used.
  void ComputeNuplets(int iDirection, ZIMArrayOfNupletsLists& ioLists, ZIMSupportFlags* oSplitFlags = nullptr) override;
  /// The base computation, then on every new section: kind kComputed, cuttings along the track edges updated, closed
  /// out-sections dropped from lists of several, track edges merged.
  virtual void ComputeIntersectionNuplets(int iDirection, ZIMArrayOfNupletsLists& ioLists);
  /// Filters the supports (faces, the macro tool's face roles, the boxes) and intersects their surfaces. Each accepted
  /// curve becomes a section: the first one this section, the others new sections appended to oSolutions. The contacts
  /// used by the first solution come back, -1 for none. Two faces on one surface give nothing.
  void ComputeSolOnNuplet(int iDirection, ZIMListPtrZIMTopRibNuplet& oSolutions, int& ioUsedInit,
                          int& ioUsedExit) override;
  /// One intersection of the two surfaces, with a second pass on extrapolated boxes when the first finds no curve. One
  /// surface given twice throws kCodeBadGeometry, an orientation other than -1 and +1 kCodeBadOrientation. The solution
  /// through the ribbon's start contact always goes to this section.
  void ComputeIntRibGeoNupletSolutions(int iDirection, ZIMSurface* iSurface1, int iOrientation1, ZIMSurface* iSurface2,
                                       int iOrientation2, ZIMListPtrZIMTopRibNuplet& oSolutions, int& oUsedInit,
                                       int& oUsedExit);
  /// The signature that a solution must show at a contact: with the direction, negated when the two orientations
  /// agree; the inexact value of the family when the contact lacks the mathematical quality.
  virtual ZIMIntersectionSign GetExpectedSignature(int iDirection, int iOrientation1, int iOrientation2,
                                                   bool iIsMathematical, bool iIsSingular);
  /// Whether the family extrapolates the two boxes itself for the second pass; here never.
  virtual bool ContextualExtrapol(ZIMSurface* /*iSurface1*/, ZIMSurface* /*iSurface2*/, ZIMSurLimits& /*ioBox1*/,
                                  ZIMSurLimits& /*ioBox2*/) {
    return false;
  }

  // ---- Simple sections on shared edges

  /// One geometry per edge curve among the edges, limited to the run of edges it covers, then the sections. An empty
  /// list throws kCodeSplitFailed.
  virtual void ComputeSimpleNuplets(int iDirection, ZIMListPtrZIMEdge iEdges, ZIMArrayOfNupletsLists& ioLists);
  /// The geometries, one per distinct curve (null for an edge that shares an earlier one's), and their links.
  virtual void ComputeSimpleGeoNuplet(int iDirection, ZIMListPtrZIMEdge& ioEdges,
                                      ZIMListPtrZIMTopRibGeoNuplet& oGeoNuplets, ZIMSimpleLinks& oLinks);
  /// Computes the sections of each geometry in turn, and drops later geometries whose edges they already cover.
  virtual void CreateSimpleNuplets(int iDirection, ZIMListPtrZIMEdge& iEdges,
                                   ZIMListPtrZIMTopRibGeoNuplet& ioGeoNuplets, ZIMSimpleLinks& iLinks,
                                   ZIMArrayOfNupletsLists& ioLists);
  /// Leaves the lists as they are.
  void ConcatenateConnectedLists(ZIMListPtrZIMTopRibGeoNuplet& iGeoNuplets, ZIMSimpleLinks& iLinks,
                                 ZIMArrayOfNupletsLists& ioLists);
  /// Reverses the geometry's common track orientation when the edge runs against support 1.
  virtual void UpdateSimpleCommonTrackOrientation(ZIMEdge* iEdge, ZIMTopRibGeoNuplet* ioGeoNuplet);
  /// The curve that carries the track of an edge lying on two edge curves: the curve itself when they are one, else
  /// their merged curve. False when they cannot be merged.
  virtual bool GetTrackCurveForEdgeOnEdge(ZIMEdgeCurve* iCurve1, ZIMEdgeCurve* iCurve2, short iOrientation,
                                          ZIMEdgeCurve*& oCurve, short& oOrientation);
  /// The edge curve itself.
  virtual void GetTrackCurveForEdgeOnFace(ZIMEdgeCurve* iCurve, short iOrientation, ZIMEdgeCurve*& oCurve,
                                          short& oOrientation);

  // ---- Limits of the curve

  /// The limits of a geometry on the curve of a run of edges. iMode names the ends to extrapolate across both faces:
  /// kBothDirections, the one of that direction, or 0; the others stop at the run's extreme vertices. An empty run, or
  /// an edge off the first one's curve, throws kCodeImpossibleState.
  void GetRawLimits(ZIMListPtrZIMEdge& iEdges, ZIMIntRibGeoNuplet* iGeoNuplet, ZIMCrvParam& oStart, ZIMCrvParam& oEnd,
                    int iMode);
  /// How far the support domains are extended for an extrapolation.
  virtual double GetExtrapolRatio() { return 0.2; }
  /// Whether the edge's curve closes round one of the support faces, so that it must not be extrapolated.
  virtual bool ProhibitClosedCurveExtr(ZIMEdge* iEdge);

  // ---- Track edges

  /// Makes the two track edges one, keeping the one whose curve contains the other's (kCodeBadTopology when neither
  /// does), and redoes the cutting of a support that ran along the removed one.
  virtual void MergeTrackEdges();
  /// Moves a track edge that runs along a cutting edge of its face onto the other piece of its merged curve.
  virtual void UpdateCuttingOnTrackEdges();
  /// The inner points of a cut lose their vertices, so that both tracks are split at the same places.
  virtual void UpdatePointsOnNuplet(ZIMListPtrZIMPointOnNuplet& ioPoints);
  void SynchronizeCutsOnAllTracks(ZIMCutTracks& ioTracks, ZIMListPtrZIMPointOnNuplet& ioPoints) override;
  /// Exactly two pieces, chained from the edge's start vertex to its end vertex through oVertex; kCodeSplitFailed or
  /// kCodeBadTopology otherwise.
  void SplitTrackEdge(ZIMEdge* iEdge, const ZIMCrvParam& iParam, ZIMVertex*& oVertex, ZIMEdge*& oFirst,
                      ZIMEdge*& oSecond, ZIMPointOnEdgeCurve* iPoint) override;
  /// Always reports on both tracks.
  void ReportCutting(int iSupport) override;
  bool DoCutAgain() override { return true; }
  /// False when an edge leaves the ribbon's directed start against its start direction.
  void CheckEdgeWithTgts(int iDirection, ZIMEdge* iEdge, bool& oIsOk) override;
  /// The distance between the two tracks at a parameter of one of them, or at an end; 0 when it cannot be evaluated.
  double GetErrorOnTracks(int iSupport, const ZIMCrvParam& iParam) override;
  double GetErrorOnTracks(int iEnd) override;

 protected:
  /// Start points and signatures for the intersection, from the tool's start (index 0) and exits. oExits has the
  /// tool's exit index of each exit point, oSigns one signature per point; both must be empty on entry, else
  /// kCodeBadOrientation. False when the computation must stop without solution.
  bool SetInitDataOnIntersection(ZIMIntersectionSurSur& ioIntersection, int iDirection, ZIMSurface* iSurface1,
                                 int iOrientation1, ZIMSurface* iSurface2, int iOrientation2, bool& oHasStart,
                                 bool& oHasExits, int& oNbExits, std::vector<int>& oExits,
                                 std::vector<ZIMIntersectionSign>& oSigns);
  /// The domain and the boundaries of the intersection, extended on the retry pass.
  void SetUVBoxesOnIntersection(ZIMIntersectionSurSur& ioIntersection, ZIMSurface* iSurface1, ZIMSurface* iSurface2,
                                bool iHasStart, bool iHasExits, bool iIsRetry);
  /// Whether a curve of that signature runs out of its start point and into its end point as the signatures ask.
  bool CheckSolutionCurveAgainstSignatures(ZIMIntersectionSurSur& iIntersection, ZIMIntersectionSign iSign, int iCount,
                                           const std::vector<ZIMIntersectionSign>& iSigns);

  /// The end vertex on the first support of each of the tool's start and exit contacts (null where the tool gives no
  /// contact), as the start data of a derived section read them at one moment of the topology and of the geometry.
  /// What the tool answers depends on its own contacts, the sections it reads them from, the topology and the points
  /// of the vertices, so a reading holds while neither clock moves.
  struct ContactEnds {
    const ZIMTopRibTool* tool = nullptr;
    int direction = 0;
    std::uint64_t topology = 0;
    std::uint64_t shapes = 0;
    /// A section has mostly a few contacts.
    ZIMInlineVector<ZIMVertex*, 8> ends;
  };
  /// A reading that begins now, for the section's tool in that direction; any reading kept before is dropped.
  ContactEnds BeginContactEnds(int iDirection);
  /// Keeps a reading that has a vertex, or null, for every contact, when neither the topology nor the geometry has
  /// changed since it began: the next setting up of the starting points takes it, once, in place of asking the tool
  /// for the contacts again, if nothing has changed by then either.
  void KeepContactEnds(ContactEnds iRead);

  /// Set by the neutral-draft sections: ComputeNuplets then makes simple sections on shared edges.
  bool _HasSimpleSections = false;

 private:
  /// Before and from the level that sorts the shared edges into chains.
  void ComputeSimpleGeoNuplet1(int iDirection, ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMTopRibGeoNuplet& oGeoNuplets,
                               ZIMSimpleLinks& oLinks);
  void ComputeSimpleGeoNuplet2(int iDirection, ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMTopRibGeoNuplet& oGeoNuplets,
                               ZIMSimpleLinks& oLinks);
  /// The geometry of one shared edge, appended to the list; false when the supports are not faces.
  bool AppendSimpleGeoNuplet(ZIMEdge* iEdge, ZIMListPtrZIMTopRibGeoNuplet& ioGeoNuplets);

  /// The moment of the topology and of the geometry, or nothing for a section without a first support cell.
  std::optional<std::array<std::uint64_t, 2>> GetMoment() const;
  /// The kept reading for the tool's contacts in that direction, taken out, when nothing has changed since it was read.
  std::optional<ContactEnds> TakeContactEnds(int iDirection, std::size_t iNbContacts);

  /// Sets where the intersection is sought on each support: its face, or the whole extension of a face beyond a loop.
  /// False when a support has neither.
  bool SetSupportUVBoxes();

  /// Where the intersection is sought on each support surface.
  std::array<ZIMSurLimits, 2> _UVBoxes;
  std::optional<ContactEnds> _ContactEnds;
  /// The factory's; removed when the section dies.
  std::array<ZIMGeometry*, 2> _OwnedGeometries{};
  ZIMPerEnd<ZIMRelimCandidateFaces*> _RelimCandidateFaces;
  ZIMPerEnd<int> _RelimCandidateIndices;
  bool _IsTrackIntersectionResult = false;
  std::array<NupletType, 2> _Types = {NupletType::kNotComputed, NupletType::kNotComputed};
  /// ComputeSimpleNuplets first computes the simple geometries.
  bool _ComputesSimpleGeometry = true;
};
