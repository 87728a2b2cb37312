#pragma once

#include <memory>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "math/ZIMFunctionRef.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"

class FilMacroTool;
class ZIMConnect;
class ZIMEdgeRibbon;

// Blend types: what each family's macro tool answers to GetBlendType.

inline constexpr int kNoBlendType = 0;
inline constexpr int kConstantBlend = 1;
inline constexpr int kVariableBlend = 2;
inline constexpr int kChamferBlend = 3;
inline constexpr int kTritangentBlend = 5;
inline constexpr int kBothSidesDraftBlend = 6;

// The sharpness asked of the track edges of a rolling rank once the skin is sewn: GetEdgeSharpness's answers.

inline constexpr int kSharpTracks = 1;
inline constexpr int kSmoothTracks = 3;

/// What all the fillet ribbons of one family share in one run, beyond the ribbon model's macro tool: the fillet's
/// initialisation and its chain of edges, the connects (the cross-section solvers) that the tools create, the blend
/// surfaces and the side of each support that is kept, keep edges, the scar numbers that the relimitation gives to the
/// borders of the supports, the long-propagation switches, and two answers about faces that the sections ask.
///
/// Blend surface s, from 1 to GetNbSurface(), lies between the rolling supports of ranks s and s + 1: its left border
/// is the support at GetPosRolling(s), its right border the one at GetPosRolling(s + 1). Each fillet variant derives
/// its own macro tool, which says which supports roll and whether a short ribbon is extrapolated. The initialisation
/// (ZIMRibInit) and its edge chain, skin options and keep edges are read, never owned; without initialisation the
/// questions about them answer false, null or 0. Set is the base's.
///
/// It owns its connects, and shares them with its copies: a connect is deleted once, by the last macro tool that still
/// lists it, so that a tool of either copy may go on using its connect. A copy takes the context of the run that the
/// base holds for its derived classes (configuration, creation body, operator, initialisation, parting element, the
/// supports with their bodies, domains, orientations and modes) and every setting of this class, the connects shared
/// and the caches copied; it has no tools, sections, exits or splitting edges of its own. Assignment does the same in
/// place, after letting go of its own connects; its tools and sections stay.
///
/// Where this differs from the slot forms: SaveConnect takes the connect as a std::unique_ptr; the keep-edge outputs
/// are bools (the list's exclusive flag) and the group number; the scar lists come back as one vector of entries; the
/// switches are bools.
class ZIMBlendMacroTool : public ZIMTopRibMacroTool {
 public:
  /// One border of one blend surface, as the scar numbering lists them: the left border of surface 1, its right
  /// border, the left border of surface 2, and so on.
  struct ScarEntry {
    /// From 1, counting only the supports that lay relimitation ribbons; 0 for a support in kNoRelimMode.
    int scar = 0;
    int support = 0;
    int surface = 0;
  };

  explicit ZIMBlendMacroTool(ZIMSoftwareConfiguration* iConfig);
  ZIMBlendMacroTool(const ZIMBlendMacroTool& iOther);
  ZIMBlendMacroTool& operator=(const ZIMBlendMacroTool& iOther);
  /// Lets go of its connects, then the base deletes the sections still linked to it.
  ~ZIMBlendMacroTool() override;

  ZIMBlendMacroTool* GetAsBlendMacroTool() override { return this; }
  /// The macro tool of a fillet between the two faces of an edge chain, or null for another blend.
  virtual FilMacroTool* GetAsFilMacroTool() { return nullptr; }

  // ---- The initialisation and its chain of edges

  /// Records it, and makes it the master operator of the macro tool.
  void SetBlendInit(ZIMRibInit* iInit);
  /// Null when unset.
  ZIMRibInit* GetBlendInit() const { return ReadRibInit(); }
  /// The initialisation's edge chain; null without initialisation or chain.
  virtual ZIMEdgeRibbon* GetSA() const;
  /// Copies the chain's edges and their orientations (+1 or -1); leaves both alone without chain.
  void GetMacroEdge(ZIMListPtrZIMEdge& oEdges, ZIMRawCollint& oOrientations) const;
  /// Whether the radius varies along the chain.
  bool IsVariable() const override;
  /// The initialisation's radius; 0 without initialisation.
  double GetTolForMaxEdges() const;
  /// The support position of the external spine; 0 for none, as here: only the variable fillet sets one.
  int HasExternalSpine() const { return _ExternalSpine; }

  // ---- Blend surfaces and the roles of the supports

