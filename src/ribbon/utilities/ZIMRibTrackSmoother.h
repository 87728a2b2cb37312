#pragma once

#include <array>
#include <memory>
#include <optional>

#include "frame/ZIMTopRibObject.h"
#include "math/ZIMMathDirection.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/topology_types.h"

class ZIMBlendMacroTool;
class ZIMBlendRib;
class ZIMPlanarRibMaker;
class ZIMTopRib;

/// Replaces the track of a blend ribbon on one rolling support, over a range of consecutive sections, by a smooth
/// track: the track of a planar ribbon that rolls on the same support from the range's first contact to its last one
/// against an ending shell built between them. Where both contacts end at one vertex, the range's tracks collapse to
/// that vertex instead.
///
/// A caller may rely on this: only the given ribbon changes (its sections' tracks on that support, their supports,
/// connection data and geometric sections, and the number of its sections); the other supports' tracks never do. The
/// ribbon is not owned and must outlive the smoother. The smooth ribbon made by ComputeSmoothRib belongs to the caller
/// until ReplaceWithSmoothRibTracks deletes it; the planar ribbon maker belongs to the smoother. A range is a pair of
/// 1-based section indices, first before last along the ribbon; extremity 0 is at its first section, 1 at its last.
///
/// Two ways to use it: SetExtremity and the other setters, then ComputeSmoothRib, AddNupletsForReplace and
/// ReplaceWithSmoothRibTracks one by one (the caller keeping its own indices up to date in between); or Smooth alone.
///
/// The smooth ribbon is handed out to its caller. The maker is not copied with the smoother: a copy has none.
class ZIMRibTrackSmoother : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRibTrackSmoother);

  /// First and last section index of the range.
  using Range = std::array<int, 2>;

  /// The codes of ComputeSmoothRib.
  static constexpr int kSmoothed = 0;
  static constexpr int kExtremitiesTooClose = 2;
  static constexpr int kTangentAgainstChord = 3;
  static constexpr int kNoEndVertex = 4;
  static constexpr int kNoEndingShell = 5;
  static constexpr int kNoSmoothRibbon = 6;
  static constexpr int kNoMaker = 9;
  /// The codes of ReplaceWithSmoothRibTracks.
  static constexpr int kReplaced = 0;
  static constexpr int kNothingToReplace = 1;
  static constexpr int kSmoothRibbonTooLong = 2;
  static constexpr int kReplaceFlushed = 3;

  /// The support iSupport (from 1) of the ribbon; no targets.
  ZIMRibTrackSmoother(ZIMBlendRib* iRib, int iSupport);
  ZIMRibTrackSmoother(const ZIMRibTrackSmoother& iOther);
  ZIMRibTrackSmoother& operator=(const ZIMRibTrackSmoother& iOther);
  ~ZIMRibTrackSmoother() override;

  // ---- Targets -----------------------------------------------------------------------------------------------------

  /// The target of extremity 0 or 1: the end vertex, the cell the track must end on, the face it must arrive on with
  /// its orientation (kNoOrientation for none) and the tangent it must have there. Another extremity throws
  /// the internal error kCodeBadArgument.
  void SetExtremity(int iExtremity, ZIMVertex* iVertex, ZIMCell* iCell, ZIMFace* iFace, short iOrientation,
                    const std::optional<ZIMMathDirection>& iDirection);
  /// Support cells that the smooth track may not use.
  void SetForbiddenSupportCells(const ZIMListPtrZIMCell& iCells) { _ForbiddenCells = iCells; }
  /// Handed to the planar ribbon maker.
  void SetRibTopOp(ZIMRibTopOp* iRibTopOp) { _RibTopOp = iRibTopOp; }

  // ---- Smoothing ---------------------------------------------------------------------------------------------------

  /// Computes the smooth ribbon into oSmoothRib, or collapses the range's tracks to one vertex (0 and no ribbon).
  /// With iGeometricCheck the extremities must be apart and the tangents along the chord. A code above.
  int ComputeSmoothRib(const Range& iRange, std::unique_ptr<ZIMTopRib>& oSmoothRib, bool iGeometricCheck);
  /// Splits the range's last section until the range holds as many sections as the smooth ribbon; answers the number
  /// of sections added, which the caller adds to its indices (the range is not changed). iDirection changes nothing.
  int AddNupletsForReplace(int iDirection, const Range& iRange, const ZIMTopRib* iSmoothRib);
  /// Moves the smooth ribbon's tracks onto the range's sections, those left over getting its end vertex; the smooth
  /// ribbon is deleted in every case. A code above.
  int ReplaceWithSmoothRibTracks(const Range& iRange, std::unique_ptr<ZIMTopRib>& ioSmoothRib);
  /// The three steps in one; the range's last index follows the sections added. The first non-zero code.
  int Smooth(Range& ioRange, bool iGeometricCheck);

 private:
  struct Extremity {
    ZIMVertex* vertex = nullptr;
    ZIMCell* cell = nullptr;
    ZIMFace* face = nullptr;
    short orientation = 2;
    std::optional<ZIMMathDirection> direction;
  };
  struct Computation;
  struct EndingShell;

  // ---- Steps of ComputeSmoothRib -----------------------------------------------------------------------------------

  /// The contact, point, face and tangent at extremity iExtremity of the range, the extremity's target replacing what
  /// the section gives. 0, or kNoEndVertex.
  int ReadExtremity(const Range& iRange, int iExtremity, ZIMBlendMacroTool* iMacroTool, Computation& ioWork) const;
  /// The face at the extremity with the support's orientation on it, unless the extremity gives its own; across a
  /// link edge where the section is out, or at the end of the list, the face beyond it with their relative
  /// orientation.
  void ReadExtremityFace(int iExtremity, ZIMTopRibNuplet& iSection, bool iAtListEnd, ZIMBlendMacroTool* iMacroTool,
                         Computation& ioWork) const;
  /// The tangent at the extremity, unless it gives its own direction: that of the first section beyond the range
  /// whose track is not a vertex, else the section's own, turned back.
  void ReadExtremityTangent(const Range& iRange, int iExtremity, int iDirection, ZIMTopRibNuplet& iSection,
                            Computation& ioWork) const;
  /// 0, or kExtremitiesTooClose or kTangentAgainstChord.
  int CheckExtremities(const Computation& iWork, ZIMSoftwareConfiguration* iConfig) const;
  /// The vertex onto which the range collapses: the contacts' common end vertex, or one that a target cell names.
  ZIMVertex* FindCollapseVertex(const Computation& iWork, ZIMSoftwareConfiguration* iConfig) const;
  /// The ending shell between the two end vertices; false when none could be made.
  bool CreateEndingShell(Computation& ioWork, ZIMBlendMacroTool& iMacroTool, EndingShell& oEnding) const;
  /// Makes the maker and runs the planar ribbon on the support from the first contact to the last; the ribbon, if the
  /// run made one, goes to oSmoothRib. False without maker.
  bool RunPlanarRib(Computation& ioWork, ZIMBlendMacroTool& iMacroTool, const EndingShell& iEnding,
                    std::unique_ptr<ZIMTopRib>& oSmoothRib);
  /// A ribbon that stopped short on a parting runs on over the sections it still holds while they are in.
  void RunOnOverParting(ZIMTopRib& ioSmooth) const;
  /// Whether a smooth track uses a forbidden support cell, or links through one.
  bool UsesForbiddenCell(ZIMTopRib& iSmooth) const;

  /// The range's tracks on the support all become the vertex track of iVertex.
  void CollapseTracks(const Range& iRange, ZIMVertex* iVertex);

  ZIMBlendRib* _Rib;
  int _Support;
  /// kFirstSupport for support 1, else kSecondSupport: the same support on the planar ribbon.
  int _Side;
  std::array<Extremity, 2> _Extremities{};
  ZIMListPtrZIMCell _ForbiddenCells;
  std::unique_ptr<ZIMPlanarRibMaker> _Maker;
  ZIMRibTopOp* _RibTopOp = nullptr;
};
