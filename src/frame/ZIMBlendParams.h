#pragma once

#include <array>
#include <optional>

#include "base/ZIMList.h"
#include "frame/ZIMListOfKeepEdges.h"
#include "frame/ending_shell.h"
#include "frame/ribbon_modes.h"
#include "math/ZIMMathPoint.h"
#include "topology/topology_types.h"
#include "topops/ZIMFillFunction.h"

ZIM_DECLARE_LIST(ZIMBlendVertex);
class ZIMMathVector;

/// The options of one fillet or chamfer. The ends of its ribbon are numbered 1 (start) and 2 (end). It owns none of the
/// objects that it names.
class ZIMBlendParams {
 public:
  // Ends on an open shell

  static constexpr int kRelimitationMax = 1;  ///< the skin is extended
  static constexpr int kRelimitationMin = 2;  ///< a plane closes it
  int GetRelimitationMode(int iEnd) const { return _Ends[Slot(iEnd)].mode; }
  void SetRelimitationMode(int iEnd, int iMode) { _Ends[Slot(iEnd)].mode = iMode; }

  static constexpr int kMinExtended = 0;
  static constexpr int kMinNoExtension = 1;  ///< at a free border
  static constexpr int kMinPunch = 2;
  int GetMinOption(int iEnd) const { return _Ends[Slot(iEnd)].minOption; }
  void SetMinOption(int iEnd, int iOption) { _Ends[Slot(iEnd)].minOption = iOption; }

  static constexpr int kMaxNone = 1;  ///< any other value says how the closing shell is made
  int GetMaxOption(int iEnd) const { return _Ends[Slot(iEnd)].maxOption; }
  void SetMaxOption(int iEnd, int iOption) { _Ends[Slot(iEnd)].maxOption = iOption; }

  /// The edges that the skin is extended to, with their own option; the faces that a closing plane snaps on.
  const ZIMListPtrZIMEdge& GetEdgesForMax(int& oMaxOption) const;
  void SetEdgesForMax(const ZIMListPtrZIMEdge& iEdges, int iMaxOption);
  const ZIMListPtrZIMFace& GetFacesForMin() const { return _FacesForMin; }
  void SetFacesForMin(const ZIMListPtrZIMFace& iFaces) { _FacesForMin = iFaces; }

  bool IsRelimitationDisabled() const { return _RelimitationDisabled; }
  void SetRelimitationDisabled(bool iDisabled) { _RelimitationDisabled = iDisabled; }
  bool IsSuperMaxOptionEnabled() const { return _SuperMaxOption; }
  void SetSuperMaxOptionEnabled(bool iEnabled) { _SuperMaxOption = iEnabled; }

  ZIMEndingShellFunction GetCreateEndingShellFunction() const { return _EndingShellFunction; }
  void* GetDataForEndingShell() const { return _EndingShellData; }
  void SetCreateEndingShellFunction(ZIMEndingShellFunction iFunction, void* iData);
  ZIMPunchShellFunction GetCreateShellForPunchFunction() const { return _PunchShellFunction; }
  void* GetDataForShellForPunch() const { return _PunchShellData; }
  void SetCreateShellForPunchFunction(ZIMPunchShellFunction iFunction, void* iData);

  // Supports

  /// Whether support 1 or 2 is trimmed; 0 means 1.
  ZIMDynSegmentationMode GetSegmentationMode(int iSupport) const { return _Segmentation[SupportSlot(iSupport)]; }
  void SetSegmentationMode(int iSupport, ZIMDynSegmentationMode iMode) { _Segmentation[SupportSlot(iSupport)] = iMode; }

  /// With any value but 0 the other side of the supports is kept.
  int GetSewingOption() const { return _SewingOption; }
  void SetSewingOption(int iOption) { _SewingOption = iOption; }

  ZIMListOfKeepEdges& GetKeepEdges() { return _KeepEdges; }
  const ZIMListOfKeepEdges& GetKeepEdges() const { return _KeepEdges; }
  void SetKeepEdges(const ZIMListOfKeepEdges& iEdges) { _KeepEdges = iEdges; }

  bool ShouldAddSupportJournalInfo() const { return _AddSupportJournalInfo; }
  void SetAddSupportJournalInfo(bool iAdd) { _AddSupportJournalInfo = iAdd; }

  // Propagation

  static constexpr int kPropagAutoStoppingFaces = 1;  ///< uses stopping faces
  int GetPropagAutoMode() const { return _PropagAutoMode; }
  void SetPropagAutoMode(int iMode) { _PropagAutoMode = iMode; }

  static constexpr int kLongPropagationForced = 1;
  int GetFilletLongPropagation() const { return _LongPropagation; }
  void SetFilletLongPropagation(int iMode) { _LongPropagation = iMode; }

