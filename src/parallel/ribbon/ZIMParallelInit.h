#pragma once

#include <span>

#include "geoops/connect/ZIMParallelConnectTool.h"
#include "parallel/ribbon/ZIMWireInit.h"

class ZIMDistanceTool;
class ZIMLaw;
class ZIMSelectCurveParallelTool;

/// The wire initialisation of the parallel of a wire on a shell, at the distance given by a distance tool.
///
/// The parallel operator makes one for each tangent-continuous piece of its wire, hands it to a ZIMWireTopOp and runs
/// that operator. It checks that the wire is tangent-continuous, finds the faces under the first wire edge, makes the
/// parallel macro tool and the first parallel ribbon, and then searches as its base does. It also tells more finely
/// whether an initial solution repeats a ribbon already found.
///
/// It owns nothing it is given: neither the distance tool nor the laws.
class ZIMParallelInit : public ZIMWireInit {
 public:
  /// The searched body and shell are the support body and shell. iLaws holds one law per wire edge, or is empty.
  ZIMParallelInit(ZIMQRXJournalList* iJournal, ZIMBody* iInputBody, ZIMBody* iWireBody, ZIMWire* iWire,
                  ZIMBody* iSupportBody, ZIMShell* iSupportShell, ZIMDistanceTool* iDistanceTool,
                  std::span<ZIMLaw* const> iLaws);
  ~ZIMParallelInit() override;

  /// Throws "TopOpInDiscontinuousGeometry" (id 100) when the wire is not tangent-continuous within the angle
  /// tolerance of the distance tool (half a degree at least).
  void CheckBodies() override;

  /// Finds the faces under the first wire edge and tries them in turn, then the faces around, then the internal edges
  /// with a gap. Throws "TopOpInNotLyingOn" (id 35) when no face of the support carries the first wire cell. True
  /// when a first solution was validated.
  bool Init() override;

  ToolType GetTypeOfTool() override { return ToolType::kParallel; }

  /// Non-zero when every section of the list that is not out lies within a ribbon already found (on the guide's
  /// parameters, for a parameter distance tool).
  int BelongToARib(int iListIndex) override;

  /// Passed on to the macro tool; kThrow, the default, changes nothing there.
  void SetCheckCurvature(ZIMParallelTwistCheck iMode) { _CheckCurvature = iMode; }
  void GetCheckCurvature(ZIMParallelTwistCheck& oMode) const { oMode = _CheckCurvature; }

  ZIMDistanceTool* GetDistanceTool() const { return _DistanceTool; }
  /// The distance tool's law; null without a tool.
  ZIMLaw* GetLaw() const { return _Law; }

 private:
  /// The candidate faces under the current cell, with two orientations each.
  void FindCandidateFaces(const ZIMSelectCurveParallelTool& iSelectTool, ZIMListPtrZIMFace& oFaces,
                          ZIMRawCollint& oFirstOrientations, ZIMRawCollint& oSecondOrientations);
  /// Whether a section of another ribbon runs over a stretch of the same guide curve longer than the tolerance.
  bool IsCoveredOnGuide(ZIMTopRibNuplet* iSection, double iTolerance, bool& oHasNull);
  /// Creates the macro tool and the first ribbon, on the first candidate face.
  void CreateMacroToolAndRibbon(const ZIMRawCollint& iOrientations);

  ZIMWire* _InputWire = nullptr;
  std::span<ZIMLaw* const> _Laws;
  ZIMDistanceTool* _DistanceTool = nullptr;
  ZIMLaw* _Law = nullptr;
  ZIMParallelTwistCheck _CheckCurvature = ZIMParallelTwistCheck::kThrow;
};
