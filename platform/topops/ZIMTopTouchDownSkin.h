#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "topology/ZIMTopOperator.h"

/// Finds the stretches where edges of a skin rest on a shell, and makes each a new edge that is recorded on both. All
/// the records are active, and neither shell is split.
class ZIMTopTouchDownSkin : public ZIMTopOperator {
 public:
  /// The body creates the new cells.
  ZIMTopTouchDownSkin(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, ZIMShell* iShell,
                      ZIMShell* iSkin);

  /// By default all the faces of the shell.
  void SetFacesToTouch(const ZIMListPtrZIMFace& iFaces) { _Faces = iFaces; }
  /// By default, and at least, the resolution.
  void SetTolerance(double iTolerance) { _Tolerance = iTolerance; }
  /// An edge counts only where it has a p-curve on the face's surface already.
  void UseExistingGeometryOnly() { _ExistingGeometryOnly = true; }

  int RunOperator() override;

  using ZIMTopOperator::GetResult;
  /// Appends the chains of edges, each in order. None is a normal answer.
  void GetResult(std::vector<ZIMListPtrZIMEdge>& oGroups) const;
  /// Not 0 when some edge is farther from its face than the resolution.
  int GetToleranceFlag() const { return _HasGap; }

 private:
  ZIMBody* _Body;
  ZIMShell* _Shell;
  ZIMShell* _Skin;
  std::optional<ZIMListPtrZIMFace> _Faces;
  double _Tolerance = 0;
  bool _ExistingGeometryOnly = false;
  std::vector<ZIMListPtrZIMEdge> _Groups;
  bool _HasGap = false;
};

/// Null when the body or a shell is null.
std::unique_ptr<ZIMTopTouchDownSkin> ZIMCreateTouchDownSkin(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                            ZIMBody* iBody, ZIMShell* iShell, ZIMBody* iSkinBody,
                                                            ZIMShell* iSkin);
