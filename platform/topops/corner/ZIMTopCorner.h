#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCrvParam.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "topology/ZIMTopOperator.h"

/// How much of the circle a corner keeps between its two tangency points.
enum class ZIMCircleMode {
  /// The arc that turns directly from one tangency to the other.
  kDirect = 0,
  /// The rest of the circle.
  kComplementary = 1,
  kAngular = 2,
  kComplete = 3
};

/// What a corner operator is tangent to, or where its centres lie.
enum class ZIMTopCornerType { kPlanar = 2, kCentreAtPoint = 4, kCentreOnCurve = 5, kOnShell = 6 };

/// Base of the corner operators: the circular arcs of a radius between two input curves (bodies of wires, or single
/// points) on a support. Run computes every corner, for each pair of orientations that the options allow; the corners
/// are then read one at a time from BeginningCorner on. A corner's body is a result of the operator: once read with
/// GetResult it belongs to the caller. The inputs must outlive the operator and are not changed, save where a trimming
/// mode asks for the curves to be trimmed on their corner.
///
/// Orientations are +1 or -1, and 0 for both or any. The curvature orientation of curve i is the side of that curve on
/// which the centres lie; its tangent orientation is the direction that a corner must have where it touches the curve.
///
/// Two numberings meet here. The results that the derived computation appends are numbered from 1 (GetNumBody,
/// ReplaceResult, ReleaseResultsFrom, GetRelimitDomain); the per-corner arrays, the current corner and the first and
/// end corner of an orientation pair count from 0, so that corner index k is result k + 1.
///
/// Run, in this order: the derived RunCornerByType appends the results; then for each result i the body that callers
/// see is GetRelimitDomain(i) (none when that is null), and result i is the derived class's from then on; with a
/// trimming mode and a single corner, SetTrim(corner, result) gives the body seen in its place; last, each corner gets
/// a journal of its own, which holds the items the derived class gave with the result and a creation of each edge of
/// the corner from the cells that GetSupportCells and GetBuildingCells list, and which the operator's journal, when it
/// has one, receives too.
class ZIMTopCornerVy2 : public ZIMTopOperator {
 public:
  /// On curves 1 and 2, a support and a radius; iNbInputWires is the number of input curves. Curvature orientations
  /// +1, any tangent orientation, any begin of corner, no trimming, circle mode kComplete.
  ZIMTopCornerVy2(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCurve1, ZIMBody* iCurve2,
                  ZIMBody* iSupport, double iRadius, int iNbInputWires);

  /// The trimming mode of a curve left whole; any other mode is the side of the curve that is kept.
  static constexpr int kUntrimmed = 0;
  /// Removes the corner bodies that nobody has read, and the results that the derived class has appended.
  ~ZIMTopCornerVy2() override;

  ZIMTopCornerVy2(const ZIMTopCornerVy2&) = delete;
  ZIMTopCornerVy2& operator=(const ZIMTopCornerVy2&) = delete;

  /// Runs the corner computation of the derived operator, then makes each corner's body and journal. The answer of
  /// RunCornerByType: 0 is success; errors pass through. The corners of an earlier run are dropped first.
  int Run() override;

  // ---- Options, set before Run -------------------------------------------------------------------------------------

  /// iCurve is 1 or 2; another value is reported to the null hook and ignored (the getters answer 0).
  void SetCurvatureOrientation(int iValue, int iCurve);
  int GetCurvatureOrientation(int iCurve) const;
  void SetTangentOrientation(int iValue, int iCurve);
  int GetTangentOrientation(int iCurve) const;
  /// Both curvature orientations at once; the third value is ignored by the corners on two curves.
  virtual void SetOffsetOrientation(int iOrientation1, int iOrientation2, int iOrientation3);
  virtual void GetOffsetOrientation(int& oOrientation1, int& oOrientation2, int& oOrientation3) const;
  /// Keeps only the corners whose position (1 or 2) is that; 0 keeps any.
  virtual void SetBeginOfCorner(int iPosition);
  virtual int GetBeginOfCorner() const;
  /// The two values qualify the mode; callers of the direct mode pass 0.
  virtual void SetCircleMode(ZIMCircleMode iMode, double iValue1, double iValue2);
  virtual ZIMCircleMode GetCircleMode() const;
  virtual void GetCircleMode(ZIMCircleMode& oMode, double& oValue1, double& oValue2) const;
  /// Sets the trimming of both curves on their corner: kUntrimmed, or the side of each curve that is kept.
  virtual void SetSupportTrimmingMode(int iMode);
  /// The trimming of curve 1.
  virtual int GetSupportTrimmingMode() const;
  /// The trimming of each curve.
  virtual void SetSupportTrimmingSideAndMode(int iTrim1, int iTrim2);
  virtual void GetSupportTrimmingSideAndMode(int& oTrim1, int& oTrim2) const;
  virtual void SetDirection(const ZIMMathVector& iDirection);
  virtual ZIMMathVector GetDirection() const;
  virtual void SetTension(double iTension);