  virtual int GetNbSurface() const { return GetNbRollingSupp() - 1; }
  virtual void GetSurfBrdr(int iSurface, int& oLeft, int& oRight) const {
    oLeft = GetPosRolling(iSurface);
    oRight = GetPosRolling(iSurface + 1);
  }
  /// For a rolling support that borders exactly one surface: +1 when it is that surface's left border, -1 when it is
  /// its right border. kSideUnknown for any other support.
  int GetSideToKeep(int iSupport) override;
  /// kNoBlendType here; each variant has its own.
  virtual int GetBlendType() const { return kNoBlendType; }
  /// Whether a pointed section keeps the geometry of its neighbour; false here.
  virtual bool HasSameGeometryWhenPointed(int /*iSupport*/) const { return false; }
  /// Whether the end vertex of a support that does not roll is merged too where the ribbon ends in a point; false for
  /// the fillets, true for the tritangent fillet and the both-sides draft.
  virtual bool MergesEndVertexWhenPointed(int /*iSupport*/) const { return false; }
  /// The sharpness asked of the track edges of a rolling rank once the skin is sewn: kSharpTracks here, kSmoothTracks
  /// for a smooth track.
  virtual int GetEdgeSharpness(int /*iRollingRank*/) const { return kSharpTracks; }
  /// GetEdgeSharpness of the rolling rank at that position; kSharpTracks for a support that does not roll.
  int GetEdgeSharpnessOnSupport(int iSupport) const;
  virtual bool ShouldExtrapolShortRibbon() = 0;
  virtual int GetContinuityMode() const { return 0; }
  virtual int GetG1CheckMode() const { return 0; }
  /// The support that the journal also derives a blend face from, besides its left and right borders; 0 for none,
  /// as here.
  virtual int GetOtherSupportIndexForJournal(int /*iLeft*/, int /*iRight*/) const { return 0; }
  /// A fillet stops at every free edge.
  bool IsStoppedByFreeEdge(int /*iSupport*/) override { return true; }
  int GetCellType(ZIMCell* /*iCell*/) override { return 0; }

  // ---- Connects of the run. Positions count from 1 and stay valid for the macro tool's life.

  /// Answers the connect's position. A null connect throws the ribbon internal error.
  int SaveConnect(std::unique_ptr<ZIMConnect> iConnect);
  /// A position out of range is the list's fatal assertion.
  ZIMConnect* GetConnect(int iPosition) const;

  // ---- Keep edges, which are the initialisation's

  /// Whether the edge is a keep edge. If so, the outputs that are given get its exclusive flag and its group, and
  /// whether it was recorded as having the fillet's convexity; otherwise the two flags are cleared.
  bool HasKeepEdge(ZIMEdge* iEdge, bool* oIsExclusive = nullptr, bool* oIsSameConvexity = nullptr,
                   int* oGroup = nullptr) const;
  /// Whether the edge is a keep edge; records it, once, as having the fillet's convexity. False for a null edge.
  bool AddSameConvexityKeepEdge(ZIMEdge* iEdge);

  // ---- Scar numbers of the support borders, for the relimitation

  /// One entry per border of each surface, in surface order, left border first.
  std::vector<ScarEntry> ComputeNumScars() const;
  /// The entries of that support, in the same order; none for a support that is not positive.
  std::vector<ScarEntry> GetNumScarFromSupport(int iSupport) const;
  /// The one scar number of the support on that surface. None, or several distinct ones, throw kCodeBadArgument.
  int GetNumScarFromSupport(int iSupport, int iSurface) const;

  // ---- Propagation

  /// Whether ribbons propagate beyond their chain of edges: from a level on, with a chain, unless told to ignore it.
  bool ShouldBeLongPropagated() override;
  void ForceFilletLongPropagation(bool iIsLong) { _LongPropagation = iIsLong; }
  bool IsLongPropagationSet() const { return _LongPropagation; }
  void SetIgnoreLongPropagation() { _IgnoreLongPropagation = true; }
  bool IgnoreLongPropagation() const { return _IgnoreLongPropagation; }
  /// Whether an insertion checks that a section still matches the specification; on at first.
  void SetPropagSpecMatchingCheckEnabled(bool iIsEnabled) { _PropagSpecMatchingCheck = iIsEnabled; }
  bool ActivatePropagSpecMatchingCheck() const { return _PropagSpecMatchingCheck; }

  // ---- Questions of the sections about faces

  /// Whether a track on the face must also be cut by the edges of the other faces on its surface: with a face, from a
  /// level on, when the face touches a stopping face of the chain; otherwise from another level on, unless the
  /// relimitation is disabled.
  bool GetLookForEdgesOnFacesOnSupportSurfaceActivated(ZIMFace* iFace) override;
  /// Whether the limits of a face of the support must be extended: when one of its edges has no neighbour on the
  /// support's shell, or, from a level on, is a sharp edge near the chain. The first answer for a face is kept for the
  /// run, whatever changes later. False for a null face.
  bool ShouldExtandGeoLimits(ZIMFace* iFace, int iSupport);

 protected:
  void SetExternalSpine(int iPosition) { _ExternalSpine = iPosition; }

 private:
  /// Each entry that ComputeNumScars lists, in its order.
  void VisitNumScars(ZIMFunctionRef<void(const ScarEntry&)> iVisit) const;

  struct GeoLimitAnswer {
    ZIMFace* face = nullptr;
    bool shouldExtend = false;
  };

  int _ExternalSpine = 0;
  /// Shared with the copies.
  ZIMList<std::shared_ptr<ZIMConnect>> _Connects;
  /// Positions in the initialisation's keep-edge list.
  ZIMRawCollint _SameConvexityKeepEdges;
  /// The answers for the faces asked about, mostly one a support, which lie inside the tool.
  ZIMInlineVector<GeoLimitAnswer, 2> _GeoLimitAnswers;
  bool _PropagSpecMatchingCheck = true;
  bool _LongPropagation = false;
  bool _IgnoreLongPropagation = false;
};
