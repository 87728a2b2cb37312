#pragma once

#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"

/// Extends a skin beyond its free edges before it is trimmed and sewn, so that its borders reach the faces it must
/// meet. The boundary of the skin shell is split into tangent-continuous chains; each chain reaches as far as the
/// larger mean distance of its vertices to the corners of the reference faces' box, and the chain farthest outside
/// that box at most 0.5. A failed extrapolation leaves the skin as it was: no error leaves Run.
///
/// It refers to the bodies, shells and faces without owning them; the result body is the caller's.
class ZIMExtrapolSkinForTrimSew {
 public:
  ZIM_POOLED_ALLOCATION(ZIMExtrapolSkinForTrimSew);

  /// The other body and shell are kept and not read.
  ZIMExtrapolSkinForTrimSew(const ZIMTopData& iData, ZIMBody* iOtherBody, ZIMShell* iOtherShell, ZIMBody* iSkinBody,
                            ZIMShell* iSkinShell, const ZIMListPtrZIMFace& iReferenceFaces);
  ZIMExtrapolSkinForTrimSew(const ZIMExtrapolSkinForTrimSew&) = delete;
  ZIMExtrapolSkinForTrimSew& operator=(const ZIMExtrapolSkinForTrimSew&) = delete;
  virtual ~ZIMExtrapolSkinForTrimSew();

  /// Extrapolates the skin body. A skin without free edge has no chain, and stays as it is.
  void Run();
  /// The result, or the skin body itself when the extrapolation failed; null before Run.
  ZIMBody* GetExtrapol() const { return _Result; }
  /// Forgets the data and the result.
  void CleanUp();

 private:
  /// The chains of free edges: a new one wherever two consecutive edges meet at an angle, or share no vertex.
  void GetListOfFreeEdges();
  /// The length of each chain.
  void GetListOfLength();

  ZIMTopData _Data;
  ZIMBody* _SkinBody;
  ZIMBody* _OtherBody;
  ZIMShell* _SkinShell;
  ZIMShell* _OtherShell;
  ZIMListPtrZIMFace _ReferenceFaces;
  ZIMBody* _Result = nullptr;
  std::vector<ZIMListPtrZIMEdge> _Chains;
  std::vector<double> _Lengths;
};