  // ---- Results, after Run ------------------------------------------------------------------------------------------

  virtual int GetNumberOfCorners() const;
  /// Makes the first corner current; false when there is none. Run leaves the first corner current when the derived
  /// computation ends with InitIndexData, as the corners of the library do.
  virtual bool BeginningCorner();
  /// Makes the next corner current; false after the last, where no corner is current any more.
  virtual bool NextCorner();
  /// The body of the current corner, which stays the operator's until GetResult; null when there is none.
  virtual ZIMBody* GetCorner() const;
  /// The current corner's body, which becomes the caller's; the journal given, when it is not the operator's own,
  /// receives a copy of the corner's journal. Null when no corner is current.
  ZIMBody* GetResult() override;
  ZIMBody* GetResult(ZIMQRXJournalList* ioJournal) override;
  /// Of the current corner, from 0; -1 when none is current.
  virtual int GetIndCurCorner() const;
  /// The orientations of curves 1 and 2 under which the current corner was found; 0 when none is current.
  virtual void GetCurOrients(int& oOrientation1, int& oOrientation2) const;
  /// The position (1 or 2) of the current corner; 0 when it is unknown.
  virtual int GetCurBeginOfCorner() const;
  /// The journal of the current corner (null when none is current); it stays the operator's.
  virtual const ZIMQRXJournalList* GetCurReport() const;
  /// The tangency bodies of the current corner on curves 1 and 2 (null where there is none); they stay the
  /// operator's.
  virtual void GetCurReportVertices(ZIMBody*& oOnCurve1, ZIMBody*& oOnCurve2) const;
  /// +1 when the current corner's wire runs from its tangency on curve 1 to its tangency on curve 2, else -1; 0 when
  /// no corner is current or it cannot be told.
  virtual int GetOrientationOnWire() const;
  /// The rank, from 1, of the current corner among the corners found under the same orientations; 0 when none is
  /// current.
  virtual int GetDiscriminationIndex() const;
  /// The centre and radius of the current corner; the centre is left alone when the corner has no centre point.
  virtual void GetCenterRadius(ZIMMathPoint& oCentre, double& oRadius);
  /// The errors kept as warnings by the last run.
  const std::vector<ZIMError>& GetCornerWarnings() const { return _CornerWarnings; }

  ZIMBody* GetCurve(int iCurve) const { return iCurve == 1 ? _Curve1 : iCurve == 2 ? _Curve2 : nullptr; }
  ZIMBody* GetSupport() const { return _Support; }
  double GetRadius() const { return _Radius; }
  int GetNbInputWires() const { return _NbInputWires; }

 protected:
  // ---- Called by Run, written by the derived operators
  // ---------------------------------------------------------------

  /// The computation of the derived operator: appends the corners with AddCurOrients. 0 when done, 99 for a null
  /// input.
  virtual int RunCornerByType() = 0;
  /// A new body, which becomes the base's, on which result iCorner (from 1) is relimited: the body callers see of
  /// that corner. Null when there is none: the corner then has no body. From the call on, the result body is the
  /// derived class's.
  virtual ZIMBody* GetRelimitDomain(int iCorner) = 0;
  /// The cells of the input curves that carry the tangency points of result iCorner (from 1). oCells is emptied
  /// first; none here.
  virtual void GetSupportCells(int iCorner, ZIMListPtrZIMCell& oCells);
  /// The cells of the input curves on which result iCorner (from 1) was built. oCells is emptied first; none here.
  virtual void GetBuildingCells(int iCorner, ZIMListPtrZIMCell& oCells);
  /// The input bodies whose cells the corners come from. oBodies is emptied first; the two curves here.
  virtual void GetSupportBodies(ZIMListPtrZIMBody& oBodies);
  /// The corner joined with the trimmed curves, in a new body; oResult is preset null, which keeps the corner.
  virtual void SetTrim(ZIMBody* iCorner, ZIMBody*& oResult);