  /// The point near which to start when there are several solutions; false when there is none.
  bool GetBestInInSelectionPoint(ZIMMathPoint& oPoint) const;
  void SetBestInInSelectionPoint(const ZIMMathPoint& iPoint) { _SelectionPoint = iPoint; }

  bool GetIgnoreSharpEdge() const { return _IgnoreSharpEdge; }
  void SetIgnoreSharpEdge(bool iIgnore) { _IgnoreSharpEdge = iIgnore; }

  // Cross section

  ZIMFilletRadiusType GetFilletRadiusType() const { return _RadiusType; }
  void SetFilletRadiusType(ZIMFilletRadiusType iType) { _RadiusType = iType; }

  /// The geometric tool: sections in the normal planes of the edge chain, or of an external spine (any other type).
  static constexpr int kToolAlongTheChain = 0;
  static constexpr int kToolExternalSpine = 1;
  int GetGeometricToolType() const { return _GeometricToolType; }
  void SetGeometricToolType(int iType) { _GeometricToolType = iType; }

  static constexpr int kSectionCircle = 0;
  static constexpr int kSectionConic = 1;
  int GetFilletSectionType() const { return _SectionType; }
  void SetFilletSectionType(int iType) { _SectionType = iType; }
  double GetConicParameter() const { return _ConicParameter; }
  void SetConicParameter(double iParameter) { _ConicParameter = iParameter; }

  static constexpr int kContinuityPlain = 0;
  static constexpr int kContinuitySmooth = 1;  ///< smooth tracks and sections for a variable radius
  int GetContinuityMode() const { return _ContinuityMode; }
  void SetContinuityMode(int iMode) { _ContinuityMode = iMode; }
  int GetDoubleCircleTritangentFilletMode() const { return _DoubleCircleMode; }
  void SetDoubleCircleTritangentFilletMode(int iMode) { _DoubleCircleMode = iMode; }
  int GetFilletIntersectionMode() const { return _IntersectionMode; }
  void SetFilletIntersectionMode(int iMode) { _IntersectionMode = iMode; }

  // Filled faces: ribbon ends, corners and twists

  /// Without it none of them is made.
  ZIMFillFunction GetReconfigFillFunction() const { return _FillFunction; }
  void SetReconfigFillFunction(ZIMFillFunction iFunction) { _FillFunction = iFunction; }

  int GetFlatEnding() const { return _FlatEnding; }
  void SetFlatEnding(int iMode) { _FlatEnding = iMode; }
  int GetInnerTwistFill() const { return _InnerTwistFill; }
  void SetInnerTwistFill(int iMode) { _InnerTwistFill = iMode; }

  bool GetVertexBlending() const { return _VertexBlending; }
  void SetVertexBlending(bool iBlending) { _VertexBlending = iBlending; }
  int GetBlendVertexNumber() const { return _BlendVertices.Size(); }
  ZIMBlendVertex* GetBlendVertex(int iIndex) const { return _BlendVertices[iIndex]; }
  void AddBlendVertex(ZIMBlendVertex* iVertex) { _BlendVertices.Append(iVertex); }

 private:
  struct End {
    int mode = kRelimitationMin;
    int minOption = kMinExtended;
    int maxOption = kMaxNone;
  };

  static int Slot(int iNumber);
  static int SupportSlot(int iSupport) { return Slot(iSupport == 0 ? 1 : iSupport); }

  std::array<End, 2> _Ends;
  ZIMListPtrZIMEdge _EdgesForMax;
  int _OptionOfEdgesForMax = kMaxNone;
  ZIMListPtrZIMFace _FacesForMin;
  bool _RelimitationDisabled = false;
  bool _SuperMaxOption = false;
  ZIMEndingShellFunction _EndingShellFunction = nullptr;
  void* _EndingShellData = nullptr;
  ZIMPunchShellFunction _PunchShellFunction = nullptr;
  void* _PunchShellData = nullptr;

  std::array<ZIMDynSegmentationMode, 2> _Segmentation{ZIMDynSegmentationMode::kTrim, ZIMDynSegmentationMode::kTrim};
  int _SewingOption = 0;
  ZIMListOfKeepEdges _KeepEdges;
  bool _AddSupportJournalInfo = false;

  int _PropagAutoMode = 0;
  int _LongPropagation = 0;
  std::optional<ZIMMathPoint> _SelectionPoint;
  bool _IgnoreSharpEdge = false;

  ZIMFilletRadiusType _RadiusType = ZIMFilletRadiusType::kRadius;
  int _GeometricToolType = kToolAlongTheChain;
  int _SectionType = kSectionCircle;
  double _ConicParameter = 0.5;
  int _ContinuityMode = kContinuityPlain;
  int _DoubleCircleMode = 0;
  int _IntersectionMode = 0;

  ZIMFillFunction _FillFunction = nullptr;
  int _FlatEnding = 0;
  int _InnerTwistFill = 0;
  bool _VertexBlending = false;
  ZIMListPtrZIMBlendVertex _BlendVertices;
};
