#pragma once

#include <memory>
#include <optional>

#include "math/constants.h"
#include "topology/topology_types.h"

class ZIMCurve;
class ZIMGenericHealing;
class ZIMTopData;

/// Heals to tangency the edges between the faces that a ribbon operation created, where they came out slightly sharp
/// although the supports that they were built from meet smoothly there. The faces around those edges that the operation
/// did not create stay as they are. It hands the generic healing G1 scar edges, frozen faces and edges to keep sharp,
/// and nothing else. Every trace goes to the trace stream.
///
/// The healer neither owns nor deletes the generic healing, the bodies or the topological data.
class ZIMTopRibGenHealer {
 public:
  /// The smallest angle between the faces of a sharp edge; also the tolerance of the sharpness of supports.
  static constexpr double kSharpAngle = ZIMHalfDegree;
  /// A sharper edge is left alone.
  static constexpr double kMaxHealedAngle = 0.174532926;
  /// How the healing may adjust p-curves.
  static constexpr short kAdjustPCurveMode = -1;

  /// iHealing may be null: Run then does nothing.
  ZIMTopRibGenHealer(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMBody* iBodyToHeal, ZIMGenericHealing* iHealing);
  /// Lists are copied; the pointers are shared.
  ZIMTopRibGenHealer(const ZIMTopRibGenHealer&) = default;
  ZIMTopRibGenHealer& operator=(const ZIMTopRibGenHealer&) = default;
  virtual ~ZIMTopRibGenHealer() = default;

  /// A generic healing with the base healing that the application supplies, the caller's; null without one.
  static std::unique_ptr<ZIMGenericHealing> CreateGenericHealer(ZIMGeoFactory* iFactory, ZIMTopData* iData);

  /// The run of the generic healing, 0 on success. 1 when nothing was to heal, when the healing failed, and when the
  /// healer has no generic healing or no topological data. A missing journal in the topological data raises.
  virtual int Run();
  /// The generic healing's result, the caller's; null without a generic healing.
  ZIMBody* GetResult() const;

  /// Whether edges are to heal. ioEdges, when given, gets them. The gaps along them are traced.
  bool AnalyseBodyToHeal(ZIMListPtrZIMEdge* ioEdges);

  /// The created faces of a draft on both sides are still mixed, and get paired with their complements.
  void SetIsDraftBothSides(bool iIsBothSides, ZIMBody* iParting);
  bool GetIsDraftBothSides(ZIMBody** oParting = nullptr) const;
  /// The track edges next to the healed edges are then kept sharp.
  void ActivateG1Constraints() { _G1Constraints = true; }

  /// After a run on both sides of a draft: how far the edges between the sides moved off the parting element. False
  /// when that could not be measured; then oDeviation is not written. Traces the outcome.
  bool CheckPartingElementConstraint(double* oDeviation);

 protected:
  /// The faces that the journal reports created. False without journal or topological data.
  virtual bool GetCreatedFaces(ZIMQRXJournalList* iJournal, ZIMListPtrZIMFace& oFaces);

  /// Finds the edges to heal, and the faces to freeze around them. Refills the lists each time.
  bool IsG1HealingNeeded();
  /// Traces the scar edges whose faces are apart. True when the gaps could be measured.
  bool IsG0HealingNeededWithoutAttrib();
  /// Whether the faces meet along the edge at an angle of kSharpAngle or more; oSharpness gets that angle.
  bool IsEdgeSharp(ZIMEdge* iEdge, ZIMFace* iFace1, ZIMFace* iFace2, double* oSharpness) const;
  /// The same by the edge's sharpness query.
  bool IsEdgeSharp(ZIMEdge* iEdge, ZIMFace* iFace1, ZIMFace* iFace2) const;

  // ---- Special results

  /// Splits the track edges that run from a healed edge along a long chamfer face, or else keeps them sharp. Does
  /// nothing below the release level of that behaviour. False when a query failed, after what it did so far.
  bool PreprocessBodyToHeal(ZIMListPtrZIMFace& iCreatedFaces);
  /// Whether the edge is a track of a ribbon: its curve joins curves of two surfaces, or of one and a space curve.
  bool IsTrackEdge(ZIMEdge* iEdge) const;
  /// For each draft face its face on the other side, or null, and the edges between them appended to the frozen
  /// edges. Faces of other surfaces leave ioCreatedFaces, and oComplements stays in step with it. False for an empty
  /// list and on creation data of an unknown kind; a draft surface without creation data raises.
  bool GetCompCreatedFacesAndFindFrozenEdges(ZIMListPtrZIMFace& ioCreatedFaces, ZIMListPtrZIMFace& oComplements);
  /// Whether the direction of the curve flips between the parameters, where its curvature is high.
  bool HasCurvatureDiscontinuity(ZIMCurve* iCurve, const ZIMCrvParam& iFirst, const ZIMCrvParam& iSecond) const;

  ZIMGeoFactory* _Factory;
  ZIMTopData* _Data;
  ZIMBody* _BodyToHeal;
  /// The shell of the first scar edge.
  ZIMShell* _ShellToHeal = nullptr;
  ZIMGenericHealing* _Healing;
  ZIMListPtrZIMEdge _G1ScarEdges;
  /// The two faces of scar edge k at 2k - 1 and 2k.
  ZIMListPtrZIMFace _SharpEdgeFaces;
  ZIMListPtrZIMFace _FrozenFaces;
  /// Between the two sides of a draft.
  ZIMListPtrZIMEdge _FrozenEdges;
  ZIMListPtrZIMEdge _EdgesToKeepSharp;
  bool _G1Constraints = false;
  bool _IsDraftBothSides = false;
  /// Set by a healer that heals one side at a time.
  bool _IsOneSide = false;
  ZIMBody* _Parting = nullptr;

 private:
  /// The track edges that run from a scar edge along a face, each way round its outer loop, and the width of the face
  /// there.
  struct FaceSides {
    ZIMListPtrZIMEdge forward;
    ZIMListPtrZIMEdge backward;
    double width = 0;
    /// In the loop: -1 when the scar runs against it.
    short scarOrientation = 1;
  };
  std::optional<FaceSides> WalkFromScar(ZIMEdge* iScar, ZIMFace* iFace) const;

  /// Whether the supports of the two faces are connected, and meet smoothly wherever they meet.
  bool IsDefectOfOperation(ZIMQRXJournalList& iJournal, ZIMEdge* iEdge, ZIMFace* iFirst, ZIMFace* iSecond) const;
  bool CompleteSupportCounts(ZIMListPtrZIMCell& ioFirst, ZIMListPtrZIMCell& ioSecond) const;
};