  // ---- Results of the derived computation (numbered from 1) -------------------------------------------------------

  int GetNumberOfResults() const { return static_cast<int>(_Results.size()); }
  /// The corner being read, from 0; -1 when none is current.
  int GetNumCur() const { return _CurrentCorner; }
  /// Result iNumber (from 1); null outside the results.
  ZIMBody* GetNumBody(int iNumber) const;
  /// The journal of result iNumber (from 1); null outside the results or when it has none.
  ZIMQRXJournalList* GetNumJournal(int iNumber) const;
  /// The orientations and the flag given with result iNumber; zeros outside the results.
  std::array<int, 3> GetNumOrients(int iNumber) const;
  /// Result iNumber (from 1) becomes iBody, whose journal is iJournal; a null journal keeps the one the result had.
  /// The old body is left to the caller, which may have put its domains into the new one. False outside the results.
  bool ReplaceResult(int iNumber, ZIMBody* iBody, std::shared_ptr<ZIMQRXJournalList> iJournal = nullptr);
  /// Removes from the working factory every result body that is still the base's, and forgets the results and their
  /// points.
  void ReleaseResults();
  /// The same for the results from iNumber (from 1) on: results 1 to iNumber - 1 stay. An orientation pair that
  /// started at corner index iFirst drops what it added with ReleaseResultsFrom(iFirst + 1).
  void ReleaseResultsFrom(int iNumber);
  /// Appends a result: its body (the derived class's), its journal and the orientations {o1, o2, flag} under which it
  /// was found. Answers its number, from 1.
  int AddCurOrients(ZIMBody* iBody, std::shared_ptr<ZIMQRXJournalList> iJournal, const std::array<int, 3>& iOrients);

  // ---- Per-corner points and positions (corner index from 0) ------------------------------------------------------

  /// The per-corner arrays keep their first iCount entries, taken from the arrays given (which may be these arrays
  /// themselves); missing entries are null. The further array is kept as it is when none is given.
  void InitPt(int iCount, const std::vector<ZIMBody*>& iCentres, const std::vector<ZIMBody*>& iTangencies1,
              const std::vector<ZIMBody*>& iTangencies2, const std::vector<ZIMBody*>* iFurther = nullptr);
  /// For each corner index c below iEnd, a non-zero iPositions[c] becomes the position (1 or 2) of result c + 1.
  void AssertPosOfWire(int iEnd, const std::vector<int>& iPositions);
  /// Forgets which corner is current, the number of corners and their discrimination indices.
  void ClearIndexData();
  /// Makes the first corner current, or none when there is no result. Without it no corner is current after Run.
  void InitIndexData();
  /// Gives each corner its rank, from 1, among the corners of the same orientations, in the order of the results.
  void ComputeIndexOfCorner();
  /// The mode of ComputeTangencyOrientation, the only one: the directions of the two wires are compared.
  static constexpr int kCompareWireDirections = 1;
  /// +1 when the corner (a wire) runs the same way as curve iCurve (1 or 2) at its tangency point, -1 when it runs
  /// against it, compared where each comes nearest the tangency point. The tangency point is that of iTangency, or
  /// else the per-corner tangency of corner index iCorner on that curve. iMode is kCompareWireDirections.
  /// 0 when it cannot be told (a point curve, no tangency point, a corner that is not a wire).
  int ComputeTangencyOrientation(ZIMBody* iCorner, int iCurve, int iCornerIndex, ZIMBody* iTangency, int iMode);

  // ---- Confusions and warnings ------------------------------------------------------------------------------------

  /// Edges of the input curves that lie on each other, with their numbers (from 1) in their curves.
  struct Confusion {
    ZIMCell* cell1 = nullptr;
    int index1 = 0;
    ZIMCell* cell2 = nullptr;
    int index2 = 0;
  };
  void ClearConfusionIni() { _Confusions.clear(); }
  void AddConfusionsIniCells(ZIMCell* iCell1, int iIndex1, ZIMCell* iCell2, int iIndex2);
  /// Keeps the error as a corner warning.
  void AddWarning(const ZIMError& iError) { _CornerWarnings.push_back(iError); }
  /// Drops all corner warnings.
  void DeleteWarning() { _CornerWarnings.clear(); }

  void SetCornerType(ZIMTopCornerType iType) { _CornerType = iType; }
  void SetNumberOfInputWires(int iCount) { _NbInputWires = iCount; }

  /// The factory that intermediate bodies are made in and removed from; null without a factory.
  ZIMGeoFactory* GetWorkingFactory() const;

