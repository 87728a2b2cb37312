#pragma once

#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "ribbon/model/ribbon_types.h"

class ZIMLoopExtension;

/// One complementary face of a loop extension: a face made on the surface of an extended face, beyond one of its
/// loops (the *link*, which they share), with the runs of relimitation sections laid on it and whether the result
/// keeps it (exported).
///
/// The loop extension owns it and deletes it; deleting, or Reset, destroys the face with its edges unless it is
/// exported. The runs refer to their sections without owning them. A run is a chain of sections, each with its
/// direction along the run (+1 or -1) and the support that lies on the face; its start vertex is its first section's
/// end vertex at -(its direction), its end vertex the last one's at +(its direction). Runs count from 1. A null that an
/// operation needs is reported, and ends it.
class ZIMComplFace : public ZIMQRXVirtual {
 public:
  ZIM_POOLED_ALLOCATION(ZIMComplFace);

  /// Nothing set, the link on the border.
  ZIMComplFace() = default;
  ZIMComplFace(ZIMBody* iCreationBody, ZIMFace* iInitialFace, ZIMLoop* iInitialLoop, ZIMSoftwareConfiguration* iConfig,
               ZIMFace* iComplementaryFace, ZIMLoop* iCreatedLoop, bool iLinkOnBorder);
  ZIMComplFace(const ZIMComplFace&) = delete;
  ZIMComplFace& operator=(const ZIMComplFace&) = delete;
  /// Reset.
  ~ZIMComplFace() override;

  /// Forgets the runs; destroys the face, with the edges that may go, unless it is exported; forgets everything else.
  void Reset();

  // ---- The face and its link ---------------------------------------------------------------------------------------

  ZIMFace* GetInitialFace() const { return _InitialFace; }
  ZIMFace* GetComplementaryFace() const { return _ComplementaryFace; }
  /// The link.
  ZIMLoop* GetInitialLoop() const { return _InitialLoop; }
  /// The border loop made on the box limits; null when there is none.
  ZIMLoop* GetCreatedLoop() const { return _CreatedLoop; }
  void SetCreatedLoop(ZIMLoop* iLoop) { _CreatedLoop = iLoop; }
  /// Null until set.
  ZIMLoopExtension* GetLoopExtension() const { return _LoopExtension; }
  void SetLoopExtension(ZIMLoopExtension* iExtension) { _LoopExtension = iExtension; }
  ZIMBody* GetCreationBody() const { return _CreationBody; }
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Config; }
  void SetSoftwareConfiguration(ZIMSoftwareConfiguration* iConfig) { _Config = iConfig; }
  /// The face was made with a copy of a given loop, whose edges it shares.
  bool IsLinkOnBorder() const { return _IsLinkOnBorder; }

  // ---- Export ------------------------------------------------------------------------------------------------------

  /// The face, which belongs to the result from now on. Without a face, "TopOpIntBadTopology".
  ZIMFace* ExportComplementaryFace();
  /// The face, which the result gives up. Without a face, "TopOpIntBadTopology".
  ZIMFace* UnExportComplementaryFace();
  bool HasComplementaryFaceBeenExported() const { return _IsExported; }

  // ---- Loops -------------------------------------------------------------------------------------------------------

  /// Fills the target loop with the edges of the source loop, shared with the source face: in the same order and with
  /// the same orientations between loops of the same position, reversed and flipped between an outer and an inner
  /// loop. Each edge takes on the target face the p-curve that it has on the source face, under the orientation with
  /// which it was added to the target loop. Then the target loop is closed. A position other than outer or inner
  /// throws kCodeBadSide, an orientation other than 1 and -1 kCodeUndeterminedValue.
  static void CopyLoop(ZIMLoop* iSource, ZIMFace* iSourceFace, ZIMLoop* ioTarget, ZIMFace* ioTargetFace);
  /// Each loop of the face becomes a new inner loop of the complementary face.
  void CopyFace(ZIMFace* iFace);
  /// The link when the cell (an edge or a vertex) lies on it, else null; with iDeep, also when one of the cell's
  /// supports does.
  ZIMLoop* IsCellOnLink(ZIMCell* iCell, bool iDeep) const;

  // ---- Runs of relimitation sections -------------------------------------------------------------------------------

  /// Adds the section, unless some run holds it already. With ioRun null or 0 a new run is made, whose number ioRun
  /// then gets; with ioPosition non-zero the section goes there, else at the end, and ioPosition gets the run's size.
  /// An orientation of kNoOrientation is stored, and given back, as 1.
  void AppendNuplet(ZIMTopRibNuplet* iNuplet, int iSupport, int* ioRun, int* ioPosition, short& ioOrientation);
  bool HasRuns() const { return !_Runs.empty(); }
  /// Joins the runs that meet, then removes, for every closed run and every run with both ends on the link, the
  /// extrapolation edge ribbons of its out-sections that end off the link. A section without tool throws
  /// "TopOpIntRibbonInternalError".
  void RemoveUnnecessaryExtrRib();

 private:
  struct Run {
    ZIMListPtrZIMTopRibNuplet sections;
    ZIMRawCollint orientations;
    ZIMRawCollint supports;
  };

  /// The start vertex of the run for side -1, its end vertex for any other side.
  ZIMVertex* GetEndVertex(int iRun, int iSide) const;
  /// One pass that joins each run to the first earlier one that it meets at an end vertex.
  void ConcatNupletList();

  ZIMFace* _InitialFace = nullptr;
  ZIMFace* _ComplementaryFace = nullptr;
  ZIMLoop* _InitialLoop = nullptr;
  ZIMLoop* _CreatedLoop = nullptr;
  ZIMLoopExtension* _LoopExtension = nullptr;
  bool _IsExported = false;
  std::vector<Run> _Runs;
  ZIMBody* _CreationBody = nullptr;
  bool _IsLinkOnBorder = true;
  ZIMSoftwareConfiguration* _Config = nullptr;
};
