#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "frame/ZIMSupContact.h"
#include "frame/ZIMTopRibObject.h"
#include "frame/ending_shell.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "ribbon/propagation/propagation_types.h"

class ZIMBlendRib;
class ZIMFilletRlmPunch;
class ZIMRlmMacroTool;
class ZIMRlmRib;

/// Closes a ribbon end that the body's own faces cannot close: it makes an ending shell through the end vertex (a
/// plane, or what an ending-shell function makes: a cylinder, a punch junction) and a relimitation ribbon between the
/// support body's faces on side S and the ending shell, propagates it from an initial contact towards the exits, ties
/// the exit points to the ending shell, and trims the ribbon at the first free border or at the exit.
///
/// A one-shot object: set the inputs, Run once, take the ribbon with GetRib, delete the maker (or Clean to run again,
/// from a level on). It keeps its macro tool, so the caller uses the ribbon's macro tool only while the maker lives;
/// the exit pairs that Run hands to the macro tool are the macro tool's. It owns the ending shell it made (or was given
/// to own), its exits and, until GetRib, the ribbon. Missing inputs are reported and leave no ribbon.
class ZIMPlanarRibMaker : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMPlanarRibMaker);

  /// The support body and domain stand on side iSupportSide (1 or 2), the ending body on the other.
  ZIMPlanarRibMaker(ZIMSoftwareConfiguration* iConfig, ZIMRibTopOp* iRibTopOp, ZIMBody* iSupportBody,
                    ZIMDomain* iSupportDomain, int iSupportSide, ZIMBody* iEndingBody,
                    const ZIMMathVector& iPlaneDirection, int iPropagationDirection, bool iMacroToolFlag);
  ZIMPlanarRibMaker(const ZIMPlanarRibMaker&) = delete;
  ZIMPlanarRibMaker& operator=(const ZIMPlanarRibMaker&) = delete;
  /// Clean.
  ~ZIMPlanarRibMaker() override;

  // ---- The start and the exits -------------------------------------------------------------------------------------

  /// The vertex on both sides; the face, link cell, track cell and orientation on the support side.
  void SetInit(ZIMVertex* iVertex, ZIMFace* iFace, ZIMCell* iLinkCell, ZIMCell* iTrackCell, int iOrientation);
  /// The same from a contact, orientation 1; iFlag goes to the making of the initial section.
  void SetInit(const ZIMSupContact& iContact, bool iFlag);
  /// Replaces the main exit: the contact on the support side, its end vertex alone on the ending side.
  void SetExit(const ZIMSupContact& iContact);
  void SetExit(ZIMVertex* iVertex, ZIMFace* iFace, ZIMCell* iLinkCell, ZIMCell* iTrackCell, int iOrientation);
  /// Another exit, which does not change the exit vertex.
  void AppendExit(const ZIMSupContact& iContact);
  /// Faces of the support domain to split along the edges, with the side of each.
  void AddStoppingEdges(const ZIMListPtrZIMFace& iFaces, const ZIMListPtrZIMEdge& iEdges, const ZIMRawCollint& iSides);

  // ---- The ending shell --------------------------------------------------------------------------------------------

  /// Planar faces onto which the plane is snapped when the point lies on one.
  void SetSnappingFaces(const ZIMListPtrZIMFace& iFaces) { _SnappingFaces = iFaces; }
  /// Normalised ((1, 0, 0) for a null vector). A second call while one is set throws kCodeBadPosition.
  void SetSecondDirection(const ZIMMathVector& iDirection);
  /// Replaces CreatePlanarShell.
  void SetEndingShellFunction(ZIMEndingShellFunction iFunction, void* iContext, int iInteger);
  /// A ready-made ending shell; no function is then called. With iOwns, Clean removes it.
  void SetEndingShell(ZIMShell* iShell, ZIMFace* iFace, const ZIMSurParam& iParam, ZIMCell* iCell,
                      const ZIMMathVector& iVector, ZIMFace* iSecondFace, bool iOwns);
  /// The punch makes the ending shell, and gives the exit. A null punch is reported.
  void SetPunchTypeRelimitation(ZIMFilletRlmPunch* iPunch);
  void SetParting(ZIMParting* iParting) { _Parting = iParting; }
  /// The cuttings that the ribbon made on the ending shell stay.
  void SetKeepCuttingOnPlane(bool iKeeps) { _KeepsCuttingOnPlane = iKeeps; }
  /// The ribbon is a ZIMCircRib, which follows a circular cross-section only.
  void ForceCircularity() { _ForcesCircularity = true; }

  // ---- Running -----------------------------------------------------------------------------------------------------

  /// Makes the ending shell, the macro tool and the ribbon, propagates it when asked, and trims it; once. A vertex
  /// tied farther than 1000 resolutions from its point throws kCodeBadPosition.
  void Run(bool iPropagate);
  /// The ribbon, now the caller's; null when none was made or it was taken already.
  std::unique_ptr<ZIMRlmRib> GetRib();
  /// The ribbon made, also after GetRib; null before Run or when none was made.
  ZIMRlmRib* ReadRib() const { return _Rib; }
  ZIMRlmMacroTool* GetMacroTool() const { return _MacroTool.get(); }
  /// Whether the ribbon's end reached the contact's end vertex (null: the exit vertex). Without exit vertex,
  /// kCodeBadPosition; without ribbon, false.
  bool WasExitReached(const ZIMSupContact* iContact) const;
  /// Removes the ending shell it owns, deletes the ribbon it still owns, the macro tool and the exits.
  void Clean();

  // ---- Geometry services -------------------------------------------------------------------------------------------

  /// The point of the vertex on the face's surface and the face's normal there; ioLinkCell may be replaced by an edge
  /// of the face found at the vertex. False without vertex, face or point; a face without surface throws
  /// kCodeBadTopology.
  static bool ComputePointAndNormal(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMCell*& ioLinkCell,
                                    ZIMCell* iTrackCell, ZIMFace* iFace, ZIMBody* iBody, ZIMMathPoint& oPoint,
                                    ZIMMathVector& oNormal);
  /// The plane through the point spanned by the two directions, within the support body's box; no shell when the
  /// plane misses the box.
  static ZIMEndingShell CreatePlanarShell(ZIMSoftwareConfiguration* iConfig, void* iContext, const ZIMMathPoint& iPoint,
                                          const ZIMMathVector& iFirstDirection, const ZIMMathVector& iSecondDirection,
                                          int iInteger, bool iBackwards, ZIMBody* iSupportBody, ZIMBody* iEndingBody);
  /// A quarter of cylinder through the point, whose radius is entry iInteger of the context's radii (0: the first).
  static ZIMEndingShell CreateCylindricalShell(ZIMSoftwareConfiguration* iConfig, void* iContext,
                                               const ZIMMathPoint& iPoint, const ZIMMathVector& iFirstDirection,
                                               const ZIMMathVector& iSecondDirection, int iInteger, bool iBackwards,
                                               ZIMBody* iSupportBody, ZIMBody* iEndingBody);
  /// The cylinder the other way round; the plane for iInteger 0.
  static ZIMEndingShell CreateCylindricalShellInverted(ZIMSoftwareConfiguration* iConfig, void* iContext,
                                                       const ZIMMathPoint& iPoint, const ZIMMathVector& iFirstDirection,
                                                       const ZIMMathVector& iSecondDirection, int iInteger,
                                                       bool iBackwards, ZIMBody* iSupportBody, ZIMBody* iEndingBody);
  /// The direction across the fillet, into it, at the end vertex of the relimitation ribbon's section, and a second
  /// direction of the plane: from the fillet's cross-section, or below a level from the fillet face's surface alone.
  /// Inconsistent ribbons throw kCodeBadPosition; a null argument is reported and leaves the outputs.
  static void GetFilletInsideDirection(ZIMBlendRib* iBlendRib, ZIMRlmRib* iRlmRib, int iIndex, ZIMVertex* iVertex,
                                       int iSupport, ZIMMathVector& oFirst, ZIMMathVector& oSecond);

 private:
  /// A ready-made ending shell.
  struct GivenEndingShell {
    ZIMEndingShell shell;
    ZIMCell* cell = nullptr;
  };

  /// From the relimitation ribbon and the fillet face's surface alone.
  static void GetFilletInsideDirection(ZIMRlmRib* iRlmRib, int iIndex, ZIMVertex* iVertex, int iSupport,
                                       ZIMMathVector& oFirst, ZIMMathVector& oSecond);
  /// Ties the exit point to a face of the ending shell, which oFace gets.
  bool LayDownExit(ZIMMacroPoint* iPoint, ZIMFace*& oFace);
  /// Ends the ribbon at its first free border, or at the exit vertex.
  void TrimRib();
  /// The 0-based slots of the support and of the ending shell.
  int SupportSlot() const { return _SupportSide - 1; }
  int EndingSlot() const { return 2 - _SupportSide; }
  /// The 1-based side of the ending shell in the lists of bodies and domains.
  int EndingSide() const { return 3 - _SupportSide; }
  /// The normal and the plane direction lose their components along the normal of the first snapping plane face that
  /// holds the point, which makes the second direction be set anew; a second direction not set is the normal.
  void SnapDirections(ZIMGeoFactory* iFactory, const ZIMMathPoint& iPoint, ZIMMathVector& ioNormal);
  /// The stopping edges whose faces lie in the support's domain split the macro tool's propagation.
  void HandStoppingEdgesToMacroTool();
  /// The ribbon, owned: a circular one about the plane's normal when circularity is forced, else a relimitation one.
  void MakeRibbon(const ZIMMathVector& iPlaneNormal);
  /// The steps of Run: the ending shell made or taken (false without one), the initial vertex tied to the ending
  /// surface, the macro tool, the exits laid on the ending shell, the ending side's orientation, and the ribbon's start
  /// and propagation.
  bool MakeEndingShell(const ZIMMathPoint& iPoint);
  void TieInitialVertex(ZIMSurface* iSurface, ZIMGeoFactory* iFactory);
  void MakeMacroTool();
  void HandExitsToMacroTool();
  void OrientEndingSide(const ZIMMathVector& iNormal, const ZIMMathVector& iPlaneNormal);
  void StartAndPropagate(bool iPropagate);
  /// The contact on the support slot, its end vertex alone on the ending slot.
  std::unique_ptr<ZIMSupContacts> MakeExitPair(const ZIMSupContact& iContact) const;

  ZIMSoftwareConfiguration* _Config;
  /// Entry S the support body, entry 3 - S the ending body.
  ZIMListPtrZIMBody _Bodies;
  /// Entry S the support domain, entry 3 - S the ending shell once made, on which a reference is held.
  ZIMListPtrZIMDomain _Domains;
  int _SupportSide;
  ZIMMathVector _PlaneDirection;
  std::optional<ZIMMathVector> _SecondDirection;
  bool _ForcesCircularity = false;
  ZIMEndingShellFunction _EndingShellFunction;
  ZIMFilletRlmPunch* _Punch = nullptr;
  void* _FunctionContext = nullptr;
  int _FunctionInteger = 0;
  ZIMListPtrZIMFace _StoppingFaces;
  ZIMListPtrZIMEdge _StoppingEdges;
  ZIMRawCollint _StoppingSides;
  ZIMListPtrZIMFace _SnappingFaces;
  /// The initial section, by 0-based slot.
  std::array<ZIMRibSupportInit, 2> _Inits;
  ZIMVertex* _ExitVertex = nullptr;
  /// One contact per support.
  std::unique_ptr<ZIMSupContacts> _ExitPair;
  bool _InitialFlag = true;
  std::vector<std::unique_ptr<ZIMSupContacts>> _AdditionalExits;
  std::unique_ptr<ZIMRlmMacroTool> _MacroTool;
  /// The ribbon made, which stays known after GetRib, and the maker's hold on it until then.
  ZIMRlmRib* _Rib = nullptr;
  std::unique_ptr<ZIMRlmRib> _OwnedRib;
  int _PropagationDirection;
  bool _HasRun = false;
  std::optional<GivenEndingShell> _GivenEndingShell;
  bool _KeepsCuttingOnPlane = false;
  /// The base cell of the exit contact on the ending side.
  ZIMFace* _SecondFace = nullptr;
  ZIMParting* _Parting = nullptr;
  bool _MacroToolFlag;
  bool _OwnsEndingShell = true;
  /// The initial vertex's parameter on the ending face's surface.
  ZIMSurParam _EndParam;
  ZIMRibTopOp* _RibTopOp;
};