  // ---- Data the derived operators read and write ------------------------------------------------------------------

  ZIMBody* _Curve1 = nullptr;
  ZIMBody* _Curve2 = nullptr;
  ZIMBody* _Support = nullptr;
  double _Radius = 0;
  ZIMTopCornerType _CornerType = ZIMTopCornerType::kOnShell;
  int _NbInputWires = 2;
  /// Per curve.
  std::array<int, 2> _CurvatureOrientations{1, 1};
  std::array<int, 2> _TangentOrientations{};
  int _BeginOfCorner = 0;
  /// Per curve: 0 none, else the side kept.
  std::array<int, 2> _Trims{};
  ZIMCircleMode _CircleMode = ZIMCircleMode::kComplete;
  std::array<double, 2> _CircleModeValues{};
  ZIMMathVector _Direction{0, 0, 0};
  double _Tension = 0;
  /// Per corner index; entries may be null or repeat, and are not owned: the derived class makes and removes them.
  std::vector<ZIMBody*> _TangenciesOnCurve1;
  std::vector<ZIMBody*> _TangenciesOnCurve2;
  std::vector<ZIMBody*> _Centres;
  /// A further body per corner index, the last limit of a corner arc where the derived class needs one.
  std::vector<ZIMBody*> _LastLimits;
  /// Where the corner centred at a point touches its curve, per corner index.
  struct PointCornerData {
    /// The edge that holds the tangency point, by its index in the curve's wire; -1 when none does.
    int edgeIndex = -1;
    /// The tangency point's parameter on that edge.
    ZIMCrvParam param;
    /// The edge's orientation in the wire.
    int edgeOrientation = 0;
    /// The corner's tangent orientation there.
    int tangentOrientation = 0;
    double radius = -1.0;
  };
  std::vector<PointCornerData> _PointCorners;
  /// The corner indices of the orientation pair being computed: from _FirstCorner to before _EndCorner.
  int _FirstCorner = 0;
  int _EndCorner = 0;

 private:
  struct Result {
    ZIMBody* body = nullptr;
    std::shared_ptr<ZIMQRXJournalList> journal;
    std::array<int, 3> orients{};
    int position = 0;
    int discriminationIndex = 0;
    /// Once Run has asked for its relimitation domain, the body is the derived class's to remove.
    bool isDerived = false;
  };
  /// What callers see of result k + 1.
  struct Corner {
    ZIMBody* body = nullptr;
    bool isRead = false;
    std::shared_ptr<ZIMQRXJournalList> journal;
  };

  /// Makes the body and the journal of each corner from the results.
  void MakeCorners();
  /// The journal of corner iCorner (from 0), whose body is iBody.
  std::shared_ptr<ZIMQRXJournalList> MakeCornerJournal(int iCorner, ZIMBody* iBody);
  /// Removes the corner bodies not read and forgets the corners.
  void DropCorners();
  const Corner* CurrentCorner() const;

  std::vector<Result> _Results;
  std::vector<Corner> _Corners;
  int _CurrentCorner = -1;
  std::vector<Confusion> _Confusions;
  std::vector<ZIMError> _CornerWarnings;
};

/// The name under which callers see the corner operators.
using ZIMTopCorner = ZIMTopCornerVy2;

/// The corner of the radius between curves 1 and 2 on the support, tangent to both. The caller owns the operator.
/// It is the library's planar bitangent corner; null, after a report to the null hook, when the library has not
/// registered its maker.
std::unique_ptr<ZIMTopCorner> ZIMCreateTopCorner(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCurve1,
                                                 ZIMBody* iCurve2, ZIMBody* iSupport, double iRadius);
/// The same operator, under the name the replay loader knows.
std::unique_ptr<ZIMTopCorner> CreateTopOpCorner(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCurve1,
                                                ZIMBody* iCurve2, ZIMBody* iSupport, double iRadius);

/// The maker that the library registers at load (ZIMRegisterFunction) under kTopCornerMakerLibrary and
/// kTopCornerMakerName; it answers a new operator, which ZIMCreateTopCorner hands to its caller.
using ZIMTopCornerMaker = ZIMTopCorner*(ZIMGeoFactory*, const ZIMTopData&, ZIMBody*, ZIMBody*, ZIMBody*, double);
inline constexpr const char* kTopCornerMakerLibrary = "ZIMPLVImpl";
inline constexpr const char* kTopCornerMakerName = "ZIMCreateTopCorner";
