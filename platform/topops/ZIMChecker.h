#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "topology/ZIMTopOperator.h"

/// The types of diagnosis.
inline constexpr int kBoundaryEdgesMeet = 3;
inline constexpr int kFacesCross = 4;

/// How the two cells of a diagnosis meet. Kinds from kTouching to kLastTouching are touchings, and kinds from
/// kOverlapping to kLastOverlapping overlaps, of which the checker itself only gives the first.
enum ZIMCrossingKind : int { kCrossing = 2, kTouching = 3, kLastTouching = 5, kOverlapping = 7, kLastOverlapping = 10 };

struct ZIMCheckDiagnosis {
  int type;
  int kind;
  std::array<ZIMCell*, 2> cells;
};

/// Base of the operators that look for one kind of fault in a body, which may be unfinished.
class ZIMChecker : public ZIMTopOperator {
 public:
  ZIMChecker(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody)
      : ZIMTopOperator(iFactory, iData), _Body(iBody) {}

  /// True when something was found.
  bool GetLogicalResult() const { return !_Diagnoses.empty(); }
  /// On, the search goes on after the first finding.
  void SetDiagnosisMode(bool iIsOn) { _FindsAll = iIsOn; }
  const std::vector<ZIMCheckDiagnosis>& GetDiagnoses() const { return _Diagnoses; }

 protected:
  /// False when the search may stop.
  bool Report(const ZIMCheckDiagnosis& iDiagnosis) {
    _Diagnoses.push_back(iDiagnosis);
    return _FindsAll;
  }

  ZIMBody* _Body;

 private:
  bool _FindsAll = false;
  std::vector<ZIMCheckDiagnosis> _Diagnoses;
};

/// Finds edges of one face that meet elsewhere than on a common vertex.
class ZIMFaceBoundaryIntersectionChecker : public ZIMChecker {
 public:
  using ZIMChecker::ZIMChecker;

  /// By default all the faces of the body.
  void SetShellToCheck(const ZIMShell* iShell);
  void SetFaceToCheck(ZIMFace* iFace) { _Faces = ZIMListPtrZIMFace{iFace}; }
  /// Off, two edges with a common vertex are not tried against each other, for a caller to whom only the meetings of
  /// edges that share none matter. On by default.
  void SetTriesEdgesSharingAVertex(bool iIsOn) { _TriesEdgesSharingAVertex = iIsOn; }

  int RunOperator() override;

 private:
  /// Whether the check leaves the face no pair of arcs to try, so that it needs no border. A face passed by because its
  /// arcs all share a vertex still has its uses held to what a border asks of them, which raises as the border would.
  bool IsPassedBy(const ZIMFace* iFace) const;
  /// Tries the pairs of the face's arcs whose boxes meet; false once a report ends the run.
  bool CheckArcs(const ZIMFace* iFace);

  std::optional<ZIMListPtrZIMFace> _Faces;
  bool _TriesEdgesSharingAVertex = true;
};

/// Finds faces that cross elsewhere than on a common cell.
class ZIMShellIntersectionChecker : public ZIMChecker {
 public:
  using ZIMChecker::ZIMChecker;

  /// Only these are tried against each other; by default all the faces of the body.
  void SetListOfRestrictedFaces(const ZIMListPtrZIMFace& iFaces) { _Faces = iFaces; }

  int RunOperator() override;

 private:
  std::optional<ZIMListPtrZIMFace> _Faces;
};

/// Null for a null body.
std::unique_ptr<ZIMFaceBoundaryIntersectionChecker> ZIMCreateFaceBoundaryIntersectionChecker(ZIMGeoFactory* iFactory,
                                                                                             const ZIMTopData& iData,
                                                                                             ZIMBody* iBody);
std::unique_ptr<ZIMShellIntersectionChecker> ZIMCreateShellIntersectionChecker(ZIMGeoFactory* iFactory,
                                                                               const ZIMTopData& iData, ZIMBody* iBody);
